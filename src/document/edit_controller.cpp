#include "document/edit_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "document/calibration_session.h"
#include "document/capture_controller.h"
#include "document/work_document.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"
#include "workspace/view_mapping.h"

namespace {

// How far from a marker's centre a press still takes hold of it, in picture
// pixels. Small, so that a capture close beside a point stays a capture.
constexpr int kGrabReach = 2;

void setCell(StringGrid& table, int col, int row, const QString& text) {
    if (table.Cells(col, row) != text) {
        table.SetCells(col, row, text);
    }
}

}  // namespace

EditController::EditController(WorkDocument& document, CalibrationSession& calibration,
                               CaptureController& capture)
    : document_(document), calibration_(calibration), capture_(capture) {}

EditState EditController::current() const {
    const StringGrid& table = document_.dataTable;
    EditState now;
    now.points = document_.series.points();
    now.labels =
        TableLabels{table.Cells(1, 0), table.Cells(2, 0), table.ColWidths(1), table.ColWidths(2)};
    return now;
}

void EditController::apply(const EditState& target) {
    StringGrid& table = document_.dataTable;
    if (document_.series.assign(target.points)) {
        document_.refreshZoom();
    }
    const TableLabels& labels = target.labels;
    setCell(table, 1, 0, labels.x);
    setCell(table, 2, 0, labels.y);
    if (table.ColWidths(1) != labels.widthX) {
        table.SetColWidths(1, labels.widthX);
    }
    if (table.ColWidths(2) != labels.widthY) {
        table.SetColWidths(2, labels.widthY);
    }
}

void EditController::record(EditState before) {
    EditState after = current();
    if (after == before) {
        return;
    }
    document_.history.record(std::move(before), std::move(after));
    document_.setWorkChanged(true);
}

void EditController::click(Qt::MouseButton button, double x, double y) {
    if (drag_) {
        return;
    }
    EditState before = current();
    capture_.press(button, x, y);
    record(std::move(before));
}

void EditController::press(Qt::MouseButton button, double x, double y) {
    // Another button while a point is held changes nothing: the points must
    // stay as the drag found them.
    if (drag_) {
        return;
    }
    if (button == Qt::LeftButton && document_.pointMarkersShown()) {
        if (const int row = selectedPointRow(); row > 0) {
            const TPoint p = document_.state.pointPixels[std::size_t(row)];
            const int px = holdingPixel(x);
            const int py = holdingPixel(y);
            if (std::abs(px - p.X) <= kGrabReach && std::abs(py - p.Y) <= kGrabReach &&
                calibration_.getBool(QStringLiteral("calibrated"))) {
                drag_ = Drag{row, current(), TPoint{px, py}, x, y, false};
                return;
            }
        }
    }
    click(button, x, y);
}

void EditController::dragTo(int x, int y) {
    if (!drag_) {
        return;
    }
    if (drag_->row > document_.state.pointCount) {
        // The work was replaced under the drag.
        drag_.reset();
        return;
    }
    // A hand that shakes a little does not move the point yet.
    if (!drag_->moving && std::abs(x - drag_->press.X) <= kGrabReach &&
        std::abs(y - drag_->press.Y) <= kGrabReach) {
        return;
    }
    drag_->moving = true;
    const Bitmap& picture = document_.picture;
    x = std::clamp(x, 0, std::max(picture.Width() - 1, 0));
    y = std::clamp(y, 0, std::max(picture.Height() - 1, 0));
    if (document_.state.pointPixels[std::size_t(drag_->row)] == TPoint{x, y}) {
        return;
    }
    // Where the values cannot be recorded the point waits at its last place.
    if (const std::optional<EditState> moved = movedTo(drag_->row, x, y, false)) {
        apply(*moved);
    }
}

void EditController::release() {
    if (!drag_) {
        return;
    }
    Drag drag = std::move(*drag_);
    drag_.reset();
    if (!drag.moving) {
        // A press and release on the marker without a move is a capture
        // there, as any other click.
        capture_.press(Qt::LeftButton, drag.exactX, drag.exactY);
    }
    record(std::move(drag.before));
}

void EditController::Undo() {
    if (drag_ || !document_.history.canUndo()) {
        return;
    }
    apply(document_.history.undo());
    document_.setWorkChanged(true);
}

void EditController::Redo() {
    if (drag_ || !document_.history.canRedo()) {
        return;
    }
    apply(document_.history.redo());
    document_.setWorkChanged(true);
}

