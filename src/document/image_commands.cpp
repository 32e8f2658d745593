#include "document/image_commands.h"

#include <QFileInfo>

#include "calibration/calibration_markers.h"
#include "document/calibration_session.h"
#include "document/project_commands.h"
#include "document/work_document.h"
#include "platform/user_dialogs.h"
#include "platform/work_progress.h"
#include "workspace/picture_kind.h"

ImageCommands::ImageCommands(WorkDocument& document, CalibrationSession& calibration)
    : document_(document), calibration_(calibration) {}

void ImageCommands::FileOpen1Execute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Open Image File");
    request.filters = openPictureFilters();
    request.mustExist = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        FileOpen1Accept(chosen->path);
    }
}

void ImageCommands::FileOpen1Accept(const QString& path) {
    const PictureKind kind = classifyPictureName(path);
    if (kind == PictureKind::Unknown) {
        showMessage(QStringLiteral("Must open a bitmap or JPEG image."),
                    QStringLiteral("Invalid File Type"), MsgIcon::Warning);
        return;
    }

    // A large picture takes a while to decode: off the window's thread,
    // with its progress and Cancel. Cancelled, nothing changes.
    Bitmap picture;
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{QStringLiteral("Open Image File"),
                        QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName())},
        [&](WorkProgress& progress) {
            const ProgressScope scope(&progress);
            loadPicture(picture, path, kind);
        });
    if (!finished) {
        return;
    }
    showOpenedPicture(std::move(picture), path);
    if (document_.state.imageFileName == path) {
        emit document_.fileUsed(path);
    }
}

void ImageCommands::showOpenedPicture(Bitmap picture, const QString& name) {
    // The new picture is in hand: only now may the user be asked about the
    // work it replaces, so a file that cannot be read never costs the work.
    if (!document_.mayDiscardWork()) {
        return;
    }
    WorkingState& state = document_.state;
    StringGrid& calibrationTable = document_.calibrationTable;
    if (calibration_.getBool(QStringLiteral("calibrated"))) {
        const MsgResult keep = dialogs().message(
            QStringLiteral("Do you wish to use the current calibration on the image you are "
                           "about to open?"),
            QStringLiteral("Use Current Calibration?"), MsgButtons::YesNo, MsgIcon::Warning);
        if (keep != MsgResult::Yes) {
            calibrationTable.commitPendingEdit();
            calibrationTable.ClearNormalCells();
            calibration_.setBool(QStringLiteral("calibrated"), false);
            document_.showNoCalibration();
            state.calclickNo = 0;
        }
    }

    document_.picture = std::move(picture);
    document_.markerRecord.forget();
    // A new picture is not the project it replaces.
    document_.projectPath.clear();
    state.imageFileName = name;
    document_.series.clear();
    document_.showStatus(4, state.imageFileName);
    document_.usePointMarkerColor();
    // Reference points kept from the previous picture (a calibration kept, or
    // points clicked before it was solved) get their markers on the new one,
    // over patches saved from the new picture, so that taking them off later
    // restores the new picture's own pixels.
    for (const CalMarkerEntry& e :
         readableCalibrationMarkerEntries(calibrationTable, document_.state.calclickNo)) {
        document_.markers().drawCalMarker(e.x, e.y, e.row, markers::kPatchSize * (e.row - 1));
    }
    document_.refreshZoom();
    document_.pictureReplaced();
    document_.dataTable.AutoSizeCol(1);
    document_.dataTable.AutoSizeCol(2);
    document_.startNewWork();
}

void ImageCommands::editPasteImageExecute(const PictureSource::Offer& offer) {
    switch (offer.kind) {
    case PictureSource::Offer::Kind::File:
        FileOpen1Accept(PictureSource::enterFolderOf(offer.path));
        return;
    case PictureSource::Offer::Kind::Image:
        showOpenedPicture(Bitmap::fromPicture(offer.image), QStringLiteral("Clipboard"));
        return;
    case PictureSource::Offer::Kind::Nothing:
        break;
    }
    showMessage(QStringLiteral("The clipboard holds no picture."), QStringLiteral("Paste Image"),
                MsgIcon::Information);
}

void ImageCommands::openNamedFile(const QString& path, ProjectCommands& projects) {
    const QString absolute = PictureSource::enterFolderOf(path);
    if (PictureSource::openerFor(absolute) == PictureSource::Opener::Project) {
        projects.FileProjectOpenAccept(absolute);
    } else {
        FileOpen1Accept(absolute);
    }
}

void ImageCommands::ImageFileSaveAsExecute() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {
        QStringLiteral("Bitmap File"),  QStringLiteral("*.bmp"),    QStringLiteral("Jpeg File"),
        QStringLiteral("*.jpg;*.jpeg"), QStringLiteral("PNG File"), QStringLiteral("*.png"),
    };
    request.defaultExt = document_.imageSaveDefaultExt;
    if (const auto chosen = dialogs().fileDialog(request)) {
        ImageFileSaveAsAccept(chosen->path, chosen->filterIndex);
    }
}

void ImageCommands::ImageFileSaveAsAccept(const QString& path, int filterIndex) {
    const Bitmap& picture = document_.picture;
    if (picture.Empty()) {
        showMessage(QStringLiteral("No image is currently open to save."), QStringLiteral("Error"),
                    MsgIcon::Warning);
        return;
    }
    // The filter alone decides the format; the name's extension is not looked at.
    if (filterIndex == 2) {
        document_.imageSaveDefaultExt = QStringLiteral("jpg");
        picture.SaveToJpeg(path, 90);
    } else if (filterIndex == 3) {
        document_.imageSaveDefaultExt = QStringLiteral("png");
        picture.SaveToPng(path);
    } else {
        document_.imageSaveDefaultExt = QStringLiteral("bmp");
        picture.SaveToFile(path);
    }
    document_.showNotice(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
}
