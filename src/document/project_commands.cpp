#include "document/project_commands.h"

#include <QByteArray>
#include <QFileInfo>

#include <future>
#include <system_error>

#include "calibration/calibration_markers.h"
#include "calibration/plot_type.h"
#include "document/calibration_session.h"
#include "document/capture_controller.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/user_dialogs.h"
#include "platform/work_progress.h"
#include "project/project_set.h"
#include "table/data_table.h"

namespace {

// The curves of the work as the curves file of an extended set holds them,
// written straight from the series and the parked curves.
QByteArray curvesFileText(const CurveSet& curves, const PointSeries& series) {
    CurveFile::Writer writer;
    writer.begin(curves.current());
    for (int c = 0; c < curves.count(); ++c) {
        writer.curve(curves.info(c).name, curves.colorOf(c), curves.pointCount(c));
        if (c == curves.current()) {
            for (const PointEntry& p : series.points()) {
                writer.point(p.exact.x(), p.exact.y(), p.pixel, p.x, p.y);
            }
            continue;
        }
        const PackedPoints& points = curves.parked(c);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF exact = points.exact(i);
            writer.point(exact.x(), exact.y(), points.pixel(i), points.x(i), points.y(i));
        }
    }
    return writer.end();
}

// The curves file's text, made on a thread of its own while the picture is
// written.
std::shared_future<QByteArray> curvesText(const CurveSet& curves, const PointSeries& series) {
    const auto encode = [&curves, &series] { return curvesFileText(curves, series); };
    try {
        return std::async(std::launch::async, encode).share();
    } catch (const std::system_error&) {
        std::promise<QByteArray> now;
        now.set_value(encode());
        return now.get_future().share();
    }
}

void loadCurves(CurveSet& curves, const CurveFile& file) {
    std::vector<CurveInfo> infos;
    std::vector<std::vector<PointEntry>> points;
    for (const CurveFile::Curve& c : file.curves) {
        infos.push_back(CurveInfo{c.name, c.color});
        std::vector<PointEntry> entries;
        entries.reserve(c.points.size());
        for (const CurveFile::Point& p : c.points) {
            entries.push_back(PointEntry{p.pixel, p.x, p.y, QPointF(p.exactX, p.exactY)});
        }
        points.push_back(std::move(entries));
    }
    curves.load(std::move(infos), std::move(points), file.current);
}

void show(const ProjectMessage& message) {
    showMessage(message.text, message.caption, message.icon);
}

}  // namespace

ProjectCommands::ProjectCommands(WorkDocument& document, CalibrationSession& calibration,
                                 CaptureController& capture)
    : document_(document), calibration_(calibration), capture_(capture) {}

void ProjectCommands::ProjectSaveAsExecute() {
    saveProjectAs();
}

bool ProjectCommands::saveProjectAs() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Project As...");
    request.filters = {QStringLiteral("Project File (*.ppr)"), QStringLiteral("*.ppr"),
                       QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    request.defaultExt = QStringLiteral("ppr");
    request.confirmOverwrite = true;
    // The project's own name, or the picture's with ".ppr".
    request.fileName = document_.projectPath;
    if (request.fileName.isEmpty() && document_.state.imageOpen() &&
        document_.state.imageFileName != QStringLiteral("Clipboard")) {
        const QFileInfo picture(document_.state.imageFileName);
        request.fileName = picture.completeBaseName() + QStringLiteral(".ppr");
    }
    const auto chosen = dialogs().fileDialog(request);
    return chosen && save(chosen->path);
}

bool ProjectCommands::mayDiscardWork() {
    // Without a picture there is no project to save, and nothing of the
    // work but the table's labels.
    if (!document_.workChanged() || document_.picture.Empty()) {
        return true;
    }
    const MsgResult answer = dialogs().message(
        QStringLiteral("Save the changes to this piece of work before closing it?"),
        QStringLiteral("Save Changes?"), MsgButtons::YesNoCancel, MsgIcon::Warning);
    switch (answer) {
    case MsgResult::Yes:
        return saveProjectAs();
    case MsgResult::No:
        return true;
    default:
        return false;
    }
}

void ProjectCommands::ProjectSaveAsAccept(const QString& path) {
    save(path);
}

