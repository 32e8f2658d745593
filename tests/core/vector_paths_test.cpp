// The paths of a vector page, kept when a PDF or an SVG opens, and the
// snapping of a click to them.
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <functional>

#include "core/work_document_fixture.h"
#include "document/image_commands.h"
#include "analysis/axis_detector.h"
#include "document/work_session.h"
#include "platform/number_text.h"
#include "workspace/page_picture.h"
#include "workspace/picture_kind.h"
#include "workspace/vector_paths.h"

namespace {

// The polyline the charts draw, in page points (1/72 inch).
const std::vector<QPointF> kLine{{72.0, 200.25}, {100.5, 150.0}, {163.125, 171.75}, {250.0, 90.5}};

void drawChart(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 200), 1.5));
    painter.drawPolyline(kLine.data(), int(kLine.size()));
}

// A one-page PDF of `size` points, or an SVG of `size` units at 72 per
// inch, with `draw` painted on it.
void writePdfPage(const QString& path, QSizeF size, const std::function<void(QPainter&)>& draw) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    draw(painter);
}

void writeSvgPage(const QString& path, QSize size, const std::function<void(QPainter&)>& draw) {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(72);
    QPainter painter(&generator);
    draw(painter);
}

class VectorPathsTest : public WorkDocumentTest {
protected:
    QString writePdf() {
        QString path = folder.file(QStringLiteral("chart.pdf"));
        writePdfPage(path, QSizeF(300, 260), drawChart);
        return path;
    }
    QString writeSvg() {
        QString path = folder.file(QStringLiteral("chart.svg"));
        writeSvgPage(path, QSize(300, 260), drawChart);
        return path;
    }
    // The path of the recorded content that runs through the most of the
    // line's vertices, and how far its vertices lie from them at `dpi`.
    static double largestOffset(const VectorContent& content, double scale) {
        double best = 1e300;
        for (const VectorPath& p : content.paths) {
            if (p.points.size() != kLine.size()) {
                continue;
            }
            double worst = 0.0;
            for (std::size_t i = 0; i < kLine.size(); ++i) {
                const QPointF want = kLine[i] * scale - QPointF(0.5, 0.5);
                worst = std::max(worst, QLineF(p.points[i], want).length());
            }
            best = std::min(best, worst);
        }
        return best;
    }

    ScopedWorkingFolder folder;
    ImageCommands images{document, session};
};

// Opened at 150 pixels per inch, the page's polyline is kept in picture
// coordinates exactly (where the page's pixels have it), with its colour and width; a click near a vertex
// takes the vertex, one near a segment the nearest point on it, one far
// from both stays.
TEST_F(VectorPathsTest, APdfOrSvgPageKeepsItsPathsExactlyAndClicksSnapToThem) {
    for (const bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "PDF" : "SVG");
        const QString path = pdf ? writePdf() : writeSvg();
        dialogs->fillForm({QStringLiteral("150")});
        images.FileOpen1Accept(path);
        ASSERT_FALSE(document.picture.Empty());
        // The page's points to the picture's pixels, as the page was drawn.
        const double scale = document.picture.Width() / 300.0;
        EXPECT_LE(largestOffset(document.vectors, scale), 1e-6);
        const auto line = std::find_if(document.vectors.paths.begin(), document.vectors.paths.end(),
                                       [](const VectorPath& p) { return p.points.size() == kLine.size(); });
        ASSERT_NE(line, document.vectors.paths.end());
        EXPECT_LE(std::abs(line->colour.blue() - 200) + line->colour.red() + line->colour.green(), 1);
        EXPECT_NEAR(line->width, 1.5 * scale, 1e-6);

        const QPointF vertex = kLine[2] * scale - QPointF(0.5, 0.5);
        EXPECT_EQ(document.snapped(vertex + QPointF(2.0, -1.5), 5.0), vertex);
        const QPointF a = kLine[0] * scale - QPointF(0.5, 0.5);
        const QPointF b = kLine[1] * scale - QPointF(0.5, 0.5);
        const QPointF middle = (a + b) / 2.0;
        const QPointF normal = QPointF(-(b - a).y(), (b - a).x()) / QLineF(a, b).length();
        const QPointF snapped = document.snapped(middle + 3.0 * normal, 5.0);
        EXPECT_NEAR(QLineF(snapped, middle).length(), 0.0, 1e-9);
        EXPECT_EQ(document.snapped(QPointF(5.0, 5.0), 5.0), QPointF(5.0, 5.0));
        document.snapToPaths = false;
        EXPECT_EQ(document.snapped(vertex + QPointF(2.0, -1.5), 5.0), vertex + QPointF(2.0, -1.5));
        document.snapToPaths = true;
    }
    // A picture of pixels has none.
    images.showOpenedPicture(Bitmap::fromImage(chart()), QStringLiteral("plain.bmp"));
    EXPECT_TRUE(document.vectors.empty());
}

