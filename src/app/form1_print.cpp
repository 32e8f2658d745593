// Printing: the main window's handlers.
#include <QAction>
#include <QPrinter>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "table/grid_printer.h"
#include "table/picture_printer.h"
#include "table/print_settings_dialog.h"
#include "workspace/image_view.h"

namespace {

const QString kNoPrinter = QStringLiteral(
    "There is no printer to print to. Choose a printer, or printing to a PDF file, with "
    "Print Setup.");

// A printer that writes PDF but has no file to write to cannot start a job.
// Qt would refuse it only after marking the printer busy for good, so that
// no later choice of printer would take; it is refused here first.
void checkPrinterReady(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        throw GrafeltoError(kNoPrinter);
    }
}

// The grid's PrintSelectedRows on the application's printer: one job named
// by the grid's JobName.
void printSelectedRows(QPrinter& printer, const StringGrid& grid, const PrintSettings& settings) {
    checkPrinterReady(printer);
    printer.setDocName(grid.JobName);
    PrintSelectedRows(grid, settings, printer);
}

}  // namespace

QPrinter& TForm1::printer() {
    // Made on first use: a printer loads the print system's plugin, which
    // start-up need not wait for.
    if (!Printer) {
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *Printer;
}

PrintSettingsDialog& TForm1::printSettingsDialog() {
    if (AdvGridPrintSettingsDialog1 == nullptr) {
        // The preview shows what "Print Data" would print now.
        AdvGridPrintSettingsDialog1 = new PrintSettingsDialog(
            DataGrid->grid(), DataGridPrintSettings, printer(),
            [this] { return PrintRows::printData(document.state.pointCount); }, this);
    }
    return *AdvGridPrintSettingsDialog1;
}

void TForm1::wirePrintCommands() {
    connect(filePrintData, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::filePrintDataExecute));
    connect(filePrintigAdv, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::filePrintigAdvExecute));
    connect(filePrintRows, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::filePrintRowsExecute));
    connect(printImageAction, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::printImageActionExecute));
    connect(FilePrintSetup1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FilePrintSetup1Execute));
    for (QAction* action :
         {filePrintData, filePrintigAdv, filePrintRows, printImageAction, FilePrintSetup1}) {
        action->setEnabled(true);
    }
}

void TForm1::filePrintDataExecute() {
    if (document.state.pointCount == 0) {
        showMessage(QStringLiteral("There is no data to print!"), QStringLiteral("Oops"),
                    MsgIcon::Exclamation);
        return;
    }
    StringGrid& grid = DataGrid->grid();
    grid.JobName = QStringLiteral("Grafelto Data");
    // The header row and every point, then the header row alone, so that a
    // copy straight afterwards gives the two column labels.
    const PrintRows rows = PrintRows::printData(document.state.pointCount);
    grid.SelectRows(rows.first, rows.last - rows.first + 1);
    printSelectedRows(printer(), grid, DataGridPrintSettings);
    grid.SelectRows(0, 1);
}

void TForm1::filePrintigAdvExecute() {
    printSettingsDialog().Execute();
}

void TForm1::filePrintRowsExecute() {
    printSelectedRows(printer(), DataGrid->grid(), DataGridPrintSettings);
}

void TForm1::printImageActionExecute() {
    if (!document.state.imageOpen()) {
        return;
    }
    if (!dialogs().printDialog(printer())) {
        return;
    }
    checkPrinterReady(printer());
    printer().setDocName(QStringLiteral("Grafelto Image"));
    // The displayed picture, markers and all.
    printPicture(document.markedPicture().image(), printer());
}

void TForm1::FilePrintSetup1Execute() {
    dialogs().printerSetup(printer());
}
