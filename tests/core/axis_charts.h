/*
 * Renders test charts from a plain description and maps data values to exact pixel places, so that
 * a picture can be checked against the geometry it was drawn from. A Chart holds two Axis
 * descriptions; draw() lays down grid, axis lines, ticks and labels in that order, placing values
 * through px() and py(). labelText() gives a value its written form, and steps(), decades() and
 * betweenDecades() build the tick lists. Axis lines are rounded to whole pixels while ticks keep
 * their fractional places.
 */
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <cmath>
#include <functional>
#include <vector>

// Charts with axes to be read: two axes (or a frame), tick marks at the
// labelled values and shorter ones between, labels written as plotting
// programs write them, in a chosen font and size, with or without a grid.
// Pixel coordinates are the calibration's (pixel (i, j) has its centre at
// (i, j)); QPainter's centres lie at half-integers, so it draws at +0.5.
namespace axischart {

// Superscript puts the exponent into the string as Unicode superscript characters; PowerRaised
// draws it as a separate, smaller text. These two and ENotation write just a power of ten, so they
// suit positive whole decades.
enum class Style { Plain, Decimal2, Thousands, ENotation, Superscript, PowerRaised };

// Charts are also described with positional braces, so the field order matters: {1, 1000, true,
// ...} is from, to, log. On a log axis both ends and the ticks must be above zero, as their log10
// is taken.
struct Axis {
    double from = 0.0;  // data values at the plot's two ends
    double to = 10.0;
    bool log = false;
    std::vector<double> labelled;  // ticks with labels
    std::vector<double> minor;     // shorter ticks without
    Style style = Style::Plain;
    bool unicodeMinus = false;
};

inline QString labelText(double v, const Axis& axis) {
    QString text;
    switch (axis.style) {
    case Style::Plain:
        text = QString::number(v, 'g', 10);
        break;
    case Style::Decimal2:
        text = QString::number(v, 'f', 2);
        break;
    case Style::Thousands: {
        text = QString::number(std::llround(v));
        const bool negative = text.startsWith(QLatin1Char('-'));
        // Commas go in from the right: "5000" gets one at index 1 and becomes "5,000". The limit
        // of 1 for negative numbers keeps "-500" from becoming "-,500".
        for (qsizetype i = text.size() - 3; i > (negative ? 1 : 0); i -= 3) {
            text.insert(i, QLatin1Char(','));
        }
        break;
    }
    case Style::ENotation:
        // The mantissa is dropped: 0.1 gives "1e-1", while 20 would give "1e1".
        text = QStringLiteral("1e%1").arg(std::lround(std::log10(v)));
        break;
    case Style::Superscript: {
        static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
        const long e = std::lround(std::log10(v));
        QString exponent = QString::number(std::labs(e));
        for (QChar& c : exponent) {
            c = digits[c.digitValue()];
        }
        // The superscript minus is a character of its own, which the hyphen replacement below
        // leaves alone.
        text = QStringLiteral("10") + (e < 0 ? QStringLiteral("⁻") : QString()) + exponent;
        break;
    }
    case Style::PowerRaised:
        text = QStringLiteral("10");  // the exponent is drawn apart
        break;
    }
    if (axis.unicodeMinus) {
        text.replace(QLatin1Char('-'), QChar(0x2212));
    }
    return text;
}

struct Chart {
    QSize size{800, 600};
    // The plot's corners in pixel coordinates; fractional places put the
    // ticks between pixels.
    double left = 80.0;
    double right = 760.0;
    double top = 30.0;
    double bottom = 530.0;
    Axis x;
    Axis y;
    QString family = QStringLiteral("DejaVu Sans");
    int pixelSize = 12;
    bool grid = false;
    bool frame = false;    // a box all round rather than two axes
    bool inside = false;   // ticks inside the plot rather than outside
    bool antialiased = true;
    bool labels = true;
    bool yLabels = true;
    // The axis lines run on past the corner by this much, as crossed axes.
    double overhang = 0.0;

    static double axisValue(double v, bool log) { return log ? std::log10(v) : v; }
    // Linear in axis space: on the default axis 2 lies at 80 + 0.2 x 680 = 216; on a log axis from
    // 1 to 1000, 10 lies a third of the way along. `from` and `to` must differ.
    double px(double v) const {
        const double t = (axisValue(v, x.log) - axisValue(x.from, x.log)) /
                         (axisValue(x.to, x.log) - axisValue(x.from, x.log));
        return left + t * (right - left);
    }
    // Pixel rows count downwards, so `from` sits at the bottom: on the default axis 5 lies at 530
    // - 0.5 x 500 = 280.
    double py(double v) const {
        const double t = (axisValue(v, y.log) - axisValue(y.from, y.log)) /
                         (axisValue(y.to, y.log) - axisValue(y.from, y.log));
        return bottom - t * (bottom - top);
    }

