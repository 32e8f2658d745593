#include "platform/canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/native_pixels.h"

namespace {

// Coordinates of rectangles and lines are 32-bit, so their differences and
// products can exceed 32 and 64 bits; they are worked out in wider types.
__extension__ using Wide = __int128;

// The part of [left, right) x [top, bottom) inside `bounds`.
QRect boundedRect(qint64 left, qint64 top, qint64 right, qint64 bottom, const QRect& bounds) {
    const qint64 l = std::max<qint64>(left, bounds.left());
    const qint64 t = std::max<qint64>(top, bounds.top());
    const qint64 r = std::min<qint64>(right, qint64(bounds.left()) + bounds.width());
    const qint64 b = std::min<qint64>(bottom, qint64(bounds.top()) + bounds.height());
    if (r <= l || b <= t) {
        return QRect();
    }
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

QRgb toRgb(TColor c) {
    return qRgb(colorRed(c), colorGreen(c), colorBlue(c));
}

// n / d rounded to the nearest integer, halves upwards; d > 0.
qint64 roundedQuotient(Wide n, Wide d) {
    const Wide twice = 2 * n + d;
    Wide q = twice / (2 * d);
    if (twice % (2 * d) < 0) {
        --q;  // division truncates toward zero; we want the floor
    }
    return qint64(q);
}

// The source coordinate for destination coordinate `d` of a stretched copy:
// the source pixel under the centre of the destination pixel.
qint64 sourceCoordinate(qint64 d, qint64 destStart, qint64 destLength, qint64 sourceStart,
                        qint64 sourceLength) {
    const Wide offset = Wide(2 * (d - destStart) + 1) * sourceLength / (2 * destLength);
    return sourceStart + qint64(offset);
}

// The destination coordinates in [first, last] whose source coordinate lies
// in [0, sourceSize), with those source coordinates. The mapping never
// decreases, so they form one run.
std::vector<int> sourceRun(int& first, int& last, qint64 destStart, qint64 destLength,
                           qint64 sourceStart, qint64 sourceLength, int sourceSize) {
    const auto inside = [&](int d) {
        const qint64 s = sourceCoordinate(d, destStart, destLength, sourceStart, sourceLength);
        return s >= 0 && s < sourceSize;
    };
    while (first <= last && !inside(first)) {
        ++first;
    }
    while (last >= first && !inside(last)) {
        --last;
    }
    std::vector<int> run;
    for (int d = first; d <= last; ++d) {
        run.push_back(int(sourceCoordinate(d, destStart, destLength, sourceStart, sourceLength)));
    }
    return run;
}

// What drawing a short label of digits (and the calibration markers' "C")
// in the default font puts on the picture, worked out once: each
// character's advance and the pixels its glyph covers, relative to the
// text's top-left corner. Markers are labelled with numbers by the
// thousand, and laying each one out and shaping it again costs far more
// than setting its pixels. A label is its characters side by side, each at
// the sum of the advances before it (kept in 1/64 pixels, as the font
// engine keeps them, so that a glyph lands on the pixel it lands on in the
// text drawn whole). That this gives the font's own pixels is checked once
// against the font drawn for every pair of characters and for long
// labels; a font where it would not hold is drawn as any other text.
class LabelStamps final {
public:
    static const LabelStamps& forDefaultFont() {
        static const LabelStamps stamps(Canvas::defaultFont());
        return stamps;
    }

    bool covers(QStringView text) const {
        if (!usable_ || text.isEmpty() || text.size() > kLongest) {
            return false;
        }
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return indexOf(c) >= 0; });
    }
    int height() const { return height_; }
    // Calls `ink(dx, dy)` for each pixel the text covers, and returns the
    // width of its box.
    template <typename Ink> int trace(const QString& text, Ink&& ink) const {
        int pen = 0;  // in 1/64 pixels
        for (const QChar c : text) {
            const int index = indexOf(c);
            if (index < 0) {
                continue;  // covers() lets none through
            }
            const int whole = pen >> 6;
            for (const QPoint& p : glyph(index, pen & 63)) {
                ink(whole + p.x(), p.y());
            }
            pen += advance64_[std::size_t(index)];
        }
        return (pen + 32) >> 6;
    }

