#include "platform/native_pixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

NativePixels::NativePixels(QImage& image, const std::vector<QRgb>& palette)
    : image_(image), stride_(image.bytesPerLine()), palette_(palette), depth_(image.depth()),
      indexed_(isIndexed(image.format())) {
    if (indexed_ && palette_.empty()) {
        const QList<QRgb> table = image.colorTable();
        palette_.assign(table.begin(), table.end());
    }
}

std::uint32_t NativePixels::encode(QRgb color) {
    color |= 0xFF000000u;
    if (!indexed_) {
        return packed(color);
    }
    const auto found = cache_.constFind(color);
    if (found != cache_.constEnd()) {
        return *found;
    }
    // A colour the colour table holds exactly keeps it, even where only the
    // black padding beyond a short palette has it, so that a patch copied
    // out and back comes back in the same colours. Any other colour becomes
    // the nearest colour of the palette.
    const QList<QRgb> table = image_.colorTable();
    const qsizetype exact = table.indexOf(color);
    const auto value = std::uint32_t(exact >= 0 ? int(exact) : nearestIndex(palette_, color));
    cache_.insert(color, value);
    return value;
}

std::uint32_t NativePixels::packed(QRgb color) const {
    // Let Qt pack the colour the way it reads the format back. What it gave
    // is kept for the thread, since a drawing makes a NativePixels for each
    // line and a 1-pixel picture costs an allocation; the colours drawn are
    // few, and the store is emptied should it fill.
    constexpr qsizetype kMostKept = 1 << 16;
    static thread_local QHash<quint64, std::uint32_t> known;
    const quint64 key = (quint64(image_.format()) << 32) | color;
    const auto found = known.constFind(key);
    if (found != known.constEnd()) {
        return *found;
    }
    QImage one(1, 1, image_.format());
    one.setPixel(0, 0, color);
    const std::uint32_t value = read(one.constScanLine(0), 0, depth_);
    if (known.size() >= kMostKept) {
        known.clear();
    }
    known.insert(key, value);
    return value;
}

void NativePixels::fill(const QRect& area, std::uint32_t value) {
    const QRect r = area.intersected(image_.rect());
    if (r.isEmpty()) {
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* row = rowToWrite(y);
        switch (depth_) {
        case 8:
            std::memset(row + r.left(), int(value), size_t(r.width()));
            break;
        case 16:
            std::fill_n(reinterpret_cast<quint16*>(row) + r.left(), r.width(), quint16(value));
            break;
        case 32:
            std::fill_n(reinterpret_cast<quint32*>(row) + r.left(), r.width(), quint32(value));
            break;
        default:
            for (int x = r.left(); x <= r.right(); ++x) {
                write(row, x, depth_, value);
            }
            break;
        }
    }
}

std::uint32_t NativePixels::read(const uchar* row, int x, int depth) {
    switch (depth) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
        return row[x];
    case 16: {
        quint16 v;
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    }
    case 24: {
        const uchar* p = row + 3 * x;
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
    default: {
        quint32 v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

void NativePixels::write(uchar* row, int x, int depth, std::uint32_t value) {
    switch (depth) {
    case 1: {
        const uchar bit = uchar(0x80u >> (x & 7));
        if (value & 1u) {
            row[x >> 3] |= bit;
        } else {
            row[x >> 3] &= uchar(~bit);
        }
        break;
    }
    case 8:
        row[x] = uchar(value);
        break;
    case 16: {
        const quint16 v = quint16(value);
        std::memcpy(row + 2 * x, &v, 2);
        break;
    }
    case 24: {
        uchar* p = row + 3 * x;
        p[0] = uchar(value);
        p[1] = uchar(value >> 8);
        p[2] = uchar(value >> 16);
        break;
    }
    default: {
        const quint32 v = value;
        std::memcpy(row + 4 * x, &v, 4);
        break;
    }
    }
}

int NativePixels::nearestIndex(const std::vector<QRgb>& palette, QRgb color) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(color);
        const int dg = qGreen(palette[i]) - qGreen(color);
        const int db = qBlue(palette[i]) - qBlue(color);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
            if (distance == 0) {
                break;
            }
        }
    }
    return best;
}
