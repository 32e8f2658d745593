// More ways in and out of the main window: the CSV exports, pasting and
// dropping pictures, and the file named on the command line.
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "app/form1.h"
#include "calibration/plot_type.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "table/csv_export.h"
#include "table/export_file.h"
#include "table/resampler.h"
#include "workspace/picture_source.h"

namespace {

QAction* newCommand(QObject* parent, const char* name, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The save dialog of both CSV exports, offering the picture's own name.
FileDialogRequest csvSaveDialog(const QString& imageFileName) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {QStringLiteral("CSV File (*.csv)"), QStringLiteral("*.csv")};
    request.defaultExt = QStringLiteral("csv");
    request.confirmOverwrite = true;
    if (imageFileName != u"Untitled") {
        request.fileName = QFileInfo(imageFileName).completeBaseName() + QStringLiteral(".csv");
    }
    return request;
}

}  // namespace

void TForm1::wireTransferCommands() {
    FileSaveAsCsv = newCommand(this, "FileSaveAsCsv", QStringLiteral("&CSV"));
    FileSaveAsCsv->setStatusTip(QStringLiteral("Export Data To CSV File"));
    FileSaveAsResampledCsv =
        newCommand(this, "FileSaveAsResampledCsv", QStringLiteral("&Resampled CSV..."));
    FileSaveAsResampledCsv->setStatusTip(
        QStringLiteral("Export Data Interpolated At Chosen X Values To CSV File"));
    ExportData1->addAction(FileSaveAsCsv);
    ExportData1->addAction(FileSaveAsResampledCsv);
    connect(FileSaveAsCsv, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsCsvExecute));
    connect(FileSaveAsResampledCsv, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsResampledCsvExecute));

    editPasteImage = newCommand(this, "editPasteImage", QStringLiteral("&Paste Image"));
    editPasteImage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    Edit1->insertAction(labelColumnsAction, editPasteImage);
    connect(editPasteImage, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editPasteImageExecute));

    setAcceptDrops(true);
}

void TForm1::FileSaveAsCsvExecute() {
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(document.state.imageFileName))) {
        FileSaveAsCsvAccept(chosen->path);
    }
}

void TForm1::FileSaveAsCsvAccept(const QString& path) {
    DataGrid->commitEdit();
    writeExportFile(path, CsvExport::table(DataGrid->grid(), document.state.pointCount));
}

void TForm1::FileSaveAsResampledCsvExecute() {
    DataGrid->commitEdit();
    const PlotType type = document.plotType();
    // The table is read first, so a bad cell is reported before any question.
    Resampler::readPoints(DataGrid->grid(), document.state.pointCount, logX(type), logY(type));
    TextFormRequest form;
    form.title = QStringLiteral("Resampled CSV");
    form.labels = {QStringLiteral("From X"), QStringLiteral("To X"), QStringLiteral("Step"),
                   QStringLiteral("Or X values (separated by blanks or semicolons)")};
    const auto texts = dialogs().textForm(form);
    if (!texts || texts->size() < 4) {
        return;
    }
    const std::vector<double> xs =
        Resampler::requestedXs((*texts)[0], (*texts)[1], (*texts)[2], (*texts)[3]);
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(document.state.imageFileName))) {
        FileSaveAsResampledCsvAccept(chosen->path, xs);
    }
}

void TForm1::FileSaveAsResampledCsvAccept(const QString& path, const std::vector<double>& xs) {
    DataGrid->commitEdit();
    const PlotType type = document.plotType();
    const auto points =
        Resampler::readPoints(DataGrid->grid(), document.state.pointCount, logX(type), logY(type));
    const auto rows = Resampler::interpolate(points, xs, logX(type), logY(type));
    writeExportFile(path, Resampler::csv(DataGrid->grid(), rows));
}

void TForm1::editPasteImageExecute() {
    const PictureSource::Offer offer =
        PictureSource::fromMimeData(QGuiApplication::clipboard()->mimeData(), true);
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

void TForm1::openNamedFile(const QString& path) {
    const QString absolute = PictureSource::enterFolderOf(path);
    if (PictureSource::openerFor(absolute) == PictureSource::Opener::Project) {
        FileProjectOpenAccept(absolute);
    } else {
        FileOpen1Accept(absolute);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (PictureSource::fromMimeData(event->mimeData(), false).kind ==
        PictureSource::Offer::Kind::File) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const PictureSource::Offer offer = PictureSource::fromMimeData(event->mimeData(), false);
    if (offer.kind != PictureSource::Offer::Kind::File) {
        return;
    }
    event->acceptProposedAction();
    ErrorReport::guard([this, &offer] { openNamedFile(offer.path); });
}