    // The text as Canvas::labelMask has it.
    bool mask(QStringView text, int width, Canvas::LabelMask& out) const {
        using Mask = Canvas::LabelMask;
        if (!covers(text)) {
            return false;
        }
        out.ink.fill(0);
        // A glyph's pixels lie at most kLeft left of its pen position.
        const int reach = std::min(width, Mask::kWidest) + Mask::kLeft;
        int pen = 0;  // in 1/64 pixels
        for (const QChar c : text) {
            const int index = indexOf(c);
            const int whole = pen >> 6;
            if (whole < reach) {
                const GlyphRows& rows = glyphRows(index, pen & 63);
                if (!rows.fits) {
                    return false;
                }
                for (std::size_t y = rows.first; y < rows.end; ++y) {
                    out.ink[y] |= rows.bits[y] << whole;
                }
            }
            pen += advance64_[std::size_t(index)];
        }
        out.box = QSize((pen + 32) >> 6, height_);
        return true;
    }

private:
    // A glyph's pixels as the rows of a LabelMask, drawn at pen position 0;
    // `fits` is false when some pixel lies outside the mask.
    struct GlyphRows {
        std::array<std::uint64_t, Canvas::LabelMask::kRows> bits{};
        std::size_t first = 0;  // the rows [first, end) hold its pixels
        std::size_t end = 0;
        bool fits = true;
    };

    const GlyphRows& glyphRows(int index, int phase) const {
        using Mask = Canvas::LabelMask;
        std::optional<GlyphRows>& held = glyphRows_[std::size_t(index) * 64 + std::size_t(phase)];
        if (!held) {
            GlyphRows rows;
            for (const QPoint& p : glyph(index, phase)) {
                const int x = p.x() + Mask::kLeft;
                const int y = p.y() + Mask::kTop;
                // A glyph's own pixels lie left of the widest label's end.
                if (x < 0 || x >= Mask::kLeft + 16 || y < 0 || y >= Mask::kRows) {
                    rows.fits = false;
                    continue;
                }
                rows.bits[std::size_t(y)] |= std::uint64_t{1} << x;
            }
            rows.first = rows.bits.size();
            for (std::size_t y = 0; y < rows.bits.size(); ++y) {
                if (rows.bits[y] != 0) {
                    rows.first = std::min(rows.first, y);
                    rows.end = y + 1;
                }
            }
            rows.first = std::min(rows.first, rows.end);
            held = rows;
        }
        return *held;
    }

    static constexpr std::string_view kCharacters = "0123456789C";
    static constexpr int kCount = 11;
    static constexpr int kLongest = 12;

