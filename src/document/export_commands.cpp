/*
 * Writes the data table and the curves' points to text, XLS, RTF and CSV files, the last also
 * resampled at X values the user gives. The Click and Execute methods ask the questions and the
 * file name; the Accept methods then write to that path and show a notice. Cell edits are
 * committed before the table is read. The text export is the one that needs its first half to have
 * run: it stages the rows in a grid before the path is asked for, and its accept step writes that
 * grid. The resampled exports compute their rows twice, once to stop early when there are none and
 * once to write them.
 */
#include "document/export_commands.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "calibration/plot_type.h"
#include "document/curve_set.h"
#include "document/work_document.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"
#include "table/ascii_export.h"
#include "table/csv_export.h"
#include "table/data_table.h"
#include "table/export_file.h"
#include "table/resampler.h"
#include "table/rtf_writer.h"
#include "table/xls_writer.h"

namespace {

// The filters run in pairs, a label followed by its pattern, so the order of the four strings
// matters.
FileDialogRequest saveDialog(const QString& label, const QString& pattern,
                             const QString& defaultExt, bool confirmOverwrite) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {label, pattern, QStringLiteral("All Files"), QStringLiteral("*.*")};
    request.defaultExt = defaultExt;
    request.confirmOverwrite = confirmOverwrite;
    return request;
}

// The save dialog of both CSV exports, offering the picture's own name.
FileDialogRequest csvSaveDialog(const QString& imageFileName) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filters = {QStringLiteral("CSV File (*.csv)"), QStringLiteral("*.csv")};
    request.defaultExt = QStringLiteral("csv");
    request.confirmOverwrite = true;
    // A picture still called Untitled gets no proposed name. Otherwise only the last suffix is
    // replaced: scan.v2.png offers scan.v2.csv.
    if (imageFileName != u"Untitled") {
        request.fileName = QFileInfo(imageFileName).completeBaseName() + QStringLiteral(".csv");
    }
    return request;
}

// Only a count of exactly 1 takes the singular, so an empty table reads "Exported 0 rows to
// a.csv". The folder is left out of the text.
QString exportedRows(int rows, const QString& path) {
    return QStringLiteral("Exported %1 %2 to %3")
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), QFileInfo(path).fileName());
}

QString exportedTable(const QString& path) {
    return QStringLiteral("Exported the table to %1").arg(QFileInfo(path).fileName());
}

}  // namespace

ExportCommands::ExportCommands(WorkDocument& document) : document_(document) {}

void ExportCommands::ASCIIToolButtonClick() {
    // Text still being typed in a cell has to reach the table first, or the staged rows would miss
    // it.
    document_.dataTable.commitPendingEdit();
    // The staging grid is emptied first, also when the user then cancels.
    document_.ASCIISaveGrid.ClearAll();
    const MsgResult answer = dialogs().message(
        QStringLiteral("Do you want to include the row and column headers in the exported ASCII "
                       "File?."),
        QStringLiteral("Include Headers?"), MsgButtons::YesNoCancel, MsgIcon::Information);
    // Yes and No both go on and differ only in the headers; any other answer ends the export with
    // the staging grid left empty.
    if (answer != MsgResult::Yes && answer != MsgResult::No) {
        return;
    }
    // Staged before the path is known, because FileSaveAsASCIIAccept gets nothing but a path and
    // takes its rows from this grid.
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
        // The inner block ends the busy state before the repaint is asked for and the notice
        // shown; the destructor also ends it when saving throws.
        BusyScope busy(document_);
        document_.ASCIISaveGrid.SaveToASCII(path);
    }
    emit document_.repaintRequested();
    document_.showNotice(exportedRows(document_.state.pointCount, path));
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
    // The whole table is written: exactly its rows in use, never fewer than 100.
    DataTable::trimRows(document_.dataTable, document_.state.pointCount);
    const CurveSet& curves = document_.curves;
    // A single curve is what the data table already shows, so the table is written directly and no
    // copy is built.
    if (curves.count() == 1) {
        XlsWriter::save(document_.dataTable, path);
    } else {
        // A sheet per curve, named after it, each the table that curve
        // shows under the same column labels.
        std::vector<std::unique_ptr<StringGrid>> tables;
        std::vector<XlsWriter::Sheet> sheets;
        std::vector<QString> names;
        for (int c = 0; c < curves.count(); ++c) {
            const std::vector<PointEntry> points = curves.points(c);
            auto table = std::make_unique<StringGrid>(DataTable::kColCount, DataTable::kRowCount);
            DataTable::configure(*table);
            DataTable::initialise(*table);
            // The grid gets its size before any cell is set, since a curve of n points fills rows
            // 1 to n.
            DataTable::fitRows(*table, int(points.size()));
            DataTable::trimRows(*table, int(points.size()));
            for (int col = 1; col <= 2; ++col) {
                table->SetCells(col, 0, document_.dataTable.Cells(col, 0));
            }
            // Row 0 holds the headers, so the point at index 0 goes to row 1. The point's stored
            // texts are copied, not formatted anew from its values.
            for (std::size_t i = 0; i < points.size(); ++i) {
                table->SetCells(DataTable::kXCol, int(i) + 1, points[i].x);
                table->SetCells(DataTable::kYCol, int(i) + 1, points[i].y);
            }
            // The names already given go in with the curve's own, so each result must be added to
            // the list before the next curve is named.
            names.push_back(XlsWriter::sheetName(curves.info(c).name, names));
            // The sheet holds a bare pointer to the grid. The grid itself is owned by tables,
            // which has to outlive the save below; growing that vector moves the owners, not the
            // grids.
            sheets.push_back(XlsWriter::Sheet{names.back(), table.get()});
            tables.push_back(std::move(table));
        }
        XlsWriter::save(sheets, path);
    }
    document_.showNotice(exportedTable(path));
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
    // The writer is handed the grid without a point count, so the rows must be trimmed to those in
    // use beforehand.
    DataTable::trimRows(document_.dataTable, document_.state.pointCount);
    {
        BusyScope busy(document_);
        RtfWriter::save(document_.dataTable, path);
    }
    emit document_.repaintRequested();
    document_.showNotice(exportedTable(path));
}