    QImage draw() const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const double xAxis = std::round(bottom);
        const double yAxis = std::round(left);
        // Drawn first, so that the black axes and ticks end up on top of the grey lines.
        if (grid) {
            painter.setPen(QPen(QColor(200, 200, 200), 1.0));
            for (const double v : x.labelled) {
                painter.drawLine(QPointF(px(v) + 0.5, top + 0.5), QPointF(px(v) + 0.5, xAxis + 0.5));
            }
            for (const double v : y.labelled) {
                painter.drawLine(QPointF(yAxis + 0.5, py(v) + 0.5), QPointF(right + 0.5, py(v) + 0.5));
            }
        }
        painter.setPen(QPen(Qt::black, 1.0));
        // Keeps the axis lines one solid pixel wide; the setting is restored before the ticks,
        // whose fractional places need the smoothing.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawLine(QPointF(yAxis - overhang + 0.5, xAxis + 0.5),
                         QPointF(std::round(right) + 0.5, xAxis + 0.5));
        painter.drawLine(QPointF(yAxis + 0.5, xAxis + overhang + 0.5),
                         QPointF(yAxis + 0.5, std::round(top) + 0.5));
        // The axis lines already form the left and bottom sides, so the box lacks just these two.
        if (frame) {
            painter.drawLine(QPointF(yAxis + 0.5, std::round(top) + 0.5),
                             QPointF(std::round(right) + 0.5, std::round(top) + 0.5));
            painter.drawLine(QPointF(std::round(right) + 0.5, xAxis + 0.5),
                             QPointF(std::round(right) + 0.5, std::round(top) + 0.5));
        }
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        const double out = inside ? -1.0 : 1.0;
        const auto xTick = [&](double v, double length) {
            const double p = px(v) + 0.5;
            // The axis row covers painter coordinates xAxis to xAxis + 1. A tick starts at the
            // edge facing its direction, so it touches the line and its length counts from there.
            const double from = inside ? xAxis : xAxis + 1.0;
            painter.drawLine(QPointF(p, from), QPointF(p, from + out * length));
        };
        const auto yTick = [&](double v, double length) {
            const double p = py(v) + 0.5;
            // Mirrors xTick: outward is to the left here, hence the subtracted length and the
            // swapped edges.
            const double from = inside ? yAxis + 1.0 : yAxis;
            painter.drawLine(QPointF(from, p), QPointF(from - out * length, p));
        };
        for (const double v : x.labelled) {
            xTick(v, 6);
        }
        for (const double v : x.minor) {
            xTick(v, 3);
        }
        for (const double v : y.labelled) {
            yTick(v, 6);
        }
        for (const double v : y.minor) {
            yTick(v, 3);
        }
        if (!labels) {
            return image;
        }
        QFont font(family);
        font.setPixelSize(pixelSize);
        QFont small(family);
        small.setPixelSize(pixelSize * 7 / 10);
        painter.setFont(font);
        // Outside, the gap must clear the 6-pixel ticks; with ticks inside, the labels can move
        // closer.
        const double gap = inside ? 4.0 : 10.0;
        const double h = pixelSize * 1.6;
        for (const double v : x.labelled) {
            const QString text = labelText(v, x);
            const QRectF box(px(v) + 0.5 - 60, xAxis + gap, 120, h);
            if (x.style == Style::PowerRaised) {
                drawRaised(painter, font, small, text, std::lround(std::log10(v)), box,
                           Qt::AlignHCenter);
            } else {
                painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
            }
        }
        // Switching off yLabels removes the text alone; the ticks of the Y axis are already drawn.
        for (const double v : yLabels ? y.labelled : std::vector<double>{}) {
            const QString text = labelText(v, y);
            const QRectF box(yAxis - gap - 120, py(v) + 0.5 - h / 2, 120, h);
            if (y.style == Style::PowerRaised) {
                drawRaised(painter, font, small, text, std::lround(std::log10(v)), box,
                           Qt::AlignRight);
            } else {
                painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
            }
        }
        return image;
    }

private:
    // "10" and a smaller exponent raised after it, the whole centred or
    // set right in `box`.
    static void drawRaised(QPainter& painter, const QFont& font, const QFont& small,
                           const QString& base, long exponent, const QRectF& box,
                           Qt::Alignment align) {
        // The exponent gets a true minus sign whatever the axis's unicodeMinus says.
        const QString e = QString::number(exponent).replace(QLatin1Char('-'), QChar(0x2212));
        const QFontMetricsF big(font);
        const QFontMetricsF little(small);
        const double width = big.horizontalAdvance(base) + little.horizontalAdvance(e);
        const double x0 = align == Qt::AlignRight ? box.right() - width
                                                  : box.center().x() - width / 2;
        // drawText at a point takes the text's baseline, so the vertical centring is worked out
        // here from the ascent.
        const double baseline = box.center().y() + big.ascent() / 2 - 1;
        painter.setFont(font);
        painter.drawText(QPointF(x0, baseline), base);
        painter.setFont(small);
        painter.drawText(QPointF(x0 + big.horizontalAdvance(base), baseline - big.ascent() * 0.55), e);
        // Later labels are drawn with the painter's current font, so the full size must be put
        // back.
        painter.setFont(font);
    }
};

// Values from `from` to `to` inclusive. Multiplying by i avoids adding up rounding errors, and the
// small tolerance keeps the last value when it lands just above `to`. `step` must be positive, as
// the loop ends by climbing past `to`.
inline std::vector<double> steps(double from, double to, double step) {
    std::vector<double> out;
    for (int i = 0; from + i * step <= to + step * 1e-9; ++i) {
        const double v = from + i * step;
        // Snaps rounding residue to zero: -0.3 + 3 x 0.1 leaves about 5.55e-17, which a Plain
        // label would spell out.
        out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    }
    return out;
}

// Both ends are included: (0, 3) gives 1, 10, 100 and 1000.
inline std::vector<double> decades(int from, int to) {
    std::vector<double> out;
    for (int e = from; e <= to; ++e) {
        out.push_back(std::pow(10.0, e));
    }
    return out;
}

// Multiples 2 to 9 of each decade below `to`: (0, 3) gives 24 values, from 2 to 900. The decades
// themselves are left out, as they carry the labelled ticks.
inline std::vector<double> betweenDecades(int from, int to) {
    std::vector<double> out;
    for (int e = from; e < to; ++e) {
        for (int m = 2; m <= 9; ++m) {
            out.push_back(m * std::pow(10.0, e));
        }
    }
    return out;
}

}  // namespace axischart
