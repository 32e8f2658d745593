#pragma once

#include <QString>

class WorkDocument;

// The three exports of the data table: ASCII text, an Excel workbook and a
// Word (RTF) document.
class ExportCommands final {
public:
    explicit ExportCommands(WorkDocument& document);

    // File > Export Data > ASCII: asks whether to include the headers,
    // stages the table in ASCIISaveGrid, then the save dialog.
    void ASCIIToolButtonClick();
    void FileSaveAsASCIIAccept(const QString& path);
    void FileSaveAsExcelExecute();
    void FileSaveAsExcelAccept(const QString& path);
    void FileSaveAsWordExecute();
    void FileSaveAsWordAccept(const QString& path);

private:
    WorkDocument& document_;
};
