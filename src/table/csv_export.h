#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class StringGrid;

// Comma-separated values as RFC 4180 writes them: CR LF after every record,
// the last one included; a field holding a comma, a double quote, a CR or an
// LF is put in double quotes, with each double quote in it doubled; UTF-8
// without a byte-order mark.
namespace CsvExport {

// One record: the fields joined by commas, then CR LF.
QByteArray record(const QStringList& fields);

// The data table as CSV: the labels of columns 1 and 2 as the header record,
// then one record per captured point (rows 1 to pointCount) holding the two
// texts as the table shows them. The row numbers are left out.
QByteArray table(const StringGrid& dataGrid, int pointCount);
// The same, with the texts of row r given by `exact[r - 1]` instead where
// that holds texts (the values of a point with every digit).
QByteArray table(const StringGrid& dataGrid, int pointCount,
                 const std::vector<std::pair<QString, QString>>& exact);

// One curve's points for the table of all curves.
struct CurveRows {
    QString name;
    std::vector<std::pair<QString, QString>> xy;
};
// Every curve's points in the tidy long form: a header "Curve,X,Y", then
// one record per point, the curves in their order, each point's texts as
// the table shows them.
QByteArray allCurves(const std::vector<CurveRows>& curves);

}  // namespace CsvExport
