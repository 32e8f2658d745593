// Data export: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "platform/error_report.h"

namespace {

// Connects the three export actions and passes each step on to exports, which does the work. Every
// format has a handler that starts the command and an Accept method that takes a file path. The
// window holds no export state of its own, so a change to what is written belongs in exports.
void setHint(QAction* action, const QString& hint) {
    action->setStatusTip(hint);
    action->setToolTip(hint);
}

}  // namespace

void TForm1::wireExportCommands() {
    setHint(ASCII1, QStringLiteral("Export Data to ASCII File"));
    setHint(FileSaveAsExcel, QStringLiteral("Export Data To Excel File"));
    setHint(FileSaveAsWord, QStringLiteral("Export Data To Word File"));
    connect(ASCII1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ASCIIToolButtonClick));
    connect(FileSaveAsExcel, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsExcelExecute));
    connect(FileSaveAsWord, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsWordExecute));
    // Enabled last, once each action has its handler, and not tied here to whether there are any
    // points to export.
    ASCII1->setEnabled(true);
    FileSaveAsExcel->setEnabled(true);
    FileSaveAsWord->setEnabled(true);
}

void TForm1::ASCIIToolButtonClick() {
    exports.ASCIIToolButtonClick();
}

void TForm1::FileSaveAsASCIIAccept(const QString& path) {
    exports.FileSaveAsASCIIAccept(path);
}

void TForm1::FileSaveAsExcelExecute() {
    exports.FileSaveAsExcelExecute();
}

void TForm1::FileSaveAsExcelAccept(const QString& path) {
    exports.FileSaveAsExcelAccept(path);
}

void TForm1::FileSaveAsWordExecute() {
    exports.FileSaveAsWordExecute();
}

void TForm1::FileSaveAsWordAccept(const QString& path) {
    exports.FileSaveAsWordAccept(path);
}
