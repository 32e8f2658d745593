#include "document/image_commands.h"

#include <QFileInfo>

#include <algorithm>

#include "calibration/calibration_markers.h"
#include "document/calibration_session.h"
#include "document/project_commands.h"
#include "document/work_document.h"
#include "platform/errors.h"
#include "platform/user_dialogs.h"
#include "platform/work_progress.h"
#include "workspace/page_picture.h"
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

    if (isPageKind(kind)) {
        openPage(path, kind);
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

void ImageCommands::openPage(const QString& path, PictureKind kind) {
    using namespace PagePicture;
    const Info info = inspect(path, kind);
    const int highest = std::min(kMaxResolution, maxResolution(info.pageSize));
    const QSize atDefault = pixelSize(info.pageSize, std::min(kDefaultResolution, highest));
    TextFormRequest form;
    form.title = kind == PictureKind::Pdf ? QStringLiteral("Open PDF Page")
                                          : QStringLiteral("Open SVG Image");
    if (info.pageCount > 1) {
        form.labels << QStringLiteral("Page");
        form.values << QStringLiteral("1");
    }
    form.labels << QStringLiteral("Resolution");
    form.values << QString::number(std::min(kDefaultResolution, highest));
    form.note = QStringLiteral("%1Resolution in pixels per inch, %2 to %3: at %4 the page is %5 x "
                               "%6 pixels.")
                    .arg(info.pageCount > 1
                             ? QStringLiteral("Page 1 to %1. ").arg(info.pageCount)
                             : QString())
                    .arg(kMinResolution)
                    .arg(highest)
                    .arg(std::min(kDefaultResolution, highest))
                    .arg(atDefault.width())
                    .arg(atDefault.height());
    if (highest < kMinResolution) {
        throw UserNotice(QStringLiteral("The page of \"%1\" is too large to open even at %2 "
                                        "pixels per inch.")
                             .arg(QFileInfo(path).fileName())
                             .arg(kMinResolution),
                         form.title, MsgIcon::Warning);
    }
    const auto texts = dialogs().textForm(form);
    if (!texts || texts->size() != form.labels.size()) {
        return;
    }
    const auto whole = [&](const QString& text, int low, int high, const QString& what) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < low || value > high) {
            throw UserNotice(QStringLiteral("%1 must be a whole number from %2 to %3.")
                                 .arg(what)
                                 .arg(low)
                                 .arg(high),
                             form.title, MsgIcon::Warning);
        }
        return value;
    };
    const int page =
        info.pageCount > 1 ? whole(texts->front(), 1, info.pageCount, QStringLiteral("Page")) : 1;
    const int dpi = whole(texts->back(), kMinResolution, highest, QStringLiteral("Resolution"));
    Bitmap picture;
    VectorContent vectors;
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{form.title,
                        QStringLiteral("Drawing %1...").arg(QFileInfo(path).fileName())},
        [&](WorkProgress&) {
            picture = render(path, kind, page, dpi);
            vectors = PagePicture::recordVectors(path, kind, page, dpi);
            // The index the clicks snap through is made here too, not at
            // the first pointer move: on a page of millions of points it
            // takes a moment.
            (void)vectors.snap(QPointF(), 0.0);
        });
    if (!finished) {
        return;
    }
    showOpenedPicture(std::move(picture), path);
    if (document_.state.imageFileName == path) {
        document_.vectors = std::move(vectors);
        emit document_.vectorsChanged();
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
    // Its page's paths, if it has any, come after.
    document_.vectors = {};
    emit document_.vectorsChanged();
    // None of the markers is on the new picture.
    document_.markerLayer.replace({});
    // A new picture is not the project it replaces.
    document_.projectPath.clear();
    state.imageFileName = name;
    document_.series.clear();
    document_.curves.reset();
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
    if (document_.picture.Empty()) {
        showMessage(QStringLiteral("No image is currently open to save."), QStringLiteral("Error"),
                    MsgIcon::Warning);
        return;
    }
    // The picture as it is shown, markers and all. The filter alone decides
    // the format; the name's extension is not looked at.
    if (filterIndex == 2) {
        document_.imageSaveDefaultExt = QStringLiteral("jpg");
        document_.markedPicture().SaveToJpeg(path, 90);
    } else if (filterIndex == 3) {
        document_.imageSaveDefaultExt = QStringLiteral("png");
        document_.markedPicture().SaveToPng(path);
    } else {
        // A bitmap is written from the picture's own pixels, the parts under
        // the markers drawn apart: no copy of the whole picture.
        document_.imageSaveDefaultExt = QStringLiteral("bmp");
        document_.picture.SaveToFile(path, document_.markerLayer.markedParts(document_.picture));
    }
    document_.showNotice(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
}