void ExportCommands::FileSaveAsCsvExecute() {
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(document_.state.imageFileName))) {
        FileSaveAsCsvAccept(chosen->path);
    }
}

namespace {

// A point's values with every digit, when it has them and the texts shown
// for it are still theirs (not typed over); empty texts otherwise.
std::pair<QString, QString> exactTexts(const PointEntry& p, const QString& shownX,
                                       const QString& shownY) {
    // Both texts must still match, or neither exact value is used. With a value of 2.5 shown as
    // 2.5 the pair can pass; once that cell is retyped as 2.6, the other coordinate loses its
    // exact text too.
    if (!p.hasValues() || formatGeneral(p.valueX, 6) != shownX ||
        formatGeneral(p.valueY, 6) != shownY) {
        return {};
    }
    return {p.valueXText(), p.valueYText()};
}

}  // namespace

void ExportCommands::FileSaveAsCsvAccept(const QString& path) {
    document_.dataTable.commitPendingEdit();
    const int count = document_.state.pointCount;
    std::vector<std::pair<QString, QString>> exact;
    // Here r is both the table row and the point's number, so exact[r - 1] belongs to row r. An
    // empty pair is still pushed to keep that match. The loop ends at the shorter of the two: 5
    // rows with 3 points in the series give 3 pairs.
    for (int r = 1; r <= count && r <= document_.series.count(); ++r) {
        exact.push_back(exactTexts(document_.series.at(r), document_.dataTable.Cells(1, r),
                                   document_.dataTable.Cells(2, r)));
    }
    writeExportFile(path, CsvExport::table(document_.dataTable, count, exact));
    document_.showNotice(exportedRows(document_.state.pointCount, path));
}

void ExportCommands::FileSaveAsResampledCsvExecute() {
    document_.dataTable.commitPendingEdit();
    const PlotType type = document_.plotType();
    // The table is read first, so a bad cell is reported before any question.
    Resampler::readPoints(document_.dataTable, document_.state.pointCount, logX(type), logY(type));
    TextFormRequest form;
    form.title = QStringLiteral("Resampled CSV");
    form.labels = {QStringLiteral("From X"), QStringLiteral("To X"), QStringLiteral("Step"),
                   QStringLiteral("Or X values (separated by blanks or semicolons)")};
    // The box is offered only when there is more than one curve; its answer then comes after those
    // of the four fields.
    if (document_.curves.count() > 1) {
        form.checks = {QStringLiteral("All curves")};
    }
    const auto texts = dialogs().textForm(form);
    // A cancelled form has no texts, and indexes 0 to 3 are read below, so fewer than four also
    // ends here.
    if (!texts || texts->size() < 4) {
        return;
    }
    const std::vector<double> xs =
        Resampler::requestedXs((*texts)[0], (*texts)[1], (*texts)[2], (*texts)[3]);
    // Index 4 is the check box, "1" when ticked. With one curve there is no box, the size test
    // fails and the current table is resampled.
    const bool all = texts->size() > 4 && (*texts)[4] == u"1";
    // Said before a file is asked for: no X value may fall among the points.
    if (all) {
        // Called only for the notice it may throw; the result is dropped and built again once a
        // path is chosen.
        resampledAll(xs, nullptr);
    } else {
        resampledRows(xs);
    }
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(document_.state.imageFileName))) {
        if (all) {
            FileSaveAsResampledCsvAllAccept(chosen->path, xs);
        } else {
            FileSaveAsResampledCsvAccept(chosen->path, xs);
        }
    }
}

