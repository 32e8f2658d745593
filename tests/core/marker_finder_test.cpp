#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "analysis/curve_extractor.h"
#include "analysis/marker_finder.h"
#include "core/plotted_charts.h"
#include "platform/bitmap.h"

namespace {

enum class Shape { Circle, Square, Triangle, Diamond, Cross };

struct Kind {
    const char* name;
    Shape shape;
    bool filled;
    QColor colour;
    double size;  // across, in pixels
};

// A marker centred on (x, y) in the calibration's pixel coordinates (pixel
// centres on whole numbers), antialiased as plotting programs draw them.
void drawMarker(QPainter& painter, const Kind& kind, QPointF centre) {
    const QPointF c = centre + QPointF(0.5, 0.5);
    const double r = kind.size / 2;
    painter.setPen(QPen(kind.colour, kind.filled ? 1.0 : 1.5));
    painter.setBrush(kind.filled ? QBrush(kind.colour) : QBrush(Qt::NoBrush));
    switch (kind.shape) {
    case Shape::Circle:
        painter.drawEllipse(c, r, r);
        break;
    case Shape::Square:
        painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        break;
    case Shape::Triangle: {
        // Centred on its centroid, as plotting programs place it.
        painter.drawPolygon(QPolygonF({c + QPointF(0, -r * 4 / 3.0), c + QPointF(r, r * 2 / 3.0),
                                       c + QPointF(-r, r * 2 / 3.0)}));
        break;
    }
    case Shape::Diamond:
        painter.drawPolygon(QPolygonF(
            {c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
        break;
    case Shape::Cross:
        painter.setPen(QPen(kind.colour, 1.5));
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    }
}

struct Scatter {
    std::vector<Kind> kinds;
    std::vector<std::vector<QPointF>> centres;  // per kind
    std::vector<QPointF> legend;                // each kind's marker in the legend
    QImage picture;
};

// Markers of several kinds over a chart with a grid, each kind's markers at
// sub-pixel places in cells of their own, none touching another; in the
// plot's lower right a legend gives each kind's marker beside its name.
Scatter scatter(const std::vector<Kind>& kinds, int perKind) {
    plotted::Chart chart;
    chart.legend = false;
    Scatter out;
    out.kinds = kinds;
    out.centres.resize(kinds.size());
    QImage image = chart.draw();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-8.0, 8.0);
    const int columns = 13;
    int cell = 0;
    for (int n = 0; n < perKind; ++n) {
        for (std::size_t k = 0; k < kinds.size(); ++k, ++cell) {
            const int column = cell % columns;
            const int row = (cell - column) / columns;
            const QPointF at(150 + 60.0 * column + jitter(random), 80 + 50.0 * row + jitter(random));
            drawMarker(painter, kinds[k], at);
            out.centres[k].push_back(at);
        }
    }
    const QRectF box(720, 500, 220, 12 + 24.0 * double(kinds.size()));
    painter.setPen(QPen(QColor(204, 204, 204), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(box.translated(0.5, 0.5));
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const QPointF at(box.left() + 18.3, box.top() + 18.4 + 24.0 * double(k));
        drawMarker(painter, kinds[k], at);
        out.legend.push_back(at);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(at.x() + 16, at.y() - 10, 180, 20), Qt::AlignVCenter,
                         QString::fromLatin1(kinds[k].name));
    }
    painter.end();
    out.picture = Bitmap::fromImage(image).image();
    return out;
}

const std::vector<Kind> kKinds = {
    {"filled blue circles", Shape::Circle, true, plotted::kBlue, 8},
    {"filled blue triangles", Shape::Triangle, true, plotted::kBlue, 10},
    {"open blue circles", Shape::Circle, false, plotted::kBlue, 10},
    {"filled orange squares", Shape::Square, true, plotted::kOrange, 7},
    {"open orange diamonds", Shape::Diamond, false, plotted::kOrange, 12},
    {"green crosses", Shape::Cross, false, plotted::kGreen, 9},
    {"open green squares", Shape::Square, false, plotted::kGreen, 6},
    {"filled red diamonds", Shape::Diamond, true, plotted::kRed, 11},
};

// A click on one marker finds every marker of its shape and colour, each
// once, none of another kind (a circle and a triangle of one colour and
// size, an open and a filled circle) and not the legend's, each at its
// centre to a fraction of a pixel; also, nearly all of them, through a JPEG
// of quality 85. A click on the legend's marker finds the same.
TEST(MarkerFinderTest, FindsEveryMarkerOfTheClickedKindAtItsCentre) {
    const Scatter drawn = scatter(kKinds, 12);
    for (const int quality : {0, 85}) {
        const QImage picture =
            quality == 0 ? drawn.picture : plotted::throughJpeg(drawn.picture, quality);
        for (std::size_t c = 0; c < 2 * drawn.kinds.size(); ++c) {
            const std::size_t k = c % drawn.kinds.size();
            const bool onLegend = c >= drawn.kinds.size();
            SCOPED_TRACE(std::string(drawn.kinds[k].name) + (quality ? ", JPEG 85" : "") +
                         (onLegend ? ", clicked in the legend" : ""));
            const std::vector<QPointF>& truth = drawn.centres[k];
            const QPointF first = onLegend ? drawn.legend[k] : truth.front();
            const CurvePick pick =
                pickCurve(picture, int(std::lround(first.x())), int(std::lround(first.y())));
            const MarkerSearch found = findMarkers(picture, pick, picture.rect());
            ASSERT_TRUE(found.refused.isEmpty()) << found.refused.toStdString();
            std::vector<double> errors;
            std::vector<int> hits(truth.size(), 0);
            int strays = 0;
            for (const QPointF& c : found.centres) {
                std::size_t nearest = 0;
                double best = 1e300;
                for (std::size_t t = 0; t < truth.size(); ++t) {
                    const double d = std::hypot(c.x() - truth[t].x(), c.y() - truth[t].y());
                    if (d < best) {
                        best = d;
                        nearest = t;
                    }
                }
                if (best <= 2.0) {
                    ++hits[nearest];
                    errors.push_back(best);
                } else {
                    ++strays;
                }
            }
            EXPECT_EQ(strays, 0);
            int once = 0;
            for (std::size_t t = 0; t < truth.size(); ++t) {
                EXPECT_LE(hits[t], 1) << "marker at " << truth[t].x() << "," << truth[t].y();
                once += int(hits[t] == 1);
            }
            // Through the JPEG a thin cross may blur past its likeness to
            // the one clicked.
            EXPECT_GE(once, quality == 0 ? int(truth.size()) : int(truth.size()) * 4 / 5);
            ASSERT_FALSE(errors.empty());
            std::sort(errors.begin(), errors.end());
            const double median = errors[errors.size() / 2];
            std::cout << "[ markers ] " << drawn.kinds[k].name << (quality ? ", JPEG 85" : "")
                      << ": " << found.centres.size() << " found, median " << median
                      << " px, largest " << errors.back() << " px\n";
            if (quality == 0) {
                EXPECT_LE(median, 0.15);
                EXPECT_LE(errors.back(), 0.5);
            } else {
                EXPECT_LE(median, 0.25);
            }
        }
    }
}

// Markers that overlap are parted by their number and where their pixels
// lie, and counted apart; a click on a curve or on the paper finds no
// markers and says why.
TEST(MarkerFinderTest, PartsOverlappingMarkersAndRefusesWhatIsNoMarker) {
    const Kind circle{"filled circles", Shape::Circle, true, plotted::kBlue, 10};
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<QPointF> alone = {{50.3, 50.6}, {300.2, 220.9}};
    const std::vector<QPointF> pair = {{150.4, 100.2}, {157.6, 103.1}};
    for (const QPointF& c : alone) {
        drawMarker(painter, circle, c);
    }
    for (const QPointF& c : pair) {
        drawMarker(painter, circle, c);
    }
    painter.setPen(QPen(plotted::kBlue, 1.0));
    painter.drawLine(QPointF(20.5, 290.5), QPointF(250.5, 250.5));
    painter.end();
    const QImage picture = Bitmap::fromImage(image).image();

    const CurvePick pick = pickCurve(picture, 50, 51);
    const MarkerSearch found = findMarkers(picture, pick, picture.rect());
    ASSERT_TRUE(found.refused.isEmpty());
    ASSERT_EQ(found.centres.size(), 4U);
    EXPECT_EQ(found.overlapping, 2);
    for (const QPointF& truth : pair) {
        double best = 1e300;
        for (const QPointF& c : found.centres) {
            best = std::min(best, std::hypot(c.x() - truth.x(), c.y() - truth.y()));
        }
        EXPECT_LE(best, 1.0) << truth.x() << "," << truth.y();
    }

    const MarkerSearch onLine = findMarkers(picture, pickCurve(picture, 135, 271), picture.rect());
    EXPECT_TRUE(onLine.centres.empty());
    EXPECT_FALSE(onLine.refused.isEmpty());
    const MarkerSearch onPaper = findMarkers(picture, pickCurve(picture, 100, 200), picture.rect());
    EXPECT_TRUE(onPaper.centres.empty());
    EXPECT_FALSE(onPaper.refused.isEmpty());
}

// Open markers drawn with a 1 px pen: a stroke that lies on a row of pixels
// covers that row, one that lies half a pixel further spreads over two rows,
// so a marker's count of pixels nearly doubles with where it lies. Picked
// where its strokes are whole pixels, every marker is found once, none taken
// for two that overlap. Picked where all its strokes spread (no pixel of the
// full colour), those found are still each found once, at its centre.
TEST(MarkerFinderTest, ThinOpenMarkersAreOneMarkerWhereverTheyLieBetweenPixels) {
    for (const Shape shape : {Shape::Square, Shape::Diamond}) {
        const Kind kind{"open markers", shape, false, plotted::kGreen, 7};
        QImage image(500, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kind.colour, 1.0));
        painter.setBrush(Qt::NoBrush);
        std::vector<QPointF> centres;
        for (int i = 0; i < 10; ++i) {
            // Half a pixel off across, down, both or neither.
            const QPointF at(40.0 + 42.0 * i + 0.5 * (i % 2),
                             60.0 + 0.5 * ((i / 2) % 2) + 60.0 * (i % 3));
            centres.push_back(at);
            const QPointF c = at + QPointF(0.5, 0.5);
            const double r = kind.size / 2;
            if (shape == Shape::Square) {
                painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            } else {
                painter.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0),
                                               c + QPointF(0, r), c + QPointF(-r, 0)}));
            }
        }
        painter.end();
        const QImage picture = Bitmap::fromImage(image).image();
        // Marker 3 lies half a pixel off both ways: its 1 px strokes fall on
        // whole pixels. Marker 0's all fall between two.
        for (const std::size_t picked : {std::size_t(3), std::size_t(0)}) {
            SCOPED_TRACE(std::string(shape == Shape::Square ? "squares" : "diamonds") +
                         ", picked " + std::to_string(picked));
            const QPointF click = centres[picked] + QPointF(kind.size / 2, 0);
            const MarkerSearch found = findMarkers(
                picture,
                pickCurve(picture, int(std::lround(click.x())), int(std::lround(click.y()))),
                picture.rect());
            ASSERT_TRUE(found.refused.isEmpty()) << found.refused.toStdString();
            EXPECT_EQ(found.overlapping, 0);
            std::vector<int> hits(centres.size(), 0);
            for (const QPointF& c : found.centres) {
                std::size_t nearest = 0;
                for (std::size_t k = 1; k < centres.size(); ++k) {
                    if (std::hypot(c.x() - centres[k].x(), c.y() - centres[k].y()) <
                        std::hypot(c.x() - centres[nearest].x(), c.y() - centres[nearest].y())) {
                        nearest = k;
                    }
                }
                EXPECT_LE(std::hypot(c.x() - centres[nearest].x(), c.y() - centres[nearest].y()),
                          0.25);
                ++hits[nearest];
            }
            for (std::size_t k = 0; k < centres.size(); ++k) {
                EXPECT_LE(hits[k], 1) << "marker " << k;
                if (picked == 3) {
                    EXPECT_EQ(hits[k], 1) << "marker " << k;
                }
            }
        }
    }
}

}  // namespace