    static int indexOf(QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            return int(u - u'0');
        }
        return u == u'C' ? 10 : -1;
    }

    explicit LabelStamps(const QFont& font) : font_(font) {
        const QFontMetrics metrics(font);
        const QFontMetricsF exact(font);
        height_ = metrics.height();
        ascent_ = metrics.ascent();
        for (int i = 0; i < kCount; ++i) {
            advance64_[std::size_t(i)] =
                int(std::lround(exact.horizontalAdvance(QChar::fromLatin1(kCharacters[i])) * 64));
        }
        std::vector<QString> samples;
        for (int a = 0; a < kCount; ++a) {
            for (int b = 0; b < kCount; ++b) {
                samples.push_back(QString(QChar::fromLatin1(kCharacters[a])) +
                                  QChar::fromLatin1(kCharacters[b]));
            }
        }
        for (const char* s : {"1000000", "9876543", "1111111", "C123", "C999", "100", "4711",
                              "999999999999", "C12345678901"}) {
            samples.push_back(QString::fromLatin1(s));
        }
        usable_ = true;
        for (const QString& text : samples) {
            std::vector<QPoint> traced;
            const int width = trace(text, [&](int x, int y) { traced.emplace_back(x, y); });
            std::vector<QPoint> drawn = inkOf(text, 0.0);
            const auto order = [](const QPoint& l, const QPoint& r) {
                return l.y() != r.y() ? l.y() < r.y() : l.x() < r.x();
            };
            std::sort(traced.begin(), traced.end(), order);
            traced.erase(std::unique(traced.begin(), traced.end()), traced.end());
            std::sort(drawn.begin(), drawn.end(), order);
            if (width != metrics.horizontalAdvance(text) || traced != drawn) {
                usable_ = false;
                break;
            }
        }
    }

    // The pixels glyph `index` covers drawn at `phase` 64ths of a pixel
    // right of a pixel's edge.
    const std::vector<QPoint>& glyph(int index, int phase) const {
        std::optional<std::vector<QPoint>>& held =
            glyphs_[std::size_t(index) * 64 + std::size_t(phase)];
        if (!held) {
            held = inkOf(QString(QChar::fromLatin1(kCharacters.at(std::size_t(index)))),
                         phase / 64.0);
        }
        return *held;
    }

    // The pixels the text covers when drawn as TextOut draws it, `shift`
    // pixels right of its place.
    std::vector<QPoint> inkOf(const QString& text, double shift) const {
        const QFontMetrics metrics(font_);
        constexpr int kPad = 8;
        QImage image(metrics.horizontalAdvance(text) + 2 * kPad, height_ + 2 * kPad,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setFont(font_);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(kPad + shift, kPad + ascent_), text);
        }
        std::vector<QPoint> ink;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] != qRgb(255, 255, 255)) {
                    ink.emplace_back(x - kPad, y - kPad);
                }
            }
        }
        return ink;
    }

    QFont font_;
    int height_ = 0;
    int ascent_ = 0;
    bool usable_ = false;
    std::array<int, kCount> advance64_{};
    mutable std::array<std::optional<std::vector<QPoint>>, std::size_t(kCount) * 64> glyphs_;
    mutable std::array<std::optional<GlyphRows>, std::size_t(kCount) * 64> glyphRows_;
};

}  // namespace

QFont Canvas::defaultFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QRect Canvas::drawableArea() const {
    const QRect all = owner_->image_.rect();
    if (!clip_) {
        return all;
    }
    return boundedRect(clip_->Left, clip_->Top, clip_->Right, clip_->Bottom, all);
}

void Canvas::MoveTo(int x, int y) {
    penPos_ = TPoint{x, y};
}

void Canvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = TPoint{x, y};
    QImage& image = owner_->image_;
    const QRect area = image.isNull() ? QRect() : drawableArea();
    const qint64 dx = qint64(x) - from.X;
    const qint64 dy = qint64(y) - from.Y;
    // Pixels 0 to steps - 1 are drawn: the end point is not.
    const qint64 steps = std::max(std::abs(dx), std::abs(dy));
    if (area.isEmpty() || steps == 0) {
        return;
    }
    const int width = std::max(1, PenWidth);
    const int before = width / 2;  // pen pixels before the line's centre

    // Only the steps whose pen square can reach the area along the major
    // axis are visited, so a line far longer than the picture costs no more
    // than one across it.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const qint64 start = alongX ? from.X : from.Y;
    const qint64 direction = (alongX ? dx : dy) > 0 ? 1 : -1;
    const qint64 lowest = qint64(alongX ? area.left() : area.top()) + before - width + 1;
    const qint64 highest = qint64(alongX ? area.right() : area.bottom()) + before;
    qint64 firstStep = direction > 0 ? lowest - start : start - highest;
    qint64 lastStep = direction > 0 ? highest - start : start - lowest;
    firstStep = std::max<qint64>(firstStep, 0);
    lastStep = std::min<qint64>(lastStep, steps - 1);

    NativePixels pixels(image, owner_->layout_.palette);
    const std::uint32_t value = pixels.encode(toRgb(PenColor));
    QRect touched;
    for (qint64 k = firstStep; k <= lastStep; ++k) {
        const qint64 px = from.X + roundedQuotient(Wide(k) * dx, steps);
        const qint64 py = from.Y + roundedQuotient(Wide(k) * dy, steps);
        const QRect square =
            boundedRect(px - before, py - before, px - before + width, py - before + width, area);
        if (square.isEmpty()) {
            continue;
        }
        if (width == 1) {
            pixels.put(square.left(), square.top(), value);
        } else {
            pixels.fill(square, value);
        }
        touched |= square;
    }
    if (!touched.isEmpty()) {
        owner_->changed(touched);
    }
}

