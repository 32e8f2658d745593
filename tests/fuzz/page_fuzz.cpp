// Feeds arbitrary bytes to the PDF and SVG readers: the first byte chooses
// which, the rest is the file. A page that can be read is drawn and its
// paths recorded when it is small at 72 pixels per inch; the picture must
// have the size the page's points give, and every recorded point must be a
// number.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "workspace/page_picture.h"

namespace {

// The application lives as long as the process: destroyed among the
// statics at exit, after what it depends on, it would crash.
QGuiApplication* app = nullptr;
std::unique_ptr<QTemporaryDir> folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(*argc, *argv);
    folder = std::make_unique<QTemporaryDir>();
    // The font library keeps what it loads on first use for good: loaded
    // here, it is no leak of an input.
    QImage warm(64, 32, QImage::Format_RGB32);
    QPainter painter(&warm);
    painter.drawText(QPointF(2, 20), QStringLiteral("0.5 Warm"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const PictureKind kind = data[0] % 2 == 0 ? PictureKind::Pdf : PictureKind::Svg;
    const QString path =
        folder->filePath(kind == PictureKind::Pdf ? QStringLiteral("fuzz.pdf") : QStringLiteral("fuzz.svg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    try {
        const PagePicture::Info info = PagePicture::inspect(path, kind);
        const QSize pixels = PagePicture::pixelSize(info.pageSize, PagePicture::kMinResolution);
        (void)PagePicture::maxResolution(info.pageSize);
        if (pixels.isEmpty() || std::int64_t(pixels.width()) * pixels.height() > 1'000'000) {
            return 0;
        }
        const Bitmap picture = PagePicture::render(path, kind, 1, PagePicture::kMinResolution);
        if (picture.Width() != pixels.width() || picture.Height() != pixels.height()) {
            __builtin_trap();
        }
        const VectorContent paths =
            PagePicture::recordVectors(path, kind, 1, PagePicture::kMinResolution);
        for (const VectorPath& p : paths.paths) {
            for (const QPointF& v : p.points) {
                if (!std::isfinite(v.x()) || !std::isfinite(v.y())) {
                    __builtin_trap();
                }
            }
        }
        (void)paths.snap(QPointF(pixels.width() / 2.0, pixels.height() / 2.0), 5.0);
    } catch (const GrafeltoError&) {
        return 0;
    }
    return 0;
}
