#include "table/csv_export.h"

#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/string_grid.h"

namespace CsvExport {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString& text) {
    if (text.isEmpty() || !QStringView(u"=+-@\t\r").contains(text.front())) {
        return false;
    }
    try {
        textToReal(text);
        return false;  // a number such as "-0.5" stays as it is
    } catch (const GrafeltoError&) {
        return true;
    }
}

QString field(const QString& input) {
    // A label from an opened project could run as a formula in the
    // spreadsheet that opens the file: a leading apostrophe keeps it text.
    QString text = looksLikeFormula(input) ? u'\'' + input : input;
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted) {
        return text;
    }
    QString escaped = text;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

}  // namespace

QByteArray record(const QStringList& fields) {
    QStringList parts;
    parts.reserve(fields.size());
    for (const QString& f : fields) {
        parts.append(field(f));
    }
    return parts.join(u',').toUtf8() + "\r\n";
}

QByteArray allCurves(const std::vector<CurveRows>& curves) {
    QByteArray out = record({QStringLiteral("Curve"), QStringLiteral("X"), QStringLiteral("Y")});
    for (const CurveRows& c : curves) {
        for (const auto& [x, y] : c.xy) {
            out += record({c.name, x, y});
        }
    }
    return out;
}

QByteArray table(const StringGrid& dataGrid, int pointCount) {
    return table(dataGrid, pointCount, {});
}

QByteArray table(const StringGrid& dataGrid, int pointCount,
                 const std::vector<std::pair<QString, QString>>& exact) {
    QByteArray out = record({dataGrid.Cells(1, 0), dataGrid.Cells(2, 0)});
    for (int r = 1; r <= pointCount; ++r) {
        const std::size_t i = std::size_t(r - 1);
        const bool given = i < exact.size() && !exact[i].first.isEmpty();
        out += record({given ? exact[i].first : dataGrid.Cells(1, r),
                       given ? exact[i].second : dataGrid.Cells(2, r)});
    }
    return out;
}

}  // namespace CsvExport