// Takes the values from the points the curves hold; the data table supplies just the two header
// texts. The caller may pass null for rows when it does not need the count.
QByteArray ExportCommands::resampledAll(const std::vector<double>& xs, int* rows) const {
    const PlotType type = document_.plotType();
    const CurveSet& curves = document_.curves;
    const StringGrid& table = document_.dataTable;
    std::vector<Resampler::Column> columns;
    for (int c = 0; c < curves.count(); ++c) {
        std::vector<std::pair<QString, QString>> texts;
        for (const PointEntry& p : curves.points(c)) {
            texts.emplace_back(p.x, p.y);
        }
        columns.push_back(Resampler::Column{
            curves.info(c).name, Resampler::readTexts(texts, curves.info(c).name, table.Cells(1, 0),
                                                      table.Cells(2, 0), logX(type), logY(type))});
    }
    int written = 0;
    QByteArray csv =
        Resampler::csvAll(table.Cells(1, 0), columns, xs, logX(type), logY(type), &written);
    // The throw comes before rows is set, so a caller's count keeps its old value when nothing
    // could be written.
    if (written == 0) {
        throw UserNotice(QStringLiteral("None of the X values lies within the points of any curve, "
                                        "so there is nothing to write."),
                         QStringLiteral("Resampled CSV"), MsgIcon::Warning);
    }
    if (rows != nullptr) {
        *rows = written;
    }
    return csv;
}

void ExportCommands::FileSaveAsResampledCsvAllAccept(const QString& path,
                                                     const std::vector<double>& xs) {
    document_.dataTable.commitPendingEdit();
    int rows = 0;
    // Built in full before the file is written, so a notice thrown here leaves a file already at
    // that path as it was.
    const QByteArray csv = resampledAll(xs, &rows);
    writeExportFile(path, csv);
    document_.showNotice(exportedRows(rows, path));
}

void ExportCommands::FileSaveAsCsvAllExecute() {
    document_.dataTable.commitPendingEdit();
    if (const auto chosen = dialogs().fileDialog(csvSaveDialog(document_.state.imageFileName))) {
        FileSaveAsCsvAllAccept(chosen->path);
    }
}

void ExportCommands::FileSaveAsCsvAllAccept(const QString& path) {
    document_.dataTable.commitPendingEdit();
    const CurveSet& curves = document_.curves;
    std::vector<CsvExport::CurveRows> rows;
    for (int c = 0; c < curves.count(); ++c) {
        CsvExport::CurveRows curve{curves.info(c).name, {}};
        for (const PointEntry& p : curves.points(c)) {
            // The point's own texts stand in for the shown ones, as only the current curve is in
            // the table. An empty first text means the pair was refused, and then both stored
            // texts are written as they are.
            const std::pair<QString, QString> exact = exactTexts(p, p.x, p.y);
            curve.xy.push_back(exact.first.isEmpty() ? std::pair(p.x, p.y) : exact);
        }
        rows.push_back(std::move(curve));
    }
    writeExportFile(path, CsvExport::allCurves(rows));
    document_.showNotice(QStringLiteral("Exported %1 points of %2 curves to %3")
                             .arg(curves.totalPoints())
                             .arg(curves.count())
                             .arg(QFileInfo(path).fileName()));
}

void ExportCommands::FileSaveAsResampledCsvAccept(const QString& path,
                                                  const std::vector<double>& xs) {
    document_.dataTable.commitPendingEdit();
    const auto rows = resampledRows(xs);
    writeExportFile(path, Resampler::csv(document_.dataTable, rows));
    // Counts the resampled rows, which can differ from both the number of captured points and the
    // number of X values asked for.
    document_.showNotice(exportedRows(int(rows.size()), path));
}

std::vector<Resampler::Point> ExportCommands::resampledRows(const std::vector<double>& xs) const {
    const PlotType type = document_.plotType();
    // Reads the table's cells, not the series, so a value typed over a captured one is what gets
    // resampled.
    const auto points = Resampler::readPoints(document_.dataTable, document_.state.pointCount,
                                              logX(type), logY(type));
    auto rows = Resampler::interpolate(points, xs, logX(type), logY(type));
    // X values outside the points give no row. With points from X = 1 to X = 5, asking for 0, 3
    // and 9 leaves the row at 3, while asking for 6 and 7 leaves none and ends in the notice.
    if (rows.empty()) {
        // A file of the header alone would look like a success.
        QString where = QStringLiteral("There are no captured points to resample.");
        if (!points.empty()) {
            // Searches for both ends instead of taking the first and last point, so the message
            // does not rely on their order: X values 5, 1, 3 give 1 and 5. The check for empty
            // points must come first, as both iterators are dereferenced.
            const auto [low, high] = std::minmax_element(
                points.begin(), points.end(),
                [](const Resampler::Point& a, const Resampler::Point& b) { return a.x < b.x; });
            where = QStringLiteral("The captured points reach from X = %1 to X = %2.")
                        .arg(formatGeneral(low->x, 6), formatGeneral(high->x, 6));
        }
        throw UserNotice(QStringLiteral("None of the X values lies within the captured points, so "
                                        "there is nothing to write. ") +
                             where,
                         QStringLiteral("Resampled CSV"), MsgIcon::Warning);
    }
    return rows;
}
