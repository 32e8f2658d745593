#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calibration/calibration_model.h"
#include "platform/bitmap.h"

// Charts drawn the way plotting programs draw them: a frame with ticks and
// labels, a grid in grey (dotted or solid), a legend, and 1 px antialiased
// curves clipped to the plot, crossing and touching one another. Pixel
// coordinates are the calibration's: pixel (i, j) has its centre at (i, j),
// so QPainter, whose pixel centres lie at half-integers, draws at +0.5.
namespace plotted {

struct Curve {
    std::string name;
    QColor colour;
    std::function<double(double)> y;  // data Y of data X
    double width = 1.0;
};

enum class Grid { None, Dotted, Solid };

struct Chart {
    QSize size{1000, 800};
    // X 0 to 10 across the plot, Y 0 to 100 up it.
    QRect plot{110, 40, 850, 680};
    double fromX = 0.0;
    double toX = 10.0;
    Grid grid = Grid::Dotted;
    QColor gridColour{160, 160, 160};
    bool legend = true;
    // The plot's background, as some plotting programs fill it (a light
    // grey under white grid lines); the paper elsewhere stays white.
    QColor panel = Qt::white;
    std::vector<Curve> curves;

    MapCoefficients coefficients() const {
        const double sx = plot.width() / (toX - fromX);
        const double sy = plot.height() / 100.0;
        return {sx, 0.0, plot.left() - sx * fromX, 0.0, -sy, double(plot.top() + plot.height())};
    }
    QPointF pixelOf(double x, double y) const {
        const MapCoefficients k = coefficients();
        return {k[0] * x + k[1] * y + k[2], k[3] * x + k[4] * y + k[5]};
    }
    // The curve's centre line in pixels, finely sampled.
    std::vector<QPointF> centreLine(const Curve& curve) const {
        std::vector<QPointF> out;
        constexpr int kSegments = 4000;
        for (int i = 0; i <= kSegments; ++i) {
            const double x = fromX + (toX - fromX) * i / kSegments;
            out.push_back(pixelOf(x, curve.y(x)));
        }
        return out;
    }

