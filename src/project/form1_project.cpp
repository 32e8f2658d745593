// Project files: the main window's handlers.
#include <QAction>

#include "app/error_report.h"
#include "app/form1.h"
#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "project/project_set.h"
#include "workspace/calibration_markers.h"
#include "workspace/image_view.h"

void TForm1::wireProjectCommands() {
    FileProjectOpen->setEnabled(true);
    connect(FileProjectOpen, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileProjectOpenExecute));
    ProjectSaveAs->setEnabled(true);
    connect(ProjectSaveAs, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ProjectSaveAsExecute));
}

void TForm1::ProjectSaveAsExecute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Project As...");
    request.filters = {QStringLiteral("Project File (*.ppr)"), QStringLiteral("*.ppr"),
                       QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    request.defaultExt = QStringLiteral("ppr");
    request.confirmOverwrite = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        ProjectSaveAsAccept(chosen->path);
    }
}

void TForm1::ProjectSaveAsAccept(const QString& path) {
    // Text typed into a calibration cell that is still open belongs to the set.
    CalibrateForm->CalibrateGrid->commitEdit();
    const ProjectSnapshot snapshot{
        Image1->Picture(),
        copyImage,
        calPointsImage,
        DataGrid->grid(),
        CalibrateForm->CalibrateGrid->grid(),
        state.pointCount,
        state.markerStripOffset,
        state.calclickNo,
        ProjectSnapshot::pointsOf(state),
    };
    if (const auto message = saveProjectSet(path, snapshot)) {
        message->show();
    }
}

void TForm1::FileProjectOpenExecute() {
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

void TForm1::FileProjectOpenAccept(const QString& path) {
    // Everything is read and checked first: a project that cannot be read
    // whole leaves the current work exactly as it was.
    ProjectOpenResult result = openProjectSet(path);
    if (!result.project) {
        if (result.message) {
            result.message->show();
        }
        return;
    }
    OpenedProject& project = *result.project;

    if (project.pointStrip) {
        copyImage = std::move(*project.pointStrip);
    }
    // A calibration strip the project does not supply would hold patches of
    // another picture; none is better than those.
    calPointsImage = project.calibrationStrip ? std::move(*project.calibrationStrip) : Bitmap();

    StringGrid& dataTable = DataGrid->grid();
    dataTable.ClearNormalCells();
    GridCellFile::apply(project.dataGrid, dataTable, path);

    Image1->Picture() = std::move(project.picture);
    Image1->setControlSize(Image1->Picture().Width(), Image1->Picture().Height());

    CalibrateForm->CalibrateGrid->commitEdit();
    GridCellFile::apply(project.calibrationGrid, CalibrateForm->CalibrateGrid->grid(), path);

    // The calibration is solved anew under the plot type chosen now. When
    // that fails, no calibration is in force: the previous picture's map
    // must not be applied to this one.
    bool calibrated = false;
    ErrorReport::guard([&] { calibrated = CalibrateForm->solveTable(); });
    if (!calibrated) {
        CalibrateForm->setBool(QStringLiteral("calibrated"), false);
        StatusBar1->setPanelText(2, QStringLiteral("X Data: "));
        StatusBar1->setPanelText(3, QStringLiteral("Y Data: "));
        ThetaLabel->setCaption(QStringLiteral("q = "));
        phiLabel->setCaption(QStringLiteral("f = "));
    }

    project.storeNumbers(state);
    StatusBar1->setPanelText(4, state.imageFileName);
    Canvas& canvas = Image1->Picture().canvas();
    canvas.PenColor = state.pointMarkerColor;
    canvas.FontColor = state.pointMarkerColor;
    refreshZoom();
    markerRecord.assumeDrawn(readableCalibrationMarkerEntries(CalibrateForm->CalibrateGrid->grid()),
                             state);

    // The saved picture holds the markers as they were drawn. Shown markers
    // are taken off with the reloaded patches and drawn again in today's
    // colours over fresh ones; hidden ones are taken off, so the picture
    // agrees with the tick and a later tick saves clean patches.
    if (ViewCalibrationPoints->isChecked()) {
        viewCalPointsActionExecute();
        viewCalPointsActionExecute();
    } else if (!calPointsImage.Empty()) {
        hideCalibrationMarkers();
    }
    if (ViewPointMarkers->isChecked()) {
        ViewPointMarkersClick();
        ViewPointMarkersClick();
    } else if (project.pointStrip) {
        hidePointMarkers();
    }
    refreshZoom();
}