// The index finds what a look at every segment finds, for paths of every
// length (a dot, short hops, lines across the page) and clicks anywhere.
TEST(VectorContent, SnapsAsALookAtEverySegmentDoes) {
    VectorContent content;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return double(seed >> 8) / double(1U << 24);
    };
    for (int p = 0; p < 60; ++p) {
        VectorPath path;
        const int n = 1 + p % 7;
        const double stride = p % 3 == 0 ? 400.0 : 6.0;
        QPointF at(next() * 500.0, next() * 400.0);
        for (int i = 0; i < n; ++i) {
            path.points.push_back(at);
            at += QPointF((next() - 0.5) * stride, (next() - 0.5) * stride);
        }
        content.paths.push_back(std::move(path));
    }
    const auto brute = [&](QPointF q, double reach) -> std::optional<QPointF> {
        std::optional<QPointF> vertex;
        std::optional<QPointF> segment;
        double bv = reach * reach;
        double bs = reach * reach;
        for (const VectorPath& path : content.paths) {
            for (std::size_t i = 0; i < path.points.size(); ++i) {
                const QPointF d = path.points[i] - q;
                if (QPointF::dotProduct(d, d) <= bv) {
                    bv = QPointF::dotProduct(d, d);
                    vertex = path.points[i];
                }
                if (i + 1 < path.points.size()) {
                    const QPointF a = path.points[i];
                    const QPointF ab = path.points[i + 1] - a;
                    const double l2 = QPointF::dotProduct(ab, ab);
                    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(q - a, ab) / l2, 0.0, 1.0) : 0.0;
                    const QPointF e = a + t * ab - q;
                    if (QPointF::dotProduct(e, e) <= bs) {
                        bs = QPointF::dotProduct(e, e);
                        segment = a + t * ab;
                    }
                }
            }
        }
        return vertex ? vertex : segment;
    };
    for (int k = 0; k < 3000; ++k) {
        const QPointF q(next() * 520.0 - 10.0, next() * 420.0 - 10.0);
        const double reach = k % 2 == 0 ? 5.0 : 40.0;
        const std::optional<QPointF> got = content.snap(q, reach);
        const std::optional<QPointF> want = brute(q, reach);
        ASSERT_EQ(got.has_value(), want.has_value()) << q.x() << "," << q.y();
        if (got) {
            EXPECT_NEAR(QLineF(*got, q).length(), QLineF(*want, q).length(), 1e-9);
        }
    }
}

// A page whose points reach far off along one direction, or are no numbers
// at all, still gets a small index, and snapping near its points works.
TEST(VectorContent, PointsFarOffOrNotNumbersKeepTheIndexSmall) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VectorContent content;
    content.paths.push_back({{QPointF(0, 0), QPointF(9.07e14, 1.0)}, Qt::black, 1.0});
    content.paths.push_back({{QPointF(10, 10), QPointF(nan, 3), QPointF(inf, -inf)}, Qt::black, 1.0});
    content.paths.push_back({{QPointF(100, 0.5), QPointF(120, 0.5)}, Qt::black, 1.0});
    const std::optional<QPointF> vertex = content.snap(QPointF(11, 9), 5.0);
    ASSERT_TRUE(vertex.has_value());
    EXPECT_EQ(*vertex, QPointF(10, 10));
    const std::optional<QPointF> onSegment = content.snap(QPointF(110, 2.0), 5.0);
    ASSERT_TRUE(onSegment.has_value());
    EXPECT_NEAR(onSegment->y(), 0.5, 0.01);
    EXPECT_FALSE(content.snap(QPointF(-1e300, nan), 5.0).has_value());
    EXPECT_LT(content.memoryBytes(), std::size_t(1) << 20);
}