bool Canvas::labelsFromGlyphs() {
    return LabelStamps::forDefaultFont().covers(QStringLiteral("0"));
}

bool Canvas::labelMask(QStringView text, int width, LabelMask& mask) {
    return LabelStamps::forDefaultFont().mask(text, width, mask);
}

bool Canvas::stampLabel(int x, int y, const QString& text) {
    static const QFont standard = defaultFont();
    const LabelStamps& stamps = LabelStamps::forDefaultFont();
    if (Font != standard || !stamps.covers(text)) {
        return false;
    }
    QImage& image = owner_->image_;
    // The new colour of each pixel the text changes: the font's where a
    // glyph covers it, the brush's elsewhere in the box.
    struct Ink {
        int x;
        int y;
    };
    std::vector<Ink> ink;
    const int boxWidth = stamps.trace(text, [&](int dx, int dy) { ink.push_back(Ink{dx, dy}); });
    const int boxHeight = stamps.height();
    int left = 0;
    int top = 0;
    int right = boxWidth;
    int bottom = boxHeight;
    for (const Ink& i : ink) {
        left = std::min(left, i.x);
        top = std::min(top, i.y);
        right = std::max(right, i.x + 1);
        bottom = std::max(bottom, i.y + 1);
    }
    const QRect patch = boundedRect(qint64(x) + left, qint64(y) + top, qint64(x) + right,
                                    qint64(y) + bottom, drawableArea());
    if (patch.isEmpty()) {
        return true;
    }
    const int w = right - left;
    std::vector<QRgb> now(std::size_t(w) * std::size_t(bottom - top), 0);
    const QRgb brush = toQColor(BrushColor).rgb();
    const QRgb font = toQColor(FontColor).rgb();
    constexpr QRgb kUnchanged = 0;
    for (int v = 0; v < boxHeight; ++v) {
        std::fill_n(now.begin() + std::ptrdiff_t(v - top) * w - left, boxWidth, brush);
    }
    for (const Ink& i : ink) {
        now[std::size_t(i.y - top) * std::size_t(w) + std::size_t(i.x - left)] = font;
    }
    // As TextOut: only the pixels whose colour changes are written.
    const QImage before = image.copy(patch).convertToFormat(QImage::Format_RGB32);
    NativePixels pixels(image, owner_->layout_.palette);
    // A label has two colours: each is looked up once.
    const std::uint32_t brushValue = pixels.encode(brush);
    const std::uint32_t fontValue = pixels.encode(font);
    for (int row = 0; row < patch.height(); ++row) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(row));
        const int v = patch.top() + row - y - top;
        for (int column = 0; column < patch.width(); ++column) {
            const QRgb c =
                now[std::size_t(v) * std::size_t(w) + std::size_t(patch.left() + column - x - left)];
            if (c != kUnchanged && c != was[column]) {
                pixels.put(patch.left() + column, patch.top() + row,
                           c == font ? fontValue : brushValue);
            }
        }
    }
    owner_->changed(patch);
    return true;
}

