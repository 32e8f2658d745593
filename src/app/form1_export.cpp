// Data export: the main window's handlers.
#include <QAction>
#include <QCursor>

#include "platform/error_report.h"
#include "app/form1.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "table/ascii_export.h"
#include "table/rtf_writer.h"
#include "table/xls_writer.h"
#include "workspace/image_view.h"

namespace {

// Shows the hourglass on a window while a file is written and puts the
// window's pointer back when it goes out of scope, so that a write that
// throws leaves the normal arrow too.
class HourglassCursor final {
public:
    explicit HourglassCursor(QWidget* window)
        : window_(window), hadOwnCursor_(window->testAttribute(Qt::WA_SetCursor)),
          previous_(window->cursor()) {
        window_->setCursor(Qt::WaitCursor);
    }
    ~HourglassCursor() {
        if (hadOwnCursor_) {
            window_->setCursor(previous_);
        } else {
            window_->unsetCursor();
        }
    }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    QWidget* window_;
    bool hadOwnCursor_;
    QCursor previous_;
};

FileDialogRequest saveDialog(const QString& label, const QString& pattern,
                             const QString& defaultExt, bool confirmOverwrite) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {label, pattern, QStringLiteral("All Files"), QStringLiteral("*.*")};
    request.defaultExt = defaultExt;
    request.confirmOverwrite = confirmOverwrite;
    return request;
}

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
    ASCII1->setEnabled(true);
    FileSaveAsExcel->setEnabled(true);
    FileSaveAsWord->setEnabled(true);
}

void TForm1::ASCIIToolButtonClick() {
    DataGrid->commitEdit();
    // The staging grid is emptied first, also when the user then cancels.
    ASCIISaveGrid.ClearAll();
    const MsgResult answer = dialogs().message(
        QStringLiteral("Do you want to include the row and column headers in the exported ASCII "
                       "File?."),
        QStringLiteral("Include Headers?"), MsgButtons::YesNoCancel, MsgIcon::Information);
    if (answer != MsgResult::Yes && answer != MsgResult::No) {
        return;
    }
    AsciiExport::stage(DataGrid->grid(), state.pointCount, answer == MsgResult::Yes, ASCIISaveGrid);
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("ASCII Files"), QStringLiteral("*.txt"), QStringLiteral("txt"), true));
    if (chosen) {
        FileSaveAsASCIIAccept(chosen->path);
    }
}

void TForm1::FileSaveAsASCIIAccept(const QString& path) {
    {
        HourglassCursor hourglass(this);
        ASCIISaveGrid.SaveToASCII(path);
    }
    Image1->repaint();
}

void TForm1::FileSaveAsExcelExecute() {
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("Excel Files"), QStringLiteral("*.xls"), QStringLiteral("xls"), false));
    if (chosen) {
        FileSaveAsExcelAccept(chosen->path);
    }
}

void TForm1::FileSaveAsExcelAccept(const QString& path) {
    DataGrid->commitEdit();
    XlsWriter::save(DataGrid->grid(), path);
}

void TForm1::FileSaveAsWordExecute() {
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("MS Word Files"), QStringLiteral("*.doc"), QStringLiteral("doc"), true));
    if (chosen) {
        FileSaveAsWordAccept(chosen->path);
    }
}

void TForm1::FileSaveAsWordAccept(const QString& path) {
    DataGrid->commitEdit();
    {
        HourglassCursor hourglass(this);
        RtfWriter::save(DataGrid->grid(), path);
    }
    Image1->repaint();
}
