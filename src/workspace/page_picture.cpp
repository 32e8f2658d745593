/*
 * Turns one page of a PDF or SVG into pixels, or into recorded paths with positioned text. Both
 * routes start with inspect, which throws when the file cannot be read, and then open the file
 * again to draw it. Sizes are kept in points until pixelSize converts them, so an SVG's bitmap and
 * its paths at one resolution share the same coordinates. SVG goes through Qt's renderer, with its
 * text recovered by a separate XML pass, while PDF goes through a reader found in a module at run
 * time. Pages count from 1 in these calls and from 0 in PdfPages.
 */
#include "workspace/page_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/modules.h"
#include "workspace/pdf_pages.h"

namespace PagePicture {

namespace {

// Because it does not return, callers need no break or return after it; the switch in openPdf
// relies on this.
[[noreturn]] void cannotRead(const QString& path, const QString& reason) {
    // The two-argument arg fills both places in one pass, so a path that itself contains "%2" is
    // shown unaltered.
    throw GrafeltoError(QStringLiteral("Cannot read \"%1\": %2.").arg(path, reason));
}

std::unique_ptr<PdfPages> openPdf(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        cannotRead(path, QStringLiteral("it is not a file that can be read"));
    }
    QString error;
    // The cast is unchecked: the module's function must have exactly the signature of
    // OpenPdfPages. A missing module or function is reported with the loader's own text in
    // `error`.
    const auto open = reinterpret_cast<OpenPdfPages>(moduleFunction("grafelto_pdf", "grafelto_open_pdf", &error));
    if (open == nullptr) {
        cannotRead(path, QStringLiteral("the PDF reader's module is missing (%1)").arg(error));
    }
    PdfPages::Problem problem = PdfPages::Problem::Unreadable;
    // The raw pointer is owned from here on and is deleted through the virtual destructor of
    // PdfPages.
    std::unique_ptr<PdfPages> document(open(path, &problem));
    if (!document) {
        switch (problem) {
        case PdfPages::Problem::Locked:
            cannotRead(path, QStringLiteral("it is locked with a password"));
        case PdfPages::Problem::NoPage:
            cannotRead(path, QStringLiteral("it has no page"));
        default:
            cannotRead(path, QStringLiteral("it is not a PDF document that can be read"));
        }
    }
    return document;
}

// An SVG's size is in its own user units, taken as CSS pixels (96 per inch).
QSizeF svgPoints(const QSvgRenderer& renderer) {
    // A renderer without a valid default size falls back to the extent of its view box.
    const QSizeF units = renderer.defaultSize().isValid() ? QSizeF(renderer.defaultSize())
                                                          : renderer.viewBoxF().size();
    // A width of 800 units becomes 600 points, which pixelSize turns into 2500 pixels at 300 dpi.
    return units * 72.0 / 96.0;
}

// One length of an SVG attribute or style in user units: a plain number,
// or one in px or pt; nullopt for anything else (percentages, ems).
std::optional<double> svgLength(QStringView text) {
    text = text.trimmed();
    double factor = 1.0;
    if (text.endsWith(u"px")) {
        text.chop(2);
    } else if (text.endsWith(u"pt")) {
        text.chop(2);
        // A point is 96/72 of a user unit, so "12pt" gives 16.
        factor = 96.0 / 72.0;
    }
    bool ok = false;
    // An unknown suffix stays in the text and makes the conversion fail, as does empty text. A
    // missing attribute therefore ends as nullopt, and the caller keeps its default.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value * factor) : std::nullopt;
}

// The first number of a list of coordinates ("12.5" or "12.5 20 31").
std::optional<double> firstCoordinate(QStringView text) {
    const qsizetype end = text.trimmed().indexOf(QRegularExpression(QStringLiteral("[ ,]")));
    return svgLength(end < 0 ? text.trimmed() : text.trimmed().left(end));
}

// An SVG transform list ("translate(10 20) scale(2)"), as a QTransform.
QTransform svgTransform(const QString& text) {
    static const QRegularExpression call(QStringLiteral(R"((\w+)\s*\(([^)]*)\))"));
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    QTransform result;
    // Each call in the list becomes one matrix. An unknown name or an unsuitable number of
    // arguments leaves `t` as the identity, so that entry changes nothing.
    for (const QRegularExpressionMatch& m : call.globalMatch(text)) {
        std::vector<double> v;
        for (const QString& part : m.captured(2).split(separator, Qt::SkipEmptyParts)) {
            v.push_back(part.toDouble());
        }
        const QString name = m.captured(1);
        QTransform t;
        if (name == u"matrix" && v.size() == 6) {
            // QTransform takes its six numbers in the same order as SVG's matrix(a b c d e f).
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name == u"translate" && !v.empty()) {
            t.translate(v[0], v.size() > 1 ? v[1] : 0.0);
        } else if (name == u"scale" && !v.empty()) {
            t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        } else if (name == u"rotate" && !v.empty()) {
            if (v.size() == 3) {
                // QTransform's own calls act on a point in reverse order. For "rotate(90 10 20)" a
                // point is moved by (-10, -20), turned, then moved back, which turns it about (10,
                // 20).
                t.translate(v[1], v[2]);
            }
            t.rotate(v[0]);
            if (v.size() == 3) {
                t.translate(-v[1], -v[2]);
            }
        } else if (name == u"skewX" && !v.empty()) {
            t.shear(std::tan(v[0] * std::numbers::pi / 180.0), 0.0);
        } else if (name == u"skewY" && !v.empty()) {
            t.shear(0.0, std::tan(v[0] * std::numbers::pi / 180.0));
        }
        // Each transform of the list applies to what the ones after it give.
        result = t * result;
    }
    // For "translate(10 20) scale(2)" the point (1, 1) is first doubled to (2, 2) and then moved
    // to (12, 22).
    return result;
}

// The text elements of an SVG, each with its box on the picture: its
// string, and the box Qt's font of the element's family and size gives it
// at its x, y and anchor, through the transforms around it and the view
// box stretched over the picture, as the renderer draws it. Enough of SVG
// for chart labels: transforms, font-family and font-size as attributes or
// in a style, text-anchor, and the text of tspans inside.
std::vector<VectorText> svgTexts(const QString& path, const QRectF& viewBox, QSizeF picture) {
    QFile file(path);
    // An empty view box is turned away here because its sides are divisors in toPicture below.
    if (!file.open(QIODevice::ReadOnly) || viewBox.isEmpty()) {
        return {};
    }
    // What an element hands down to its children. The stack starts with one default level, so the
    // root element also has something to inherit from, and each start tag pushes a copy that its
    // end tag pops.
    struct Level {
        QTransform transform;
        double fontSize = 16.0;
        QString family;
        QString anchor = QStringLiteral("start");
    };
    std::vector<Level> levels{Level{}};
    // Moves the view box's corner to the origin, scales it to the picture, then shifts by half a
    // pixel so that pixel centres fall on whole coordinates. With a box of 100 units at 0 on 200
    // pixels, x = 10 becomes 19.5.
    const QTransform toPicture = QTransform::fromTranslate(-viewBox.left(), -viewBox.top()) *
                                 QTransform::fromScale(picture.width() / viewBox.width(),
                                                       picture.height() / viewBox.height()) *
                                 QTransform::fromTranslate(-0.5, -0.5);
    std::vector<VectorText> texts;
    QXmlStreamReader xml(&file);
    // The text element being read, with where it starts.
    std::optional<Level> inText;
    QPointF at;
    QString string;
    int depthInText = 0;
    constexpr std::size_t kMaxTexts = 100000;
    // The reader also reports its end on malformed XML, so the texts found before the error are
    // still returned.
    while (!xml.atEnd() && texts.size() < kMaxTexts) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Level level = levels.back();
            const QXmlStreamAttributes attributes = xml.attributes();
            // A style's declarations, then the attributes of the same names.
            QHash<QString, QString> values;
            for (const QString& declaration :
                 attributes.value(QLatin1String("style")).toString().split(u';', Qt::SkipEmptyParts)) {
                const qsizetype colon = declaration.indexOf(u':');
                if (colon > 0) {
                    values.insert(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
                }
            }
            // The style was stored first and wins: with "font-size:12px" in the style and 20 in
            // the attribute, the size is 12.
            for (const char* name : {"font-size", "font-family", "text-anchor"}) {
                const QString key = QString::fromLatin1(name);
                if (attributes.hasAttribute(key) && !values.contains(key)) {
                    values.insert(key, attributes.value(key).toString());
                }
            }
            // A missing, relative or non-positive size leaves the inherited one in force.
            if (const std::optional<double> size = svgLength(values.value(QStringLiteral("font-size")));
                size && *size > 0.0) {
                level.fontSize = *size;
            }
            if (values.contains(QStringLiteral("font-family"))) {
                level.family = values.value(QStringLiteral("font-family"));
            }
            if (values.contains(QStringLiteral("text-anchor"))) {
                level.anchor = values.value(QStringLiteral("text-anchor"));
            }
            if (attributes.hasAttribute(QLatin1String("transform"))) {
                // The element's own transform acts first and its ancestors' after it, hence the
                // order of the product.
                level.transform = svgTransform(attributes.value(QLatin1String("transform")).toString()) * level.transform;
            }
            levels.push_back(level);
            if (inText) {
                ++depthInText;
                // A tspan placed on its own, before any text, places the
                // whole.
                if (string.trimmed().isEmpty()) {
                    if (const auto x = firstCoordinate(attributes.value(QLatin1String("x")))) {
                        at.setX(*x);
                    }
                    if (const auto y = firstCoordinate(attributes.value(QLatin1String("y")))) {
                        at.setY(*y);
                    }
                }
            } else if (xml.name() == u"text") {
                // The font, anchor and transform are those of the text element itself. Tspans
                // inside add characters and may move the start, but their own levels do not change
                // the box.
                inText = level;
                depthInText = 0;
                string.clear();
                at = QPointF(firstCoordinate(attributes.value(QLatin1String("x"))).value_or(0.0),
                             firstCoordinate(attributes.value(QLatin1String("y"))).value_or(0.0));
            }
        } else if (token == QXmlStreamReader::Characters && inText) {
            string += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            levels.pop_back();
            // Nested start tags raised the depth, so zero marks the end of the text element
            // itself. In a text holding one tspan, the tspan's end finds 1 and the text's end
            // finds 0.
            if (inText && depthInText-- == 0) {
                const QString text = string.simplified();
                if (!text.isEmpty()) {
                    // Takes the first family of the list without its quotes: "'Open Sans', Arial"
                    // gives Open Sans.
                    QFont font(inText->family.isEmpty() ? QFont().family() : inText->family.split(u',').front().remove(u'\'').remove(u'"').trimmed());
                    // QFont takes whole pixel sizes above zero, so the size is rounded and the
                    // metrics are scaled back afterwards. A size of 12.4 is measured at 12 and
                    // multiplied by 12.4 / 12.
                    font.setPixelSize(std::max(1, int(std::lround(inText->fontSize))));
                    const QFontMetricsF metrics(font);
                    const double scale = inText->fontSize / font.pixelSize();
                    const double width = metrics.horizontalAdvance(text) * scale;
                    // With the anchor at x = 100 and a width of 40, the box starts at 80 for
                    // "middle", 60 for "end" and 100 otherwise.
                    const double shift = inText->anchor == u"middle" ? width / 2.0
                                         : inText->anchor == u"end" ? width
                                                                    : 0.0;
                    // An SVG text's y is its baseline, so the box's top lies one ascent above it.
                    const QRectF box(at.x() - shift, at.y() - metrics.ascent() * scale, width,
                                     (metrics.ascent() + metrics.descent()) * scale);
                    // Under a rotation or skew, mapRect gives the upright rectangle that encloses
                    // the turned box.
                    texts.push_back({(inText->transform * toPicture).mapRect(box), text});
                }
                inText.reset();
            }
        }
    }
    return texts;
}

