// More ways in and out of the main window: the CSV exports.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/error_report.h"
#include "app/form1.h"
#include "calibration/plot_type.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "table/csv_export.h"
#include "table/export_file.h"
#include "table/resampler.h"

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
    request.filters = {QStringLiteral("CSV File"), QStringLiteral("*.csv")};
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
}

void TForm1::FileSaveAsCsvExecute() {
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(state.imageFileName))) {
        FileSaveAsCsvAccept(chosen->path);
    }
}

void TForm1::FileSaveAsCsvAccept(const QString& path) {
    DataGrid->commitEdit();
    writeExportFile(path, CsvExport::table(DataGrid->grid(), state.pointCount));
}

void TForm1::FileSaveAsResampledCsvExecute() {
    DataGrid->commitEdit();
    const PlotType type = plotType();
    // The table is read first, so a bad cell is reported before any question.
    Resampler::readPoints(DataGrid->grid(), state.pointCount, logX(type), logY(type));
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
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(state.imageFileName))) {
        FileSaveAsResampledCsvAccept(chosen->path, xs);
    }
}

void TForm1::FileSaveAsResampledCsvAccept(const QString& path, const std::vector<double>& xs) {
    DataGrid->commitEdit();
    const PlotType type = plotType();
    const auto points =
        Resampler::readPoints(DataGrid->grid(), state.pointCount, logX(type), logY(type));
    const auto rows = Resampler::interpolate(points, xs, logX(type), logY(type));
    writeExportFile(path, Resampler::csv(DataGrid->grid(), rows));
}