// Extract Curve on a curve the page drew as a path reads the path: each
// sample lies on the polyline exactly, at the X asked for, and the report
// says so; the same chart as pixels is searched as ever.
TEST(VectorExtraction, ReadsTheCurveFromItsPath) {
    ScopedDialogs dialogs;
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("chart.svg"));
    writeSvgPage(path, QSize(300, 260), drawChart);
    WorkSession work;
    dialogs->fillForm({QStringLiteral("150")});
    work.images.FileOpen1Accept(path);
    ASSERT_FALSE(work.document.vectors.empty());
    // Data X and Y are the page's own points: three corners calibrate it.
    const double scale = work.document.picture.Width() / 300.0;
    const auto pixel = [&](QPointF page) { return page * scale - QPointF(0.5, 0.5); };
    std::array<CalibrationSession::ReferencePoint, 3> corners{};
    const QPointF pages[] = {{0, 0}, {300, 0}, {0, 260}};
    for (std::size_t i = 0; i < 3; ++i) {
        const QPointF p = pixel(pages[i]);
        corners[i] = {p.x(), p.y(), pages[i].x(), pages[i].y()};
    }
    work.calibration.proposePoints(corners, PlotType::Linear);
    work.calibration.solveTable();
    const QPointF on = pixel((kLine[1] + kLine[2]) / 2.0);
    ASSERT_EQ(work.extraction.pickAt(int(std::lround(on.x())), int(std::lround(on.y()))),
              ExtractCommands::Pick::Picked);
    ExtractRequest request;
    request.fromX = QStringLiteral("72");
    request.toX = QStringLiteral("250");
    request.points = QStringLiteral("11");
    request.tolerance = work.extraction.defaultTolerance();
    const std::optional<QString> report = work.extraction.extract(request);
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, QStringLiteral("11 points extracted, 0 skipped from the vector path"));
    const std::vector<PointEntry>& points = work.document.curves.points(0);
    ASSERT_EQ(points.size(), 11U);
    for (std::size_t n = 0; n < points.size(); ++n) {
        const double x = 72.0 + 178.0 * double(n) / 10.0;
        // The polyline's Y at X, between its vertices.
        std::size_t i = 0;
        while (i + 2 < kLine.size() && kLine[i + 1].x() < x) {
            ++i;
        }
        const double t = (x - kLine[i].x()) / (kLine[i + 1].x() - kLine[i].x());
        const QPointF want = pixel(kLine[i] + t * (kLine[i + 1] - kLine[i]));
        EXPECT_NEAR(points[n].exact.x(), want.x(), 1e-9 * 300 * scale) << n;
        EXPECT_NEAR(points[n].exact.y(), want.y(), 1e-9 * 300 * scale) << n;
    }
    // Both CSV exports keep every digit of the path's values; the table
    // shows six.
    const QString table = folder.file(QStringLiteral("table.csv"));
    const QString all = folder.file(QStringLiteral("all.csv"));
    work.exports.FileSaveAsCsvAccept(table);
    work.exports.FileSaveAsCsvAllAccept(all);
    for (const QString& file : {table, all}) {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 12);
        for (std::size_t n = 0; n < points.size(); ++n) {
            const QList<QByteArray> fields = lines[qsizetype(n) + 1].trimmed().split(',');
            const double x = fields[fields.size() - 2].toDouble();
            const double y = fields.back().toDouble();
            const double wantX = 72.0 + 178.0 * double(n) / 10.0;
            std::size_t i = 0;
            while (i + 2 < kLine.size() && kLine[i + 1].x() < wantX) {
                ++i;
            }
            const double t = (wantX - kLine[i].x()) / (kLine[i + 1].x() - kLine[i].x());
            const double wantY = kLine[i].y() + t * (kLine[i + 1].y() - kLine[i].y());
            EXPECT_NEAR(x, wantX, 1e-9 * 300) << file.toStdString() << " " << n;
            EXPECT_NEAR(y, wantY, 1e-9 * 260) << file.toStdString() << " " << n;
            EXPECT_EQ(formatGeneral(y, 6), points[n].y);
        }
    }
    // A value typed over in the table is exported as typed.
    work.document.dataTable.SetCells(2, 1, QStringLiteral("5"));
    work.exports.FileSaveAsCsvAccept(table);
    QFile typed(table);
    ASSERT_TRUE(typed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(typed.readAll().split('\n').at(1).trimmed().endsWith(",5"));

    // The path's own vertices between From X and To X, in the order from
    // From X: the two inner ones with the range cut short, and all four
    // backwards with it reversed.
    request.vertices = true;
    const struct {
        const char* from;
        const char* to;
        std::vector<std::size_t> vertices;
    } ranges[] = {{"80", "200", {1, 2}}, {"250", "72", {3, 2, 1, 0}}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.from);
        work.document.series.assign({});
        request.fromX = QString::fromLatin1(range.from);
        request.toX = QString::fromLatin1(range.to);
        const std::optional<QString> got = work.extraction.extract(request);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, QStringLiteral("%1 points extracted, 0 skipped from the vector path")
                            .arg(range.vertices.size()));
        const std::vector<PointEntry>& taken = work.document.curves.points(0);
        ASSERT_EQ(taken.size(), range.vertices.size());
        for (std::size_t n = 0; n < taken.size(); ++n) {
            const QPointF want = kLine[range.vertices[n]];
            EXPECT_NEAR(taken[n].valueX, want.x(), 1e-9 * 300) << n;
            EXPECT_NEAR(taken[n].valueY, want.y(), 1e-9 * 260) << n;
        }
    }
    EXPECT_TRUE(work.extraction.pickedAPath());

    // Without its paths the same page is read from its pixels, as any
    // picture, to the accuracy of a picture: a median within a quarter of
    // a pixel, none more than one off.
    work.document.vectors = VectorContent{};
    work.document.series.assign({});
    ASSERT_EQ(work.extraction.pickAt(int(std::lround(on.x())), int(std::lround(on.y()))),
              ExtractCommands::Pick::Picked);
    EXPECT_FALSE(work.extraction.pickedAPath());
    request.vertices = false;
    request.fromX = QStringLiteral("75");
    request.toX = QStringLiteral("245");
    request.points = QStringLiteral("35");
    ASSERT_EQ(work.extraction.extract(request), QStringLiteral("35 points extracted, 0 skipped"));
    std::vector<double> errors;
    for (const PointEntry& p : work.document.curves.points(0)) {
        const double x = (p.exact.x() + 0.5) / scale;
        std::size_t i = 0;
        while (i + 2 < kLine.size() && kLine[i + 1].x() < x) {
            ++i;
        }
        const double t = (x - kLine[i].x()) / (kLine[i + 1].x() - kLine[i].x());
        errors.push_back(std::abs(pixel(kLine[i] + t * (kLine[i + 1] - kLine[i])).y() - p.exact.y()));
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[errors.size() / 2], 0.25);
    EXPECT_LE(errors.back(), 1.0);
}

