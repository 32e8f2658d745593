#pragma once

#include <QString>

#include <vector>

#include "table/resampler.h"

class WorkDocument;

// The exports of the data table: ASCII text, an Excel workbook, a Word (RTF)
// document, and CSV, as the table stands or resampled at chosen X values.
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

    // File > Export Data > CSV: the save dialog, offering the picture's name
    // with ".csv", then FileSaveAsCsvAccept().
    void FileSaveAsCsvExecute();
    // Writes the table's first pointCount rows as CSV.
    void FileSaveAsCsvAccept(const QString& path);
    // File > Export Data > Resampled CSV: reads the table's points first, so
    // that a bad cell is reported before any question; then asks for the X
    // values and the file, and FileSaveAsResampledCsvAccept().
    void FileSaveAsResampledCsvExecute();
    // Writes the table's points interpolated at `xs`, in the axis space of
    // the plot type in force. When no X value lies among the points, nothing
    // is written and a UserNotice says so.
    void FileSaveAsResampledCsvAccept(const QString& path, const std::vector<double>& xs);
    // The same with "All curves" ticked: every curve interpolated at `xs`.
    void FileSaveAsResampledCsvAllAccept(const QString& path, const std::vector<double>& xs);
    // File > Export Data > CSV (All Curves): every curve's points as
    // Curve,X,Y records.
    void FileSaveAsCsvAllExecute();
    void FileSaveAsCsvAllAccept(const QString& path);

private:
    std::vector<Resampler::Point> resampledRows(const std::vector<double>& xs) const;
    // Every curve resampled at `xs` as CSV; a UserNotice when no curve
    // reaches any of them.
    QByteArray resampledAll(const std::vector<double>& xs, int* rows) const;

    WorkDocument& document_;
};