void Canvas::TextOut(int x, int y, const QString& text) {
    QImage& image = owner_->image_;
    if (image.isNull() || text.isEmpty()) {
        return;
    }
    if (stampLabel(x, y, text)) {
        return;
    }
    const QFontMetrics metrics(Font);
    const qint64 boxWidth = metrics.horizontalAdvance(text);
    const qint64 boxHeight = metrics.height();
    // The glyphs may reach a little beyond the box (overhangs); the patch
    // painted covers both, with a pixel to spare.
    const QRect ink = metrics.boundingRect(text);
    const qint64 left = std::min<qint64>(x, qint64(x) + ink.left() - 1);
    const qint64 top = std::min<qint64>(y, qint64(y) + metrics.ascent() + ink.top() - 1);
    const qint64 right =
        std::max<qint64>(qint64(x) + boxWidth, qint64(x) + ink.left() + ink.width() + 1);
    const qint64 bottom = std::max<qint64>(qint64(y) + boxHeight, qint64(y) + metrics.ascent() +
                                                                      ink.top() + ink.height() + 1);
    const QRect patch = boundedRect(left, top, right, bottom, drawableArea());
    if (patch.isEmpty()) {
        return;
    }

    // QPainter cannot paint on palette images, and painting directly would
    // blend into the picture's own format: the text is painted on a 32-bit
    // copy of the patch, and the pixels it changed are written back.
    const QImage before = image.copy(patch).convertToFormat(QImage::Format_RGB32);
    QImage after = before.copy();
    {
        QPainter painter(&after);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(-patch.left(), -patch.top());
        painter.fillRect(QRect(x, y, int(boxWidth), int(boxHeight)), toQColor(BrushColor));
        painter.setFont(Font);
        painter.setPen(toQColor(FontColor));
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    NativePixels pixels(image, owner_->layout_.palette);
    for (int row = 0; row < patch.height(); ++row) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(row));
        const auto* now = reinterpret_cast<const QRgb*>(after.constScanLine(row));
        for (int column = 0; column < patch.width(); ++column) {
            if (was[column] != now[column]) {
                pixels.put(patch.left() + column, patch.top() + row, pixels.encode(now[column]));
            }
        }
    }
    owner_->changed(patch);
}

