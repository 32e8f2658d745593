// Opening and saving the picture: the main window's handlers.
#include <QAction>

#include "app/error_report.h"
#include "app/form1.h"
#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "workspace/calibration_markers.h"
#include "workspace/image_view.h"
#include "workspace/picture_kind.h"

void TForm1::wireImageCommands() {
    FileOpen1->setEnabled(true);
    connect(FileOpen1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileOpen1Execute));
    ImageFileSaveAs->setEnabled(true);
    connect(ImageFileSaveAs, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ImageFileSaveAsExecute));
}

void TForm1::FileOpen1Execute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Open Image File");
    request.filters = openPictureFilters();
    request.mustExist = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        FileOpen1Accept(chosen->path);
    }
}

void TForm1::FileOpen1Accept(const QString& path) {
    const PictureKind kind = classifyPictureName(path);
    if (kind == PictureKind::Unknown) {
        showMessage(QStringLiteral("Must open a bitmap or JPEG image."),
                    QStringLiteral("Invalid File Type"), MsgIcon::Warning);
        return;
    }

    // The new picture is read in full before anything changes, so a file that
    // cannot be read leaves the picture, the points and the calibration as
    // they were.
    Bitmap picture;
    loadPicture(picture, path, kind);
    showOpenedPicture(std::move(picture), path);
}

void TForm1::showOpenedPicture(Bitmap picture, const QString& name) {
    StringGrid& calibrationTable = CalibrateForm->CalibrateGrid->grid();
    if (CalibrateForm->getBool(QStringLiteral("calibrated"))) {
        const MsgResult keep = dialogs().message(
            QStringLiteral("Do you wish to use the current calibration on the image you are "
                           "about to open?"),
            QStringLiteral("Use Current Calibration?"), MsgButtons::YesNo, MsgIcon::Warning);
        if (keep != MsgResult::Yes) {
            CalibrateForm->CalibrateGrid->commitEdit();
            calibrationTable.ClearNormalCells();
            CalibrateForm->setBool(QStringLiteral("calibrated"), false);
            StatusBar1->setPanelText(2, QStringLiteral("X Data: "));
            StatusBar1->setPanelText(3, QStringLiteral("Y Data: "));
            ThetaLabel->setCaption(QStringLiteral("q = "));
            phiLabel->setCaption(QStringLiteral("f = "));
            state.calclickNo = 0;
        }
    }

    Image1->Picture() = std::move(picture);
    state.imageFileName = name;
    state.markerStripOffset = 0;
    state.pointCount = 0;
    StatusBar1->setPanelText(4, state.imageFileName);
    DataGrid->grid().ClearNormalCells();
    Canvas& canvas = Image1->Picture().canvas();
    canvas.PenColor = state.pointMarkerColor;
    canvas.FontColor = state.pointMarkerColor;
    // Reference points kept from the previous picture (a calibration kept, or
    // points clicked before it was solved) get their markers on the new one,
    // over patches saved from the new picture, so that taking them off later
    // restores the new picture's own pixels.
    for (const CalMarkerEntry& e : readableCalibrationMarkerEntries(calibrationTable)) {
        drawCalMarker(e.x, e.y, e.row, 25 * (e.row - 1));
    }
    refreshZoom();
    Image1->setControlSize(Image1->Picture().Width(), Image1->Picture().Height());
    DataGrid->grid().AutoSizeCol(1);
    DataGrid->grid().AutoSizeCol(2);
}

void TForm1::ImageFileSaveAsExecute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {
        QStringLiteral("Bitmap File"),  QStringLiteral("*.bmp"),    QStringLiteral("Jpeg File"),
        QStringLiteral("*.jpg;*.jpeg"), QStringLiteral("PNG File"), QStringLiteral("*.png"),
    };
    request.defaultExt = imageSaveDefaultExt;
    if (const auto chosen = dialogs().fileDialog(request)) {
        ImageFileSaveAsAccept(chosen->path, chosen->filterIndex);
    }
}

void TForm1::ImageFileSaveAsAccept(const QString& path, int filterIndex) {
    const Bitmap& picture = Image1->Picture();
    if (picture.Empty()) {
        showMessage(QStringLiteral("No image is currently open to save."), QStringLiteral("Error"),
                    MsgIcon::Warning);
        return;
    }
    // The filter alone decides the format; the name's extension is not looked at.
    if (filterIndex == 2) {
        imageSaveDefaultExt = QStringLiteral("jpg");
        picture.SaveToJpeg(path, 90);
    } else if (filterIndex == 3) {
        imageSaveDefaultExt = QStringLiteral("png");
        picture.SaveToPng(path);
    } else {
        imageSaveDefaultExt = QStringLiteral("bmp");
        picture.SaveToFile(path);
    }
}