// Detect Axes on a PDF or an SVG reads the labels from the page's words
// (a PDF's text layer, an SVG's text elements), and puts the points on the
// page's own tick strokes: labels far too small for the text recogniser
// (5 pixels high) still calibrate it, exactly; and so do labels of the
// usual size on a page drawn at 300 ppi, whose glyphs stand several pixels
// apart, and at 1200 ppi, where the axes are ten pixels thick and the ticks
// fifty long.
TEST(VectorText, DetectAxesReadsAPagesLabelsFromItsWords) {
    struct Labels {
        double points;
        const char* resolution;
    };
    for (const Labels labels : {Labels{3.0, "150"}, Labels{10.0, "300"}, Labels{10.0, "1200"}}) {
        const double labelPoints = labels.points;
        const char* const resolution = labels.resolution;
        SCOPED_TRACE(labelPoints);
        // X 0 to 10 from 40 to 280 points, Y 0 to 100 from 170 up to 20.
        const auto px = [](double x) { return 40.0 + 24.0 * x; };
        const auto py = [](double y) { return 170.0 - 1.5 * y; };
        const auto draw = [&](QPainter& painter) {
            painter.setPen(QPen(Qt::black, 0.6));
            painter.drawLine(QPointF(px(0), py(0)), QPointF(px(10), py(0)));
            painter.drawLine(QPointF(px(0), py(0)), QPointF(px(0), py(100)));
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(labelPoints);
            painter.setFont(font);
            const double high = 1.7 * labelPoints;  // the text is clipped to its box
            for (int k = 0; k <= 10; k += 2) {
                painter.drawLine(QPointF(px(k), py(0)), QPointF(px(k), py(0) + 3));
                painter.drawText(QRectF(px(k) - 20, py(0) + 4, 40, high), Qt::AlignHCenter,
                                 QString::number(k));
            }
            for (int v = 0; v <= 100; v += 20) {
                painter.drawLine(QPointF(px(0) - 3, py(v)), QPointF(px(0), py(v)));
                painter.drawText(QRectF(px(0) - 45, py(v) - 0.5 * high, 40, high),
                                 Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
            }
        };
        for (const bool pdf : {true, false}) {
            SCOPED_TRACE(pdf ? "PDF" : "SVG");
            ScopedDialogs dialogs;
            ScopedWorkingFolder folder;
            const QString path =
                folder.file(pdf ? QStringLiteral("tiny.pdf") : QStringLiteral("tiny.svg"));
            if (pdf) {
                writePdfPage(path, QSizeF(300, 200), draw);
            } else {
                writeSvgPage(path, QSize(300, 200), draw);
            }
            WorkSession work;
            dialogs->fillForm({QString::fromLatin1(resolution)});
            work.images.FileOpen1Accept(path);
            ASSERT_EQ(work.document.vectors.texts.size(), 12U);
            // A PDF page is drawn at the resolution asked for; an SVG is
            // stretched over the whole pixels nearest to its size.
            const QSizeF scale(work.document.picture.Width() / 300.0,
                               pdf ? work.document.picture.Width() / 300.0
                                   : work.document.picture.Height() / 200.0);
            // Each label's box lies centred on its tick, beneath the axis.
            for (const VectorText& t : work.document.vectors.texts) {
                if (t.box.top() > py(0) * scale.height()) {
                    EXPECT_NEAR(t.box.center().x(), px(t.text.toDouble()) * scale.width(),
                                0.5 * scale.width())
                        << t.text.toStdString();
                }
            }
            const AxisDetection d = work.charts.detectAxes();
            ASSERT_TRUE(d.complete) << d.message.toStdString();
            EXPECT_EQ(d.plotType, PlotType::Linear);
            for (const DetectedPoint& p : d.points) {
                const QPointF want(px(p.dataX) * scale.width() - 0.5,
                                   py(p.dataY) * scale.height() - 0.5);
                // On the page's own tick strokes: exact.
                EXPECT_LE(QLineF(p.pixel, want).length(), 1e-6) << p.dataX << "," << p.dataY;
            }
            EXPECT_EQ(d.x.lowValue, 0.0);
            EXPECT_EQ(d.x.highValue, 10.0);
            EXPECT_EQ(d.y.highValue, 100.0);
        }
    }
}

// An SVG's text elements are read with their strings and boxes through
// the transforms around them, their anchors and tspans, in picture pixels.
TEST(VectorText, AnSvgsTextElementsComeWithTheirPlaces) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("texts.svg"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
<line x1="0" y1="0" x2="400" y2="300" stroke="black"/>
<text x="50" y="40" font-size="10">12</text>
<g transform="translate(10,20) scale(2)"><text x="100" y="50" text-anchor="middle" style="font-size:8px">5</text></g>
<text x="300" y="100" font-size="12" text-anchor="end" transform="translate(0 10)">-1.5</text>
<text x="20" y="200" font-size="9"><tspan x="30" y="210">7</tspan> <tspan>e3</tspan></text>
</svg>)svg");
    }
    // At 96 pixels per inch an SVG unit is a pixel.
    const VectorContent content = PagePicture::recordVectors(path, PictureKind::Svg, 1, 96);
    ASSERT_EQ(content.texts.size(), 4U);
    const struct {
        const char* text;
        double x;         // where the anchor puts it along the baseline
        double baseline;  // the baseline's Y
        int anchor;       // -1 start, 0 middle, 1 end
    } cases[] = {{"12", 50, 40, -1}, {"5", 210, 120, 0}, {"-1.5", 300, 110, 1}, {"7 e3", 30, 210, -1}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].text);
        const VectorText& t = content.texts[i];
        EXPECT_EQ(t.text, QString::fromLatin1(cases[i].text));
        const double edge = cases[i].anchor < 0 ? t.box.left() : cases[i].anchor > 0 ? t.box.right() : t.box.center().x();
        EXPECT_NEAR(edge, cases[i].x - 0.5, 1e-6);
        EXPECT_LT(t.box.top(), cases[i].baseline - 0.5);
        EXPECT_GT(t.box.bottom(), cases[i].baseline - 0.5);
        EXPECT_GT(t.box.width(), 0.0);
    }
}

// A page of more vertices than are kept is cut at the limit.
TEST(VectorRecorder, KeepsAtMostTheVerticesAskedFor) {
    const VectorContent content = recordVectors(100, 100, 1000, [](QPainter& painter) {
        painter.setPen(Qt::black);
        for (int i = 0; i < 600; ++i) {
            painter.drawLine(QPointF(i % 100, 0), QPointF(i % 100, 50));
        }
    });
    EXPECT_EQ(content.vertexCount(), 1000U);
}

}  // namespace
