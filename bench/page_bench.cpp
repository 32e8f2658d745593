// Opening a one-page PDF chart (A4, at 300 pixels per inch: 2480 x 3508
// pixels) as the program opens it, the page drawn into pixels and its paths
// recorded, against Poppler drawing the same page into pixels alone. The
// chart: a frame, a grid, ticks and three curves of 2000 points each.
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <poppler-qt6.h>

#include "bench_support.h"
#include "platform/bitmap.h"
#include "workspace/page_picture.h"

namespace {

using namespace bench;

// Painter and writer are locals, so returning destroys the painter first and then the writer,
// which completes the PDF before the caller opens it. The file lives only as long as the caller's
// temporary folder.
QString writeChartPdf(const QTemporaryDir& dir) {
    QString path = dir.filePath(QStringLiteral("chart.pdf"));
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one PDF point, so the plot spans 72 to 522 across
    // and 100 to 420 down, inside A4's roughly 595 x 842.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QRectF plot(72, 100, 450, 320);
    painter.setPen(QPen(QColor(200, 200, 200), 0.5));
    // Inner lines only, since the frame covers the edges: i = 1 gives x = 117 and y = 132.
    for (int i = 1; i < 10; ++i) {
        painter.drawLine(QPointF(plot.left() + plot.width() * i / 10, plot.top()),
                         QPointF(plot.left() + plot.width() * i / 10, plot.bottom()));
        painter.drawLine(QPointF(plot.left(), plot.top() + plot.height() * i / 10),
                         QPointF(plot.right(), plot.top() + plot.height() * i / 10));
    }
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawRect(plot);
    const QColor colours[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44)};
    for (int c = 0; c < 3; ++c) {
        QPolygonF line;
        for (int i = 0; i < 2000; ++i) {
            // Dividing by 1999 puts the last of the 2000 points at exactly t = 1, on the plot's
            // right edge.
            const double t = i / 1999.0;
            line << QPointF(plot.left() + plot.width() * t,
                            plot.center().y() + 100 * std::sin(6.28 * t * (c + 1)) / (c + 1));
        }
        painter.setPen(QPen(colours[c], 1.0));
        painter.drawPolyline(line);
    }
    return path;
}

void BM_OpenPdfPage(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = writeChartPdf(dir);
    Samples ours;
    Samples poppler;
    std::size_t vertices = 0;
    double bytesPerVertex = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const Bitmap picture = PagePicture::render(path, PictureKind::Pdf, 1, 300);
        const VectorContent paths = PagePicture::recordVectors(path, PictureKind::Pdf, 1, 300);
        // The sample closes before the snap below, so building the index counts towards the memory
        // but not the time.
        ours.add(millisecondsSince(start));
        vertices = paths.vertexCount();
        // With the index the first snap makes.
        (void)paths.snap(QPointF(1000, 1000), 5.0);
        // The floor of 1 avoids dividing by zero when no vertices were recorded.
        bytesPerVertex = double(paths.memoryBytes()) / double(std::max<std::size_t>(1, vertices));
        benchmark::DoNotOptimize(picture);

        start = Clock::now();
        // Loading is timed too, because our calls also start from the path.
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        const QImage image = page->renderToImage(300, 300);
        poppler.add(millisecondsSince(start));
        benchmark::DoNotOptimize(image);
        // Only our time, converted to seconds (250 ms becomes 0.25), drives the benchmark's own
        // figure; Poppler's appears through its counter.
        state.SetIterationTime(ours.values.back() / 1000.0);
    }
    report(state, "ours_ms", ours);
    report(state, "poppler_ms", poppler);
    state.counters["vertices"] = double(vertices);
    state.counters["bytes_per_vertex"] = bytesPerVertex;
}
// Without manual time, the reported time would include Poppler's work and the snap.
BENCHMARK(BM_OpenPdfPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

}  // namespace