bool ProjectCommands::save(const QString& path) {
    // Text typed into a calibration cell that is still open belongs to the set.
    document_.calibrationTable.commitPendingEdit();
    const WorkingState& state = document_.state;
    const bool classic = document_.curves.classic();
    // A classic set holds the picture with its markers drawn in and the
    // pixels under each marker in the strips; an extended one the
    // picture's own pixels, the table's labels, and the curves file.
    BurnedMarkers burned;
    StringGrid labels(DataTable::kColCount, DataTable::kRowCount);
    if (classic) {
        // The classic data file holds the table of 101 rows.
        DataTable::trimRows(document_.dataTable, state.pointCount);
        burned = document_.burnedMarkers();
    } else {
        DataTable::configure(labels);
        DataTable::initialise(labels);
        for (int c = 1; c <= 2; ++c) {
            labels.SetCells(c, 0, document_.dataTable.Cells(c, 0));
            labels.SetColWidths(c, document_.dataTable.ColWidths(c));
        }
    }
    const Bitmap noStrip;
    const ProjectSnapshot snapshot{
        classic ? burned.picture : document_.picture,
        classic ? burned.pointStrip : noStrip,
        classic ? burned.calStrip : noStrip,
        classic ? document_.dataTable : labels,
        document_.calibrationTable,
        classic ? state.pointCount : 0,
        classic ? state.markerStripOffset : 0,
        state.calclickNo,
        classic ? ProjectSnapshot::pointsOf(state) : std::vector<TPoint>{},
        classic ? std::shared_future<QByteArray>() : curvesText(document_.curves, document_.series),
        burned.marked,
    };
    std::optional<ProjectMessage> notice;
    std::optional<ProjectMessage> message;
    try {
        message = saveProjectSet(path, snapshot, &notice);
    } catch (...) {
        // A journal set aside before the save failed is still news.
        if (notice) {
            show(*notice);
        }
        throw;
    }
    if (notice) {
        show(*notice);
    }
    if (message) {
        show(*message);
        return false;
    }
    document_.projectPath = path;
    document_.setWorkChanged(false);
    document_.showNotice(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
    emit document_.fileUsed(path);
    return true;
}

void ProjectCommands::FileProjectOpenExecute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Open Project File");
    request.filters = {QStringLiteral("Project Files (*.ppr)"), QStringLiteral("*.ppr"),
                       QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    request.defaultExt = QStringLiteral("*.ppr");
    request.mustExist = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        FileProjectOpenAccept(chosen->path);
    }
}

void ProjectCommands::FileProjectOpenAccept(const QString& path) {
    // The project's picture is read off the window's thread, with progress
    // and Cancel; cancelled, nothing changes.
    ProjectOpenResult result;
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{QStringLiteral("Open Project File"),
                        QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName())},
        [&](WorkProgress& progress) {
            const ProgressScope scope(&progress);
            result = openProjectSet(path);
        });
    if (!finished) {
        return;
    }
    if (result.notice) {
        show(*result.notice);
    }
    if (!result.project) {
        if (result.message) {
            show(*result.message);
        }
        return;
    }
    OpenedProject& project = *result.project;
    if (!mayDiscardWork()) {
        return;
    }

    if (project.pointStrip) {
        document_.copyImage = std::move(*project.pointStrip);
    }
    // A calibration strip the project does not supply would hold patches of
    // another picture; none is better than those.
    document_.calPointsImage =
        project.calibrationStrip ? std::move(*project.calibrationStrip) : Bitmap();

    StringGrid& dataTable = document_.dataTable;
    dataTable.ClearNormalCells();
    GridCellFile::apply(project.dataGrid, dataTable, path);

    document_.picture = std::move(project.picture);
    // A project keeps the pixels of its picture, not the paths of its page.
    document_.vectors = {};
    emit document_.vectorsChanged();
    document_.pictureReplaced();

    document_.calibrationTable.commitPendingEdit();
    GridCellFile::apply(project.calibrationGrid, document_.calibrationTable, path);

    // The calibration is solved anew under the plot type chosen now. When
    // that fails (its message shown), no calibration is in force: the
    // previous picture's map must not be applied to this one.
    const bool calibrated = ErrorReport::guard([this] { calibration_.solveTable(); });
    if (!calibrated) {
        calibration_.setBool(QStringLiteral("calibrated"), false);
        document_.showNoCalibration();
    }

    WorkingState& state = document_.state;
    project.storeNumbers(state);
    if (project.curves) {
        // The picture is its own pixels; the points come from the curves file.
        loadCurves(document_.curves, *project.curves);
    } else {
        document_.curves.reset();
        document_.series.adopt(project.file.points, project.file.markerStripOffset);
    }
    document_.showStatus(4, state.imageFileName);
    document_.usePointMarkerColor();
    document_.refreshZoom();
    // The saved picture holds the markers as they were drawn: they come off
    // with the saved patches, last drawn first, and the layer shows them
    // again in today's colours, the calibration points first.
    const std::vector<CalMarkerEntry> calibrationMarkers =
        readableCalibrationMarkerEntries(document_.calibrationTable, state.calclickNo);
    if (!project.curves) {
        MarkerRecord record;
        record.assumeDrawn(calibrationMarkers, state);
        WorkingState scratch = state;
        MarkerPainter(document_.picture, document_.copyImage, document_.calPointsImage, record,
                      scratch, false, false)
            .hideAllPointMarkers();
    }
    document_.markerLayer.replace({});
    document_.markers().showAllCalMarkers(calibrationMarkers);
    document_.refreshZoom();
    document_.projectPath = path;
    document_.startNewWork();
    // A project does not keep its plot type: say which one its calibration
    // was solved under.
    document_.showNotice(
        calibrated ? QStringLiteral("Opened %1, calibrated as %2")
                         .arg(QFileInfo(path).fileName(),
                              QString::fromLatin1(plotTypeCaption(document_.plotType())))
                   : QStringLiteral("Opened %1").arg(QFileInfo(path).fileName()));
    emit document_.fileUsed(path);
}
