#include "workspace/page_picture.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

#include <poppler-qt6.h>

#include "platform/bitmap.h"
#include "platform/errors.h"

namespace PagePicture {

namespace {

[[noreturn]] void cannotRead(const QString& path, const QString& reason) {
    throw GrafeltoError(QStringLiteral("Cannot read \"%1\": %2.").arg(path, reason));
}

// Poppler writes its complaints about a damaged file to the terminal; the
// program says what matters itself.
void quietPoppler() {
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)quiet;
}

std::unique_ptr<Poppler::Document> openPdf(const QString& path) {
    quietPoppler();
    if (!QFileInfo(path).isFile()) {
        cannotRead(path, QStringLiteral("it is not a file that can be read"));
    }
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document) {
        cannotRead(path, QStringLiteral("it is not a PDF document that can be read"));
    }
    if (document->isLocked()) {
        cannotRead(path, QStringLiteral("it is locked with a password"));
    }
    if (document->numPages() < 1) {
        cannotRead(path, QStringLiteral("it has no page"));
    }
    return document;
}

// An SVG's size is in its own user units, taken as CSS pixels (96 per inch).
QSizeF svgPoints(const QSvgRenderer& renderer) {
    const QSizeF units = renderer.defaultSize().isValid() ? QSizeF(renderer.defaultSize())
                                                          : renderer.viewBoxF().size();
    return units * 72.0 / 96.0;
}

void checkSize(const QString& path, QSizeF points) {
    if (!(points.width() > 0.0) || !(points.height() > 0.0) || !std::isfinite(points.width()) ||
        !std::isfinite(points.height())) {
        cannotRead(path, QStringLiteral("its page has no size"));
    }
}

}  // namespace

Info inspect(const QString& path, PictureKind kind) {
    Info info;
    if (kind == PictureKind::Svg) {
        const QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            cannotRead(path, QStringLiteral("it is not an SVG picture that can be read"));
        }
        info.pageSize = svgPoints(renderer);
    } else {
        const std::unique_ptr<Poppler::Document> document = openPdf(path);
        info.pageCount = document->numPages();
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        info.pageSize = page ? page->pageSizeF() : QSizeF();
    }
    checkSize(path, info.pageSize);
    return info;
}

QSize pixelSize(QSizeF points, int dpi) {
    const auto side = [dpi](double p) {
        return int(std::clamp(std::ceil(p / 72.0 * dpi - 1e-9), 1.0, 1e9));
    };
    return QSize(side(points.width()), side(points.height()));
}

int maxResolution(QSizeF points) {
    for (int dpi = kMaxResolution; dpi >= kMinResolution; --dpi) {
        const QSize size = pixelSize(points, dpi);
        if (size.width() <= Bitmap::kMaxSide && size.height() <= Bitmap::kMaxSide &&
            qint64(size.width()) * size.height() <= Bitmap::kMaxPixels) {
            return dpi;
        }
    }
    return 0;
}

Bitmap render(const QString& path, PictureKind kind, int page, int dpi) {
    const Info info = inspect(path, kind);
    if (page < 1 || page > info.pageCount) {
        cannotRead(path, QStringLiteral("it has no page %1").arg(page));
    }
    QImage image;
    if (kind == PictureKind::Svg) {
        QSvgRenderer renderer(path);
        const QSize size = pixelSize(info.pageSize, dpi);
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull()) {
            cannotRead(path, QStringLiteral("there is not enough memory for its pixels"));
        }
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        const std::unique_ptr<Poppler::Document> document = openPdf(path);
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        document->setPaperColor(Qt::white);
        const std::unique_ptr<Poppler::Page> p = document->page(page - 1);
        if (!p) {
            cannotRead(path, QStringLiteral("its page %1 cannot be read").arg(page));
        }
        image = p->renderToImage(dpi, dpi);
        if (image.isNull()) {
            cannotRead(path, QStringLiteral("its page %1 could not be drawn").arg(page));
        }
    }
    return Bitmap::fromPicture(image);
}

VectorContent recordVectors(const QString& path, PictureKind kind, int page, int dpi) {
    const Info info = inspect(path, kind);
    if (page < 1 || page > info.pageCount) {
        cannotRead(path, QStringLiteral("it has no page %1").arg(page));
    }
    const QSize size = pixelSize(info.pageSize, dpi);
    if (kind == PictureKind::Svg) {
        QSvgRenderer renderer(path);
        return ::recordVectors(size.width(), size.height(), kMaxVectorVertices, [&](QPainter& painter) {
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        });
    }
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    const std::unique_ptr<Poppler::Page> p = document->page(page - 1);
    if (!p) {
        cannotRead(path, QStringLiteral("its page %1 cannot be read").arg(page));
    }
    VectorContent content =
        ::recordVectors(size.width(), size.height(), kMaxVectorVertices,
                        [&](QPainter& painter) { p->renderToPainter(&painter, dpi, dpi); });
    // The words of its text layer, in points from the page's top left.
    const double scale = dpi / 72.0;
    for (const std::unique_ptr<Poppler::TextBox>& word : p->textList()) {
        const QRectF box = word->boundingBox();
        content.texts.push_back(
            {QRectF(box.topLeft() * scale - QPointF(0.5, 0.5), box.size() * scale), word->text()});
    }
    return content;
}

}  // namespace PagePicture
