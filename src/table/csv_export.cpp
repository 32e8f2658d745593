#include "table/csv_export.h"

#include "platform/string_grid.h"

namespace CsvExport {

namespace {

QString field(const QString& text) {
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

QByteArray table(const StringGrid& dataGrid, int pointCount) {
    QByteArray out = record({dataGrid.Cells(1, 0), dataGrid.Cells(2, 0)});
    for (int r = 1; r <= pointCount; ++r) {
        out += record({dataGrid.Cells(1, r), dataGrid.Cells(2, r)});
    }
    return out;
}

}  // namespace CsvExport
