#include "document/export_commands.h"

#include "document/work_document.h"
#include "platform/user_dialogs.h"
#include "table/ascii_export.h"
#include "table/rtf_writer.h"
#include "table/xls_writer.h"

namespace {

FileDialogRequest saveDialog(const QString& label, const QString& pattern,
                             const QString& defaultExt, bool confirmOverwrite) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {label, pattern, QStringLiteral("All Files"), QStringLiteral("*.*")};
    request.defaultExt = defaultExt;
    request.confirmOverwrite = confirmOverwrite;
    return request;
}

}  // namespace

ExportCommands::ExportCommands(WorkDocument& document) : document_(document) {}

void ExportCommands::ASCIIToolButtonClick() {
    document_.dataTable.commitPendingEdit();
    // The staging grid is emptied first, also when the user then cancels.
    document_.ASCIISaveGrid.ClearAll();
    const MsgResult answer = dialogs().message(
        QStringLiteral("Do you want to include the row and column headers in the exported ASCII "
                       "File?."),
        QStringLiteral("Include Headers?"), MsgButtons::YesNoCancel, MsgIcon::Information);
    if (answer != MsgResult::Yes && answer != MsgResult::No) {
        return;
    }
    AsciiExport::stage(document_.dataTable, document_.state.pointCount, answer == MsgResult::Yes,
                       document_.ASCIISaveGrid);
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("ASCII Files"), QStringLiteral("*.txt"), QStringLiteral("txt"), true));
    if (chosen) {
        FileSaveAsASCIIAccept(chosen->path);
    }
}

void ExportCommands::FileSaveAsASCIIAccept(const QString& path) {
    {
        BusyScope busy(document_);
        document_.ASCIISaveGrid.SaveToASCII(path);
    }
    emit document_.repaintRequested();
}

void ExportCommands::FileSaveAsExcelExecute() {
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("Excel Files"), QStringLiteral("*.xls"), QStringLiteral("xls"), false));
    if (chosen) {
        FileSaveAsExcelAccept(chosen->path);
    }
}

void ExportCommands::FileSaveAsExcelAccept(const QString& path) {
    document_.dataTable.commitPendingEdit();
    XlsWriter::save(document_.dataTable, path);
}

void ExportCommands::FileSaveAsWordExecute() {
    const auto chosen = dialogs().fileDialog(saveDialog(
        QStringLiteral("MS Word Files"), QStringLiteral("*.doc"), QStringLiteral("doc"), true));
    if (chosen) {
        FileSaveAsWordAccept(chosen->path);
    }
}

void ExportCommands::FileSaveAsWordAccept(const QString& path) {
    document_.dataTable.commitPendingEdit();
    {
        BusyScope busy(document_);
        RtfWriter::save(document_.dataTable, path);
    }
    emit document_.repaintRequested();
}