void EditController::DeletePointClick() {
    if (drag_) {
        return;
    }
    const GridRect selection = document_.dataTable.Selection();
    const int first = std::max(selection.Top, 1);
    const int last = std::min(selection.Bottom, document_.state.pointCount);
    if (first > last) {
        return;
    }
    EditState before = current();
    EditState target = before;
    target.points.erase(target.points.begin() + (first - 1), target.points.begin() + last);
    apply(target);
    record(std::move(before));
}

void EditController::moveSelectedPoint(int dx, int dy) {
    const int row = selectedPointRow();
    if (drag_ || row == 0) {
        return;
    }
    const Bitmap& picture = document_.picture;
    const TPoint p = document_.state.pointPixels[std::size_t(row)];
    const int x = std::clamp(p.X + dx, 0, std::max(picture.Width() - 1, 0));
    const int y = std::clamp(p.Y + dy, 0, std::max(picture.Height() - 1, 0));
    if (TPoint{x, y} == p) {
        return;
    }
    EditState before = current();
    if (const std::optional<EditState> moved = movedTo(row, x, y, true)) {
        apply(*moved);
        record(std::move(before));
    }
}

void EditController::recordChange(const std::function<void()>& change) {
    EditState before = current();
    change();
    record(std::move(before));
}

int EditController::selectedPointRow() const {
    const GridRect selection = document_.dataTable.Selection();
    if (selection.Top != selection.Bottom || selection.Top < 1 ||
        selection.Top > document_.state.pointCount) {
        return 0;
    }
    return selection.Top;
}

std::optional<EditState> EditController::movedTo(int row, int x, int y, bool tell) const {
    if (!calibration_.getBool(QStringLiteral("calibrated"))) {
        if (!tell) {
            return std::nullopt;
        }
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return std::nullopt;
    }
    if (!mapPixelToData(document_, x, y).finite()) {
        if (!tell) {
            return std::nullopt;
        }
        showMessage(QStringLiteral("The data values at this point are too large to record. "
                                   "Choose a point nearer the reference points."),
                    QStringLiteral("Out Of Range"), MsgIcon::Warning);
        return std::nullopt;
    }
    EditState moved = current();
    PointEntry& entry = moved.points[std::size_t(row - 1)];
    entry.pixel = TPoint{x, y};
    entry.exact = QPointF(x, y);
    entry.x = formatGeneral(document_.state.cursorDataX, 6);
    entry.y = formatGeneral(document_.state.cursorDataY, 6);
    return moved;
}

bool EditController::selectPointAt(double x, double y, double reach) {
    if (drag_) {
        return false;
    }
    PointSeries& series = document_.series;
    // Did the first press of the double click capture a point here?
    const EditState* before = document_.history.lastBefore();
    const EditState* after = document_.history.lastAfter();
    bool justCaptured = false;
    if (before != nullptr && after != nullptr &&
        after->points.size() == before->points.size() + 1 && after->labels == before->labels &&
        std::equal(before->points.begin(), before->points.end(), after->points.begin()) &&
        series.count() == int(after->points.size())) {
        const QPointF added = after->points.back().exact;
        justCaptured = std::abs(added.x() - x) <= reach && std::abs(added.y() - y) <= reach;
    }
    // The marker nearest the spot, of the points there were before.
    const int candidates = series.count() - (justCaptured ? 1 : 0);
    int nearest = 0;
    double best = reach * reach;
    for (int n = 1; n <= candidates; ++n) {
        const TPoint p = series.at(n).pixel;
        const double dx = p.X - x;
        const double dy = p.Y - y;
        if (dx * dx + dy * dy <= best) {
            best = dx * dx + dy * dy;
            nearest = n;
        }
    }
    if (nearest == 0) {
        return false;
    }
    // The point that press captured goes as if it had never been, so that
    // the double click only selects.
    if (justCaptured) {
        apply(*before);
        document_.history.dropLast();
        document_.historyChanged();
    }
    document_.dataTable.setSelection(GridRect{1, nearest, 2, nearest});
    return true;
}

std::vector<TPoint> EditController::selectedPoints() const {
    std::vector<TPoint> out;
    const GridRect selection = document_.dataTable.Selection();
    const PointSeries& series = document_.series;
    for (int n = std::max(selection.Top, 1); n <= std::min(selection.Bottom, series.count()); ++n) {
        out.push_back(series.at(n).pixel);
    }
    return out;
}
