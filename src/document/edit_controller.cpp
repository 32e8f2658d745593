/*
 * Carries out the user's edits of points and curves and records each as a step that can be undone.
 * An edit changes the document and hands record the points taken out, the points put in and the
 * headings before and after; applyStep replays that step in either direction. While a group is
 * open, steps collect there and reach the history as one. A drag changes the series as it goes but
 * is recorded only at release, and the other edits that check for a held point do nothing
 * meanwhile, so the row it holds stays valid.
 */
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

// Row 0 of the table holds the headings; the columns for X and Y are 1 and 2.
TableLabels EditController::labels() const {
    const StringGrid& table = document_.dataTable;
    return TableLabels{table.Cells(1, 0), table.Cells(2, 0), table.ColWidths(1),
                       table.ColWidths(2)};
}

EditState EditController::current() const {
    EditState now;
    now.points = document_.series.points();
    now.labels = labels();
    return now;
}

void EditController::applyLabels(const TableLabels& labels) {
    StringGrid& table = document_.dataTable;
    setCell(table, 1, 0, labels.x);
    setCell(table, 2, 0, labels.y);
    if (table.ColWidths(1) != labels.widthX) {
        table.SetColWidths(1, labels.widthX);
    }
    if (table.ColWidths(2) != labels.widthY) {
        table.SetColWidths(2, labels.widthY);
    }
}

void EditController::apply(const EditState& target) {
    if (document_.series.assign(target.points)) {
        document_.refreshZoom();
    }
    applyLabels(target.labels);
}

void EditController::applyStep(const EditStep& step, bool back) {
    if (!step.group.empty()) {
        if (back) {
            // Later parts may build on earlier ones, so undoing runs backwards. For a new curve
            // followed by points in it, the points go first and then the curve.
            for (auto part = step.group.rbegin(); part != step.group.rend(); ++part) {
                applyStep(*part, true);
            }
        } else {
            for (const EditStep& part : step.group) {
                applyStep(part, false);
            }
        }
        return;
    }
    CurveSet& curves = document_.curves;
    switch (step.curveChange) {
    case EditStep::CurveChange::Added:
        if (back) {
            curves.remove(step.curve);
        } else {
            // The curve comes back empty: points it received later belong to steps of their own,
            // which are redone after this one.
            curves.insert(step.curve, step.curveAfter, {});
            curves.select(step.curve);
        }
        return;
    case EditStep::CurveChange::Renamed:
        curves.rename(step.curve, back ? step.curveBefore.name : step.curveAfter.name);
        return;
    case EditStep::CurveChange::Removed:
        if (back) {
            // The points were saved in the step when the curve was deleted, so the curve returns
            // to its old index complete and current.
            curves.insert(step.curve, step.curveBefore, step.removed);
            curves.select(step.curve);
        } else {
            curves.remove(step.curve);
        }
        document_.refreshZoom();
        return;
    case EditStep::CurveChange::None:
        break;
    }
    // A step of another curve's points makes that curve current first.
    curves.select(step.curve);
    const std::vector<PointEntry>& now = back ? step.inserted : step.removed;
    const std::vector<PointEntry>& then = back ? step.removed : step.inserted;
    // A step that changed only the headings has equal point lists and leaves the series alone.
    if (now != then) {
        document_.series.splice(step.at, now.size(), then);
        document_.refreshZoom();
    }
    applyLabels(back ? step.labelsBefore : step.labelsAfter);
}

void EditController::record(EditStep step) {
    if (step.changesNothing()) {
        return;
    }
    // Point steps are stamped with the curve current now, so they must be recorded before another
    // curve is selected. Curve changes and groups bring their own index.
    if (step.curveChange == EditStep::CurveChange::None && step.group.empty()) {
        step.curve = document_.curves.current();
    }
    if (group_) {
        group_->push_back(std::move(step));
        return;
    }
    document_.history.record(std::move(step));
    document_.setWorkChanged(true);
}

// Groups do not nest: a second call before endGroup starts an empty list.
void EditController::beginGroup() {
    group_.emplace();
}

void EditController::endGroup() {
    if (!group_) {
        return;
    }
    EditStep step;
    step.group = std::move(*group_);
    // The group is closed before recording; otherwise record would put the step back into the
    // group and not into the history.
    group_.reset();
    // A group of one is recorded as a plain step, and an empty group leaves no trace in the
    // history.
    if (step.group.size() == 1) {
        record(std::move(step.group.front()));
    } else if (!step.group.empty()) {
        step.curve = step.group.back().curve;
        record(std::move(step));
    }
}

void EditController::record(const EditState& before) {
    record(EditStep::between(before, current()));
}