    QImage draw() const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const double left = plot.left();
        const double right = plot.left() + plot.width();
        const double top = plot.top();
        const double bottom = plot.top() + plot.height();
        painter.fillRect(QRectF(left, top, right - left + 1, bottom - top + 1), panel);
        // The grid on whole pixels, as plotting programs snap it.
        if (grid != Grid::None) {
            QPen pen(gridColour, 1.0, grid == Grid::Dotted ? Qt::DotLine : Qt::SolidLine);
            painter.setPen(pen);
            for (int i = 1; i < 10; ++i) {
                const double x = std::round(pixelOf(fromX + (toX - fromX) * i / 10, 0).x());
                painter.drawLine(QPointF(x + 0.5, top + 0.5), QPointF(x + 0.5, bottom + 0.5));
                const double y = std::round(pixelOf(fromX, 10.0 * i).y());
                painter.drawLine(QPointF(left + 0.5, y + 0.5), QPointF(right + 0.5, y + 0.5));
            }
        }
        // The curves, antialiased and clipped to the plot.
        painter.save();
        painter.setClipRect(QRectF(left, top, right - left + 1, bottom - top + 1));
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Curve& curve : curves) {
            painter.setPen(QPen(curve.colour, curve.width, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            QPainterPath path;
            const std::vector<QPointF> line = centreLine(curve);
            path.moveTo(line.front() + QPointF(0.5, 0.5));
            for (const QPointF& p : line) {
                path.lineTo(p + QPointF(0.5, 0.5));
            }
            painter.drawPath(path);
        }
        painter.restore();
        // The frame over the curves, with ticks and labels outside it.
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawRect(QRectF(left + 0.5, top + 0.5, right - left, bottom - top));
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        for (int i = 0; i <= 10; ++i) {
            const double x = std::round(pixelOf(fromX + (toX - fromX) * i / 10, 0).x());
            painter.drawLine(QPointF(x + 0.5, bottom + 0.5), QPointF(x + 0.5, bottom + 6.5));
            painter.drawText(QRectF(x - 30, bottom + 8, 60, 20), Qt::AlignHCenter,
                             QString::number(fromX + (toX - fromX) * i / 10));
            const double y = std::round(pixelOf(fromX, 10.0 * i).y());
            painter.drawLine(QPointF(left - 5.5, y + 0.5), QPointF(left + 0.5, y + 0.5));
            painter.drawText(QRectF(left - 60, y - 10, 50, 20), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(10 * i));
        }
        if (legend && !curves.empty()) {
            const QRectF box(right - 170, bottom - 20 - 24.0 * double(curves.size()), 155,
                             10 + 24.0 * double(curves.size()));
            painter.setPen(QPen(QColor(204, 204, 204), 1.0));
            painter.setBrush(Qt::white);
            painter.drawRect(box.translated(0.5, 0.5));
            painter.setRenderHint(QPainter::Antialiasing, true);
            for (std::size_t i = 0; i < curves.size(); ++i) {
                const double y = box.top() + 17 + 24.0 * double(i);
                painter.setPen(QPen(curves[i].colour, curves[i].width));
                painter.drawLine(QPointF(box.left() + 10.5, y + 0.5),
                                 QPointF(box.left() + 45.5, y + 0.5));
                painter.setPen(Qt::black);
                painter.drawText(QRectF(box.left() + 55, y - 10, 95, 20), Qt::AlignVCenter,
                                 QString::fromStdString(curves[i].name));
            }
        }
        painter.end();
        return image;
    }
};

inline double distanceToLine(QPointF p, const std::vector<QPointF>& line) {
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i];
        const QPointF ab = line[i + 1] - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t =
            len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = a + t * ab;
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

// The picture as a JPEG of this quality gives it back, chroma subsampled as
// libjpeg does by default.
inline QImage throughJpeg(const QImage& image, int quality) {
    const Bitmap bitmap = Bitmap::fromImage(image);
    return Bitmap::decodeJpeg(bitmap.encodeJpeg(quality), QStringLiteral("chart.jpg")).image();
}

// Colours of a common plotting palette, and a blue that is far from grey.
inline const QColor kBlue{0, 128, 255};
inline const QColor kOrange{255, 127, 14};
inline const QColor kGreen{44, 160, 44};
inline const QColor kRed{214, 39, 40};

inline double blueY(double x) {
    return 50.0 + 30.0 * std::sin(0.8 * x);
}

// Three curves: a wave, a straight line crossing it twice, and a curve that
// touches the wave near X 6 and runs within two pixels of it there.
inline Chart threeCurves(Grid grid, QColor gridColour) {
    Chart chart;
    chart.grid = grid;
    chart.gridColour = gridColour;
    chart.curves = {
        {"wave", kBlue, blueY},
        {"line", kOrange, [](double x) { return 15.0 + 7.0 * x; }},
        {"touching", kGreen, [](double x) { return blueY(x) + 0.8 * (x - 6) * (x - 6); }},
    };
    return chart;
}

// A step steeper than 5 pixels per column in its middle.
inline Chart steepStep() {
    Chart chart;
    chart.curves = {{"step", kBlue,
                     [](double x) { return 10.0 + 80.0 / (1.0 + std::exp(-5.0 * (x - 5.0))); }}};
    return chart;
}

// A parabola that starts at the top of the frame, touches its bottom at X 5
// and ends at the top again.
inline Chart touchingTheFrame() {
    Chart chart;
    chart.grid = Grid::Solid;
    chart.gridColour = QColor(215, 215, 215);
    chart.curves = {{"parabola", kRed, [](double x) { return 4.0 * (x - 5) * (x - 5); }}};
    return chart;
}

}  // namespace plotted