void Canvas::CopyRect(const TRect& dest, const Bitmap& source, const TRect& sourceRect) {
    QImage& target = owner_->image_;
    const QImage& from = source.image_;
    const qint64 destWidth = qint64(dest.Right) - dest.Left;
    const qint64 destHeight = qint64(dest.Bottom) - dest.Top;
    const qint64 sourceWidth = qint64(sourceRect.Right) - sourceRect.Left;
    const qint64 sourceHeight = qint64(sourceRect.Bottom) - sourceRect.Top;
    if (target.isNull() || from.isNull() || destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return;
    }
    const QRect area = boundedRect(dest.Left, dest.Top, dest.Right, dest.Bottom, drawableArea());
    if (area.isEmpty()) {
        return;
    }
    int left = area.left();
    int right = area.right();
    int top = area.top();
    int bottom = area.bottom();
    const std::vector<int> columns =
        sourceRun(left, right, dest.Left, destWidth, sourceRect.Left, sourceWidth, from.width());
    const std::vector<int> rows =
        sourceRun(top, bottom, dest.Top, destHeight, sourceRect.Top, sourceHeight, from.height());
    if (columns.empty() || rows.empty()) {
        return;
    }
    const QRect written(QPoint(left, top), QPoint(right, bottom));
    const QRect needed(QPoint(columns.front(), rows.front()), QPoint(columns.back(), rows.back()));

    // The source pixels, in the target's own storage: the source itself when
    // it stores pixels the same way, a converted copy of the part needed
    // otherwise (and also when a picture copies onto itself, so that nothing
    // is read after it was overwritten).
    const bool indexed = NativePixels::isIndexed(target.format());
    const bool sameStorage =
        from.format() == target.format() && (!indexed || from.colorTable() == target.colorTable());
    QImage plane;
    QPoint origin;
    if (sameStorage && &source != owner_) {
        plane = from;
    } else if (sameStorage) {
        plane = from.copy(needed);
        origin = needed.topLeft();
    } else {
        origin = needed.topLeft();
        // Alpha is dropped unless the target keeps it: a colour is what
        // Pixel() reports, whatever its alpha.
        const QImage colors = from.copy(needed).convertToFormat(
            target.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (indexed) {
            plane = QImage(needed.size(), target.format());
            plane.setColorTable(target.colorTable());
            NativePixels mapped(plane, owner_->layout_.palette);
            for (int y = 0; y < colors.height(); ++y) {
                const auto* px = reinterpret_cast<const QRgb*>(colors.constScanLine(y));
                for (int x = 0; x < colors.width(); ++x) {
                    mapped.put(x, y, mapped.encode(px[x]));
                }
            }
        } else {
            plane = colors.format() == target.format() ? colors
                                                       : colors.convertToFormat(target.format());
        }
    }

    const int depth = target.depth();
    const bool oneToOne = sourceWidth == destWidth && depth >= 8;
    const int bytesPerPixel = depth / 8;
    const size_t rowBytes = (size_t(written.width()) * size_t(depth) + 7) / 8;
    const bool wholeBytes = written.left() * depth % 8 == 0 && written.width() * depth % 8 == 0;
    for (size_t j = 0; j < rows.size(); ++j) {
        const uchar* in = plane.constScanLine(rows[j] - origin.y());
        uchar* out = target.scanLine(written.top() + int(j));
        // An enlarging stretch repeats each source row: a repeat is the row
        // just written, copied whole (the magnifier does this on every move).
        if (j > 0 && rows[j] == rows[j - 1] && wholeBytes) {
            const uchar* previous = target.constScanLine(written.top() + int(j) - 1);
            const qsizetype at = qsizetype(written.left()) * depth / 8;
            std::memcpy(out + at, previous + at, rowBytes);
            continue;
        }
        if (oneToOne) {
            std::memcpy(out + qsizetype(written.left()) * bytesPerPixel,
                        in + qsizetype(columns.front() - origin.x()) * bytesPerPixel,
                        size_t(written.width()) * size_t(bytesPerPixel));
            continue;
        }
        // A stretch runs on every pointer move (the magnifier): whole-byte
        // pixels are copied directly, the rest through their bit packing.
        const int ox = origin.x();
        switch (depth) {
        case 32: {
            auto* o = reinterpret_cast<quint32*>(out) + written.left();
            const auto* p = reinterpret_cast<const quint32*>(in);
            for (size_t i = 0; i < columns.size(); ++i) {
                o[i] = p[columns[i] - ox];
            }
            break;
        }
        case 24: {
            uchar* o = out + qsizetype(written.left()) * 3;
            for (size_t i = 0; i < columns.size(); ++i, o += 3) {
                const uchar* p = in + qsizetype(columns[i] - ox) * 3;
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            }
            break;
        }
        case 16: {
            auto* o = reinterpret_cast<quint16*>(out) + written.left();
            const auto* p = reinterpret_cast<const quint16*>(in);
            for (size_t i = 0; i < columns.size(); ++i) {
                o[i] = p[columns[i] - ox];
            }
            break;
        }
        case 8: {
            uchar* o = out + written.left();
            for (size_t i = 0; i < columns.size(); ++i) {
                o[i] = in[columns[i] - ox];
            }
            break;
        }
        default:
            for (size_t i = 0; i < columns.size(); ++i) {
                NativePixels::write(out, written.left() + int(i), depth,
                                    NativePixels::read(in, columns[i] - ox, depth));
            }
        }
    }
    owner_->changed(written);
}

void Canvas::FillRect(const TRect& rect, TColor color) {
    QImage& image = owner_->image_;
    if (image.isNull()) {
        return;
    }
    const QRect area = boundedRect(rect.Left, rect.Top, rect.Right, rect.Bottom, drawableArea());
    if (area.isEmpty()) {
        return;
    }
    NativePixels pixels(image, owner_->layout_.palette);
    pixels.fill(area, pixels.encode(toRgb(color)));
    owner_->changed(area);
}