void EditController::capture(Qt::MouseButton button, double x, double y) {
    // A press adds a point at the end or takes the last one: the step is
    // that one point, found without looking at the others.
    PointSeries& series = document_.series;
    const int count = series.count();
    EditStep step;
    step.labelsBefore = labels();
    // The last point is copied before the press, because a press that takes it back leaves nothing
    // to copy. Rows count from 1, so the last is at(count).
    if (count > 0) {
        step.removed.push_back(series.at(count));
    }
    capture_.press(button, x, y);
    step.labelsAfter = labels();
    const int now = series.count();
    // With 4 points, a capture leaves 5 and the step inserts row 5 at index 4. Taking one back
    // leaves 3, and the step removes the saved row at index 3. With no change in count, only the
    // headings can differ.
    if (now == count + 1) {
        step.at = std::size_t(count);
        step.removed.clear();
        step.inserted.push_back(series.at(now));
    } else if (now == count - 1) {
        step.at = std::size_t(now);
    } else {
        step.removed.clear();
        step.at = std::size_t(count);
    }
    record(std::move(step));
}

void EditController::click(Qt::MouseButton button, double x, double y) {
    if (drag_) {
        return;
    }
    capture(button, x, y);
}

void EditController::press(Qt::MouseButton button, double x, double y) {
    // Another button while a point is held changes nothing: the points must
    // stay as the drag found them.
    if (drag_) {
        return;
    }
    if (button == Qt::LeftButton && document_.pointMarkersShown()) {
        if (const int row = selectedPointRow(); row > 0) {
            // pointPixels is indexed by table row, from 1, while the steps use an index from 0.
            const TPoint p = document_.state.pointPixels[std::size_t(row)];
            const int px = holdingPixel(x);
            const int py = holdingPixel(y);
            // The reach is a square around the marker: with the marker at (100, 50) a press on
            // (102, 48) takes hold, and one on (103, 50) captures a new point. The old entry and
            // the exact press position are kept for release.
            if (std::abs(px - p.X) <= kGrabReach && std::abs(py - p.Y) <= kGrabReach &&
                calibration_.getBool(QStringLiteral("calibrated"))) {
                drag_ = Drag{row, document_.series.at(row), TPoint{px, py}, x, y, false};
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
    // The inner max keeps the upper bound at 0 for an empty picture, since clamp needs a bound
    // that is not below the lower one.
    x = std::clamp(x, 0, std::max(picture.Width() - 1, 0));
    y = std::clamp(y, 0, std::max(picture.Height() - 1, 0));
    if (document_.state.pointPixels[std::size_t(drag_->row)] == TPoint{x, y}) {
        return;
    }
    // Where the values cannot be recorded the point waits at its last place.
    if (const std::optional<PointEntry> moved = movedTo(drag_->row, x, y, false)) {
        document_.series.replace(drag_->row, *moved);
        document_.refreshZoom();
    }
}

void EditController::release() {
    if (!drag_) {
        return;
    }
    // The drag is taken out first, so each way out of here leaves no point held.
    Drag drag = std::move(*drag_);
    drag_.reset();
    if (!drag.moving) {
        // A press and release on the marker without a move is a capture
        // there, as any other click.
        capture(Qt::LeftButton, drag.exactX, drag.exactY);
        return;
    }
    // The row no longer exists, so there is nothing left to record.
    if (drag.row > document_.series.count()) {
        return;
    }
    EditStep step;
    step.at = std::size_t(drag.row - 1);
    // The entry saved at the press is paired with the one in the series now, so a drag over many
    // pixels becomes a single undo step.
    step.removed.push_back(drag.before);
    step.inserted.push_back(document_.series.at(drag.row));
    step.labelsBefore = labels();
    step.labelsAfter = step.labelsBefore;
    record(std::move(step));
}

void EditController::Undo() {
    if (drag_ || !document_.history.canUndo()) {
        return;
    }
    applyStep(document_.history.undo(), true);
    // An undo marks the work as changed as well, even when it leads back to an earlier state.
    document_.setWorkChanged(true);
}

void EditController::Redo() {
    if (drag_ || !document_.history.canRedo()) {
        return;
    }
    applyStep(document_.history.redo(), false);
    document_.setWorkChanged(true);
}

void EditController::DeletePointClick() {
    if (drag_) {
        return;
    }
    const GridRect selection = document_.dataTable.Selection();
    // The selection is cut to rows that hold points: rows 0 to 3 selected with 10 points gives
    // rows 1 to 3, removed from index 0. A selection of the heading or of blank rows alone ends at
    // the test below.
    const int first = std::max(selection.Top, 1);
    const int last = std::min(selection.Bottom, document_.state.pointCount);
    if (first > last) {
        return;
    }
    // The step is the points taken, found without copying the others.
    const std::vector<PointEntry>& points = document_.series.points();
    EditStep step;
    step.at = std::size_t(first - 1);
    // The points are copied before the erasure, since `points` refers to the series' own list.
    step.removed.assign(points.begin() + (first - 1), points.begin() + last);
    step.labelsBefore = labels();
    step.labelsAfter = step.labelsBefore;
    document_.series.erase(step.at, step.removed.size());
    document_.refreshZoom();
    record(std::move(step));
}

void EditController::moveSelectedPoint(int dx, int dy) {
    const int row = selectedPointRow();
    if (drag_ || row == 0) {
        return;
    }
    const Bitmap& picture = document_.picture;
    const TPoint p = document_.state.pointPixels[std::size_t(row)];
    // At the picture's edge the clamped position can equal the old one, and then no step is made.
    const int x = std::clamp(p.X + dx, 0, std::max(picture.Width() - 1, 0));
    const int y = std::clamp(p.Y + dy, 0, std::max(picture.Height() - 1, 0));
    if (TPoint{x, y} == p) {
        return;
    }
    if (const std::optional<PointEntry> moved = movedTo(row, x, y, true)) {
        EditStep step;
        step.at = std::size_t(row - 1);
        // The old row goes into the step before replace overwrites it.
        step.removed.push_back(document_.series.at(row));
        step.inserted.push_back(*moved);
        step.labelsBefore = labels();
        step.labelsAfter = step.labelsBefore;
        document_.series.replace(row, *moved);
        document_.refreshZoom();
        record(std::move(step));
    }
}

// For changes whose extent is not known beforehand: the whole point list is copied before and
// compared after, which costs more than the steps built by hand above. If the change throws,
// nothing is recorded.
void EditController::recordChange(const std::function<void()>& change) {
    EditState before = current();
    change();
    record(before);
}

void EditController::newCurve(const CurveInfo& info) {
    if (drag_) {
        return;
    }
    CurveSet& curves = document_.curves;
    EditStep step;
    step.curveChange = EditStep::CurveChange::Added;
    step.curveAfter = info;
    step.curve = curves.add(info);
    // The curve is current before the step is recorded, so points added next are stamped with it.
    curves.select(step.curve);
    record(std::move(step));
}

void EditController::renameCurve(int curve, const QString& name) {
    CurveSet& curves = document_.curves;
    if (drag_ || curve < 0 || curve >= curves.count() || curves.info(curve).name == name) {
        return;
    }
    EditStep step;
    step.curveChange = EditStep::CurveChange::Renamed;
    step.curve = curve;
    step.curveBefore = curves.info(curve);
    step.curveAfter = step.curveBefore;
    step.curveAfter.name = name;
    curves.rename(curve, name);
    record(std::move(step));
}

void EditController::deleteCurve(int curve) {
    CurveSet& curves = document_.curves;
    if (drag_ || curves.count() <= 1 || curve < 0 || curve >= curves.count()) {
        return;
    }
    EditStep step;
    step.curveChange = EditStep::CurveChange::Removed;
    step.curve = curve;
    step.curveBefore = curves.info(curve);
    // The first curve's colour is kept in the working state, so it is asked for through colorOf;
    // the stored info need not have it.
    step.curveBefore.color = curves.colorOf(curve);
    step.removed = curves.points(curve);
    curves.remove(curve);
    document_.refreshZoom();
    record(std::move(step));
}

// Selecting is not an undo step. Undo and redo select the curve a step belongs to by themselves.
void EditController::selectCurve(int curve) {
    if (drag_) {
        return;
    }
    document_.curves.select(curve);
}

int EditController::selectedPointRow() const {
    const GridRect selection = document_.dataTable.Selection();
    // A selection of several rows counts as none, and 0 is free to mean that because row 0 is the
    // heading.
    if (selection.Top != selection.Bottom || selection.Top < 1 ||
        selection.Top > document_.state.pointCount) {
        return 0;
    }
    return selection.Top;
}

std::optional<PointEntry> EditController::movedTo(int row, int x, int y, bool tell) const {
    if (!calibration_.getBool(QStringLiteral("calibrated"))) {
        if (!tell) {
            return std::nullopt;
        }
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return std::nullopt;
    }
    // The mapping also leaves the data values in the working state as the cursor's, where the
    // texts below take them from, so it has to run before they are made.
    if (!mapPixelToData(document_, x, y).finite()) {
        if (!tell) {
            return std::nullopt;
        }
        showMessage(QStringLiteral("The data values at this point are too large to record. "
                                   "Choose a point nearer the reference points."),
                    QStringLiteral("Out Of Range"), MsgIcon::Warning);
        return std::nullopt;
    }
    PointEntry moved = document_.series.at(row);
    PointEntry& entry = moved;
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
    const EditStep* last = document_.history.last();
    bool justCaptured = false;
    // The last step must be a lone insertion without a heading change, and its point must still be
    // the last row; an older or different edit is never taken for the press.
    if (last != nullptr && last->removed.empty() && last->inserted.size() == 1 &&
        last->labelsBefore == last->labelsAfter && series.count() >= 1 &&
        last->at == std::size_t(series.count() - 1) && series.at(series.count()) == last->inserted[0]) {
        const QPointF added = last->inserted[0].exact;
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
        // Squared distances are compared, which spares the root. A marker exactly at the reach
        // counts, and of two equally near the later row wins.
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
        // The step is undone before it is dropped, because `last` points into the history.
        // Dropping it means that redo cannot bring the point back.
        applyStep(*last, true);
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
    // Clamped to rows with points, so a selection of only the heading or blank rows gives an empty
    // list.
    for (int n = std::max(selection.Top, 1); n <= std::min(selection.Bottom, series.count()); ++n) {
        out.push_back(series.at(n).pixel);
    }
    return out;
}