void checkSize(const QString& path, QSizeF points) {
    // The comparisons are negated so that NaN, which fails `> 0.0`, is rejected too.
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
        const std::unique_ptr<PdfPages> document = openPdf(path);
        info.pageCount = document->pageCount();
        // A first page that cannot be read has an invalid size, which checkSize then refuses. An
        // SVG keeps the default count of one page.
        info.pageSize = document->pageSize(0);
    }
    checkSize(path, info.pageSize);
    return info;
}

QSize pixelSize(QSizeF points, int dpi) {
    const auto side = [dpi](double p) {
        // Rounds up so that a partly covered last pixel is kept: 595 points at 300 dpi come to
        // 2479.17 and give 2480. The small subtraction stops a rounding error from adding a pixel
        // to a whole result, and the clamp keeps the value between 1 and what an int holds.
        return int(std::clamp(std::ceil(p / 72.0 * dpi - 1e-9), 1.0, 1e9));
    };
    return QSize(side(points.width()), side(points.height()));
}

int maxResolution(QSizeF points) {
    // Going down from the top, the first resolution that fits is the highest one.
    for (int dpi = kMaxResolution; dpi >= kMinResolution; --dpi) {
        const QSize size = pixelSize(points, dpi);
        // The area has a limit of its own besides the sides, and is computed in 64 bits so that
        // the product does not overflow an int.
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
        // A new QImage has undefined pixels, so the white paper must be laid down before drawing.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        const std::unique_ptr<PdfPages> document = openPdf(path);
        // Checked before drawing so that an unreadable page and a failed rendering get different
        // messages.
        if (!document->pageSize(page - 1).isValid()) {
            cannotRead(path, QStringLiteral("its page %1 cannot be read").arg(page));
        }
        image = document->render(page - 1, dpi);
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
        // The leading :: is needed, since the function of the same name in this namespace hides
        // the global one that does the recording.
        VectorContent content =
            ::recordVectors(size.width(), size.height(), kMaxVectorVertices, [&](QPainter& painter) {
                renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
            });
        // Qt draws an SVG's text as glyphs without their characters: the
        // strings and places are read from the file itself.
        content.texts = svgTexts(path, renderer.viewBoxF(), QSizeF(size));
        return content;
    }
    const std::unique_ptr<PdfPages> document = openPdf(path);
    if (!document->pageSize(page - 1).isValid()) {
        cannotRead(path, QStringLiteral("its page %1 cannot be read").arg(page));
    }
    VectorContent content =
        ::recordVectors(size.width(), size.height(), kMaxVectorVertices,
                        [&](QPainter& painter) { document->paint(page - 1, dpi, painter); });
    // The words of its text layer, in points from the page's top left.
    const double scale = dpi / 72.0;
    // Points are scaled to pixels, and the corner gets the same half-pixel shift as SVG text. At
    // 300 dpi a word 72 points from the left starts at 299.5; its size is scaled without a shift.
    for (const auto& [box, text] : document->words(page - 1)) {
        content.texts.push_back({QRectF(box.topLeft() * scale - QPointF(0.5, 0.5), box.size() * scale), text});
    }
    return content;
}

}  // namespace PagePicture
