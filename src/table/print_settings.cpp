/*
 * Turns two stored print settings into what the printer draws: a font measured in screen pixels
 * into a QFont for the target device, and a date pattern into text. Both functions work from their
 * arguments alone, apart from the default locale, which supplies the day and month names.
 */
#include "table/print_settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QFont PrintFont::toFont(double deviceUnitsPerPixel) const {
    QFont font(family);
    // NaN survives std::clamp, so it is caught by the finiteness test.
    const double size = std::clamp(double(pixelHeight) * deviceUnitsPerPixel, 1.0, 1e6);
    // At 6.25 device units per pixel, 11 pixels give 68.75, rounded to 69.
    font.setPixelSize(std::isfinite(size) ? int(std::lround(size)) : 1);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QString formatPrintDate(const QDate& date, const QString& format) {
    const QLocale locale;
    QString out;
    qsizetype i = 0;
    // Works run by run, ignoring case: "dd/mm/yyyy" on 5 March 2024 splits into five runs and
    // gives "05/03/2024".
    while (i < format.size()) {
        const QChar c = format[i].toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c) {
            ++run;
        }
        if (c == u'd') {
            out += run >= 4   ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat)
                   : run == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                   : run == 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.day());
        } else if (c == u'm') {
            out += run >= 4   ? locale.monthName(date.month(), QLocale::LongFormat)
                   : run == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                   : run == 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.month());
        } else if (c == u'y') {
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                            : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        } else {
            // Copied from the pattern, not from the lowered c, so literals keep their case.
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}
