/*
 * Reads and writes Windows bitmap files, turning stored rows into a QImage and back while keeping
 * the file's own layout in a BmpLayout. Decoding goes through one Reader, which parses the
 * headers, checks them, reads masks and palette, and only then allocates the picture and fills it;
 * each step relies on the fields the earlier ones set. Encoding settles header, masks and palette
 * first, writes them as one block, then passes rows from OverlaidRows through RowWriter to the
 * sink in chunks. Both directions share the stride rule, the Channel arithmetic and
 * effectiveMasks, so they must change together. Bad input is reported by throwing GrafeltoError.
 */
#include "platform/bmp_codec.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/bitmap.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/large_image.h"
#include "platform/native_pixels.h"
#include "platform/work_progress.h"

namespace bmp {
namespace {

// The compression methods a header can name.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kLargestInfoHeader = 124;

// "sRGB" as the colour-space tag of version 4 and 5 headers, and the
// rendering intent written into version 5 headers.
constexpr std::uint32_t kColorSpaceSrgb = 0x73524742;
constexpr std::uint32_t kIntentImages = 4;

// Headers of 12 bytes have 16-bit dimensions and three-byte palette entries; the others accepted
// here share the field positions of the 40-byte one. Both readHeaders and encode rely on this, so
// a size added here needs its fields handled in both places.
bool isKnownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Bytes in one stored row, padded to a multiple of four.
qint64 strideOf(qint64 width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// One channel of a bit-field layout: its mask, where it starts and the
// largest value it holds. Channels are scaled to and from 8 bits with
// rounding, so a channel of 8 bits or fewer reads back what was written.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // Nothing for a mask whose bits are not one run.
    static std::optional<Channel> of(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask == 0) {
            return c;
        }
        c.shift = std::countr_zero(mask);
        c.max = mask >> c.shift;
        // A run of ones plus one shares no bit with itself: 0x3F & 0x40 is 0. Mask 0x0500 shifts
        // down to 5, and 5 & 6 is 4, so it is refused. A mask of all 32 bits passes because max +
        // 1 wraps to 0.
        if ((c.max & (c.max + 1)) != 0) {
            return std::nullopt;
        }
        return c;
    }

    // Returns the channel as 0 to 255, or `absent` when the layout has no such channel; callers
    // pass 0 for colours and 255 for alpha. Adding half of max rounds to nearest: a 5-bit 16
    // becomes (16 * 255 + 15) / 31 = 132. The 64-bit product is needed because a wide mask would
    // overflow 32 bits.
    int expand(std::uint32_t pixel, int absent) const {
        if (max == 0) {
            return absent;
        }
        const std::uint64_t v = (pixel & mask) >> shift;
        return int((v * 255 + max / 2) / max);
    }

    // The inverse of expand for a value from 0 to 255. The 132 that a 5-bit 16 expands to goes
    // back as (132 * 31 + 127) / 255 = 16. An absent channel adds no bits, so the results of
    // several channels can be joined with OR.
    std::uint32_t pack(int value) const {
        if (max == 0) {
            return 0;
        }
        const std::uint64_t v = (std::uint64_t(value) * max + 127) / 255;
        return std::uint32_t(v << shift) & mask;
    }
};

// Compared as a whole to find layouts whose pixels match a QImage format and need no unpacking.
// All four at zero means that the layout names no masks.
struct Masks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    friend bool operator==(const Masks&, const Masks&) = default;
};

constexpr Masks kMasks555{0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks kMasks565{0xF800, 0x07E0, 0x001F, 0};
constexpr Masks kMasks888{0xFF0000, 0xFF00, 0xFF, 0};
constexpr Masks kMasks8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// The masks a 16- or 32-bit layout stands for: its own, or the defaults of
// an uncompressed file.
Masks effectiveMasks(const BmpLayout& layout) {
    const Masks given{layout.redMask, layout.greenMask, layout.blueMask, layout.alphaMask};
    if (given != Masks{}) {
        return given;
    }
    return layout.bitCount == 16 ? kMasks555 : kMasks888;
}

// How the stored rows become QImage rows.
enum class RowKind {
    Copy,        // the bytes are the QImage's bytes
    Nibbles,     // 4-bit indices, one per byte of an Indexed8 row
    Rgb555,      // a straight copy whose unused top bit is cleared
    Opaque32,    // a straight copy whose unused fourth byte becomes 0xFF
    Reserved32,  // a straight copy; the fourth byte decides below
    Masks,       // channels unpacked through the masks
};

// Decodes one file, and is meant for a single call of run() or size(): the fields start at their
// defaults and are not reset between calls. It keeps references to the source and the name, so
// both must outlive it.
class Reader {
public:
    Reader(ByteSource& source, const QString& name) : source_(source), name_(name) {}

    Decoded run();
    // Needs only the headers and the checks on dimensions and bit count. A file whose compression,
    // palette or pixel data run() would refuse can therefore still report a size.
    QSize size() {
        readHeaders();
        checkSize();
        return QSize(int(width_), int(height_));
    }

private:
    [[noreturn]] void fail(const QString& reason) const {
        throw GrafeltoError(
            QStringLiteral("Cannot read the bitmap \"%1\": %2.").arg(name_, reason));
    }

    // The steps of run(), in order.
    void readHeaders();
    void checkSize() const;
    void checkCompression() const;
    void readColours();
    BmpLayout layout() const;
    QImage decodePixels(const Masks& masks);

    void readMasks(const uchar* infoHeader);
    void checkMasks() const;
    void readPalette(qint64 start, qint64 count, int entrySize);
    QImage allocate(QImage::Format format) const;
    void readRows(QImage& image, RowKind kind);
    QImage decodeRle(bool fourBits);
    void walkRle(const uchar* data, qint64 available, bool fourBits, QImage* image) const;

    // Maps a row's place in the file to its place in the picture. Files run bottom to top unless
    // marked otherwise: with a height of 10, stored row 0 is picture row 9.
    int row(qint64 storedRow) const { return int(topDown_ ? storedRow : height_ - 1 - storedRow); }
    bool hasMasks() const { return compression_ == kBitFields || compression_ == kAlphaBitFields; }

    ByteSource& source_;
    const QString& name_;
    // Room for the file header and the longest information header together, which readHeaders asks
    // for in one read.
    std::array<uchar, kFileHeaderSize + kLargestInfoHeader + 16> head_{};
    const uchar* info_ = nullptr;  // the information header, in head_ or the source
    std::uint32_t pixelOffset_ = 0;
    std::uint32_t headerSize_ = 0;
    bool core_ = false;
    std::uint32_t compression_ = kRgb;
    std::uint32_t colorsUsed_ = 0;
    int dotsPerMeterX_ = 0;
    int dotsPerMeterY_ = 0;
    // Grows as readMasks and readColours pass each block, and finally gives the smallest pixel
    // offset that is accepted.
    qint64 headerEnd_ = 0;  // where the headers, masks and palette end
    qint64 width_ = 0;
    qint64 height_ = 0;
    int bitCount_ = 0;
    bool topDown_ = false;
    // The masks as the file states them, until decodePixels puts the effective ones in their place
    // for readRows.
    Masks masks_;
    // Holds just the entries the file has; allocate pads a copy for the QImage, so the layout
    // keeps the file's own count.
    std::vector<QRgb> palette_;
};

// The order matters: the size check comes before the bit count is used as a shift or divisor, and
// layout() supplies the masks that decodePixels works with.
Decoded Reader::run() {
    readHeaders();
    checkSize();
    checkCompression();
    readColours();
    Decoded out;
    out.layout = layout();
    out.image = decodePixels(effectiveMasks(out.layout));
    // A resolution is applied only when both directions are positive; otherwise the QImage keeps
    // its default one.
    if (dotsPerMeterX_ > 0 && dotsPerMeterY_ > 0) {
        out.image.setDotsPerMeterX(dotsPerMeterX_);
        out.image.setDotsPerMeterY(dotsPerMeterY_);
    }
    return out;
}

// The file header and the information header, of any known kind.
void Reader::readHeaders() {
    const qint64 size = source_.size();
    // The four extra bytes are the size field that opens the information header, which must be
    // known before the rest can be read.
    if (size < kFileHeaderSize + 4) {
        fail(QStringLiteral("the file is too short to be a bitmap"));
    }
    const uchar* start = source_.read(0, kFileHeaderSize + 4, head_.data());
    if (start[0] != 'B' || start[1] != 'M') {
        fail(QStringLiteral("it does not start with the bitmap signature \"BM\""));
    }
    pixelOffset_ = qFromLittleEndian<quint32>(start + 10);
    headerSize_ = qFromLittleEndian<quint32>(start + 14);
    if (!isKnownHeaderSize(headerSize_)) {
        fail(QStringLiteral(
                 "its information header of %1 bytes is of a kind this program does not read")
                 .arg(headerSize_));
    }
    // The sum is made in 64 bits, so it cannot wrap around.
    if (kFileHeaderSize + headerSize_ > size) {
        fail(QStringLiteral("the file ends inside its header"));
    }
    // Reads again from the start of the file, now with the whole information header. read() may
    // return a pointer to the source's own memory instead of filling the buffer, so the returned
    // pointer is what counts, not head_.
    info_ = source_.read(0, kFileHeaderSize + headerSize_, head_.data()) + kFileHeaderSize;
    core_ = headerSize_ == 12;
    // The 12-byte header has unsigned 16-bit dimensions and no compression, resolution or colour
    // count, so those fields keep their defaults: uncompressed, with a full palette and rows from
    // the bottom up.
    if (core_) {
        width_ = qFromLittleEndian<quint16>(info_ + 4);
        height_ = qFromLittleEndian<quint16>(info_ + 6);
        bitCount_ = qFromLittleEndian<quint16>(info_ + 10);
    } else {
        width_ = std::int32_t(qFromLittleEndian<quint32>(info_ + 4));
        height_ = std::int32_t(qFromLittleEndian<quint32>(info_ + 8));
        bitCount_ = qFromLittleEndian<quint16>(info_ + 14);
        compression_ = qFromLittleEndian<quint32>(info_ + 16);
        dotsPerMeterX_ = std::int32_t(qFromLittleEndian<quint32>(info_ + 24));
        dotsPerMeterY_ = std::int32_t(qFromLittleEndian<quint32>(info_ + 28));
        colorsUsed_ = qFromLittleEndian<quint32>(info_ + 32);
        // A negative height marks rows stored from the top down. The sign moves into topDown_ and
        // height_ becomes positive; -2147483648 can be negated too, because height_ has 64 bits. A
        // negative width has no such meaning and is left for checkSize to refuse.
        topDown_ = height_ < 0;
        height_ = topDown_ ? -height_ : height_;
    }
}

// Dimensions and bit count, before anything is allocated for them.
void Reader::checkSize() const {
    if (width_ <= 0 || height_ <= 0) {
        fail(QStringLiteral("its width or height is zero or negative"));
    }
    // The product is taken in 64 bits, where two sides read from 32-bit fields cannot overflow.
    // After this check both sides are narrowed to int elsewhere.
    if (width_ > Bitmap::kMaxSide || height_ > Bitmap::kMaxSide ||
        width_ * height_ > Bitmap::kMaxPixels) {
        fail(QStringLiteral("its size of %1 x %2 pixels is larger than this program can hold")
                 .arg(width_)
                 .arg(height_));
    }
    const bool knownBitCount =
        core_ ? (bitCount_ == 1 || bitCount_ == 4 || bitCount_ == 8 || bitCount_ == 24)
              : (bitCount_ == 1 || bitCount_ == 4 || bitCount_ == 8 || bitCount_ == 16 ||
                 bitCount_ == 24 || bitCount_ == 32);
    if (!knownBitCount) {
        fail(QStringLiteral("its bit count of %1 is not supported").arg(bitCount_));
    }
}

void Reader::checkCompression() const {
    switch (compression_) {
    case kRgb:
        break;
    case kRle8:
    case kRle4:
        // walkRle works out its row limit from bitCount_ but unpacks by compression method, so the
        // two must agree.
        if (bitCount_ != (compression_ == kRle8 ? 8 : 4)) {
            fail(QStringLiteral("it is run-length compressed for %1 bits per pixel but holds %2")
                     .arg(compression_ == kRle8 ? 8 : 4)
                     .arg(bitCount_));
        }
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (bitCount_ != 16 && bitCount_ != 32) {
            fail(QStringLiteral("it has colour masks but %1 bits per pixel").arg(bitCount_));
        }
        break;
    case kJpeg:
    case kPng:
        fail(QStringLiteral(
            "it holds a JPEG or PNG image inside, which this program does not read"));
    default:
        fail(QStringLiteral("its compression method %1 is not supported").arg(compression_));
    }
}

// The colour masks and the palette, and where the pixel data may begin.
void Reader::readColours() {
    // Must be set before readMasks, which adds the masks that follow a 40-byte header, and the
    // palette is then read from the sum.
    headerEnd_ = kFileHeaderSize + headerSize_;
    if (hasMasks()) {
        readMasks(info_);
    }
    if (bitCount_ <= 8) {
        const std::uint32_t maxColors = 1u << bitCount_;
        if (colorsUsed_ > maxColors) {
            fail(QStringLiteral("its palette of %1 colours is larger than %2 bits per pixel allow")
                     .arg(colorsUsed_)
                     .arg(bitCount_));
        }
        // A colour count of zero stands for a full palette, so an 8-bit file with 0 here has 256
        // entries. encode writes the count by the same rule.
        const qint64 count = colorsUsed_ == 0 ? maxColors : colorsUsed_;
        const int entrySize = core_ ? 3 : 4;
        readPalette(headerEnd_, count, entrySize);
        headerEnd_ += count * entrySize;
    }
    // A gap between the palette and the pixels is accepted; only an overlap is refused.
    if (pixelOffset_ < headerEnd_) {
        fail(QStringLiteral("its pixel data would start inside its header or palette"));
    }
    // At least one byte of pixel data exists after this, so the amount decodeRle reads is above
    // zero.
    if (pixelOffset_ >= source_.size()) {
        fail(QStringLiteral("the file ends before its pixel data"));
    }
    if (hasMasks()) {
        checkMasks();
    }
}

BmpLayout Reader::layout() const {
    // Masks are recorded only if the file names them. Without them the fields stay zero, which
    // tells encode to write an uncompressed file again, not one with bit fields.
    BmpLayout layout;
    layout.bitCount = bitCount_;
    layout.headerSize = headerSize_;
    layout.topDown = topDown_;
    layout.palette = palette_;
    if (hasMasks()) {
        layout.redMask = masks_.red;
        layout.greenMask = masks_.green;
        layout.blueMask = masks_.blue;
        layout.alphaMask = masks_.alpha;
    }
    return layout;
}

// The QImage format nearest to the stored pixels, and the pixels read into it.
QImage Reader::decodePixels(const Masks& masks) {
    if (compression_ == kRle8 || compression_ == kRle4) {
        return decodeRle(compression_ == kRle4);
    }
    QImage::Format format = QImage::Format_Invalid;
    RowKind kind = RowKind::Copy;
    switch (bitCount_) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
        format = QImage::Format_Indexed8;
        kind = RowKind::Nibbles;
        break;
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 16:
        if (masks == kMasks555) {
            format = QImage::Format_RGB555;
            kind = RowKind::Rgb555;
        } else if (masks == kMasks565) {
            format = QImage::Format_RGB16;
        } else {
            format = masks.alpha != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            kind = RowKind::Masks;
        }
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    default:
        // Tested before the masks, because an uncompressed file also has kMasks888 as its
        // effective masks, but here the fourth byte may hold alpha. The picture starts as ARGB32
        // and readRows makes it RGB32 if those bytes are all zero.
        if (compression_ == kRgb) {
            format = QImage::Format_ARGB32;
            kind = RowKind::Reserved32;
        } else if (masks == kMasks888) {
            format = QImage::Format_RGB32;
            kind = RowKind::Opaque32;
        } else if (masks == kMasks8888) {
            format = QImage::Format_ARGB32;
        } else {
            format = masks.alpha != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            kind = RowKind::Masks;
        }
        break;
    }
    masks_ = masks;
    // The last row may lack its padding; every pixel must be there, and that
    // is known before the picture is allocated.
    const qint64 stride = strideOf(width_, bitCount_);
    // The bytes that hold pixels, without the padding. Three 24-bit pixels take 9 bytes in a
    // stride of 12, so two such rows need at least 12 + 9 = 21 bytes.
    const qint64 rowBytes = (width_ * bitCount_ + 7) / 8;
    if (stride * (height_ - 1) + rowBytes > source_.size() - pixelOffset_) {
        fail(QStringLiteral("the file ends before the last of its pixels"));
    }
    QImage image = allocate(format);
    readRows(image, kind);
    return image;
}

// Headers of 52 bytes and more hold the masks at offset 40, in the place where they would follow a
// 40-byte header. The 52-byte one ends after blue, so alpha is read only from 56 bytes up. The
// 12-byte header does not get here, as its compression stays kRgb.
void Reader::readMasks(const uchar* info) {
    std::array<uchar, 16> buffer{};
    const uchar* p = info + 40;
    bool hasAlpha = headerSize_ >= 56;
    if (headerSize_ == 40) {
        // The masks follow the 40-byte header.
        hasAlpha = compression_ == kAlphaBitFields;
        const qint64 maskBytes = hasAlpha ? 16 : 12;
        headerEnd_ += maskBytes;
        if (kFileHeaderSize + 40 + maskBytes > source_.size()) {
            fail(QStringLiteral("the file ends inside its colour masks"));
        }
        p = source_.read(kFileHeaderSize + 40, maskBytes, buffer.data());
    }
    masks_ =
        Masks{qFromLittleEndian<quint32>(p), qFromLittleEndian<quint32>(p + 4),
              qFromLittleEndian<quint32>(p + 8), hasAlpha ? qFromLittleEndian<quint32>(p + 12) : 0};
}

// Each mask must be one run of bits inside the pixel, apart from the others.
void Reader::checkMasks() const {
    const std::uint32_t allowed = bitCount_ == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const std::uint32_t all[4] = {masks_.red, masks_.green, masks_.blue, masks_.alpha};
    std::uint32_t seen = 0;
    for (const std::uint32_t mask : all) {
        if (!Channel::of(mask) || (mask & ~allowed) != 0 || (mask & seen) != 0) {
            fail(QStringLiteral("its colour masks are invalid"));
        }
        seen |= mask;
    }
    if ((masks_.red | masks_.green | masks_.blue) == 0) {
        fail(QStringLiteral("its colour masks are invalid"));
    }
}

void Reader::readPalette(qint64 start, qint64 count, int entrySize) {
    const qint64 bytes = count * entrySize;
    if (start + bytes > source_.size()) {
        fail(QStringLiteral("its palette goes past the end of the file"));
    }
    std::vector<uchar> buffer(static_cast<size_t>(bytes));
    const uchar* p = source_.read(start, bytes, buffer.data());
    palette_.resize(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const uchar* entry = p + i * entrySize;
        // Entries are stored as blue, green, red; a fourth byte, where there is one, is ignored
        // and the colour is made opaque.
        palette_[size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    }
}

QImage Reader::allocate(QImage::Format format) const {
    QImage image = newPictureImage(int(width_), int(height_), format);
    if (image.isNull()) {
        fail(QStringLiteral("there is not enough memory for its %1 x %2 pixels")
                 .arg(width_)
                 .arg(height_));
    }
    // Pads the table to the full range of indices with black, so that an index past a short
    // palette still has a colour. A 4-bit file with 10 colours gets 16 entries; pixels are not
    // checked against the palette.
    if (NativePixels::isIndexed(format)) {
        QList<QRgb> table(palette_.begin(), palette_.end());
        table.resize(format == QImage::Format_Mono ? 2 : (bitCount_ == 4 ? 16 : 256),
                     qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

// Fills the picture from uncompressed rows. decodePixels has already made sure that the last pixel
// is in the file, and each read asks for rowBytes only, so padding missing from the last row is
// not touched.
void Reader::readRows(QImage& image, RowKind kind) {
    const qint64 stride = strideOf(width_, bitCount_);
    const qint64 rowBytes = (width_ * bitCount_ + 7) / 8;
    // Direct kinds are read into the scan line itself and need no buffer; the other two are
    // unpacked from one row of stored bytes.
    const bool direct = kind != RowKind::Nibbles && kind != RowKind::Masks;
    std::vector<uchar> buffer(direct ? 0 : size_t(rowBytes));
    const Channel red = *Channel::of(masks_.red);
    const Channel green = *Channel::of(masks_.green);
    const Channel blue = *Channel::of(masks_.blue);
    const Channel alpha = *Channel::of(masks_.alpha);
    const int width = int(width_);
    std::uint32_t reservedSeen = 0;

    for (qint64 stored = 0; stored < height_; ++stored) {
        // Reports on row 0 and each 256th row after it. Cancelling throws, which drops the partly
        // filled image.
        if ((stored & 255) == 0 && reportWorkProgress(stored, height_)) {
            throw WorkCancelled();
        }
        uchar* line = image.scanLine(row(stored));
        const qint64 offset = pixelOffset_ + stored * stride;
        if (direct) {
            const uchar* p = source_.read(offset, rowBytes, line);
            // The source may hand back its own memory instead of filling the scan line; the bytes
            // are then still to be copied.
            if (p != line) {
                std::memcpy(line, p, size_t(rowBytes));
            }
            if (kind == RowKind::Rgb555) {
                auto* px = reinterpret_cast<quint16*>(line);
                for (int x = 0; x < width; ++x) {
                    px[x] &= 0x7FFF;
                }
            } else if (kind == RowKind::Opaque32) {
                auto* px = reinterpret_cast<quint32*>(line);
                for (int x = 0; x < width; ++x) {
                    px[x] |= 0xFF000000u;
                }
            } else if (kind == RowKind::Reserved32) {
                // Gathers the bits of all pixels with OR, so one pass is enough to tell after the
                // loop whether any fourth byte was not zero.
                const auto* px = reinterpret_cast<const quint32*>(line);
                for (int x = 0; x < width; ++x) {
                    reservedSeen |= px[x];
                }
            }
            continue;
        }
        const uchar* p = source_.read(offset, rowBytes, buffer.data());
        if (kind == RowKind::Nibbles) {
            for (int x = 0; x < width; ++x) {
                // The left pixel is in the high half: byte 0x3A gives index 3 and then index 10.
                line[x] = (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
            }
        } else {
            auto* px = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = bitCount_ == 16 ? qFromLittleEndian<quint16>(p + 2 * x)
                                                        : qFromLittleEndian<quint32>(p + 4 * x);
                px[x] = qRgba(red.expand(v, 0), green.expand(v, 0), blue.expand(v, 0),
                              alpha.expand(v, 255));
            }
        }
    }

    // The fourth byte of an uncompressed 32-bit pixel is unused by the
    // format, but some programs keep alpha there. A picture whose fourth bytes
    // are all zero is opaque; otherwise the bytes are kept as alpha, so that
    // saving writes them back.
    if (kind == RowKind::Reserved32 && (reservedSeen & 0xFF000000u) == 0) {
        // RGB32 expects 0xFF in the fourth byte, so it is set before the format is changed. The
        // reinterpretation keeps the pixel memory, as both formats have 32 bits.
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                px[x] |= 0xFF000000u;
            }
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
}

// Two passes over the compressed bytes: the first only checks them, so that a
// file that is short or malformed is refused before the picture it claims is
// allocated; the second writes the pixels.
QImage Reader::decodeRle(bool fourBits) {
    const qint64 available = source_.size() - pixelOffset_;
    std::vector<uchar> buffer(static_cast<size_t>(available));
    const uchar* data = source_.read(pixelOffset_, available, buffer.data());
    walkRle(data, available, fourBits, nullptr);
    QImage image = allocate(QImage::Format_Indexed8);
    // Moves, early row ends and an early end of the picture leave pixels that no run writes; they
    // must read as index 0 and not as whatever the memory held.
    image.fill(0);
    walkRle(data, available, fourBits, &image);
    return image;
}

// Follows the runs and marks of compressed pixels, writing them into `image`
// unless it is null.
void Reader::walkRle(const uchar* data, qint64 available, bool fourBits, QImage* image) const {
    const QString runPastRow =
        QStringLiteral("a run of compressed pixels goes past the end of a row");
    const QString runPastPicture =
        QStringLiteral("a run of compressed pixels goes past the end of the picture");
    const QString truncated =
        QStringLiteral("the file ends before the end of its compressed pixels");

    // Some writers (ImageMagick) code each row out to its padded length, so
    // a run may reach into the padding; what lies there is dropped. A run
    // beyond the padded row is an error.
    const qint64 rowLimit = strideOf(width_, bitCount_) * 8 / bitCount_;
    qint64 x = 0;
    qint64 stored = 0;
    qint64 i = 0;
    while (true) {
        if (i + 2 > available) {
            // Without an end-of-picture mark, the rows must all be there.
            if (stored >= height_ || (stored == height_ - 1 && x >= width_)) {
                return;
            }
            fail(truncated);
        }
        const int count = data[i];
        const int code = data[i + 1];
        i += 2;
        if (count > 0) {
            // A run of one index (RLE8) or of two alternating indices (RLE4).
            if (stored >= height_) {
                fail(runPastPicture);
            }
            if (x + count > rowLimit) {
                fail(runPastRow);
            }
            const qint64 from = x;
            x += count;
            if (!image) {
                continue;
            }
            // The part of the run inside the visible width. With a width of 5, a run of 5 from x =
            // 3 shows 2 pixels. If the run starts in the padding, shown is 0 and the pointer is
            // held at the row's end.
            const qint64 shown = std::clamp<qint64>(width_ - from, 0, count);
            uchar* line = image->scanLine(row(stored)) + std::min(from, width_);
            if (fourBits) {
                for (qint64 k = 0; k < shown; ++k) {
                    line[k] = uchar((k & 1) ? (code & 0x0F) : (code >> 4));
                }
            } else {
                std::memset(line, code, size_t(shown));
            }
            continue;
        }
        switch (code) {
        case 0:  // end of row
            x = 0;
            ++stored;
            break;
        case 1:  // end of picture; what was not reached stays index 0
            return;
        case 2:  // move right and down
            if (i + 2 > available) {
                fail(truncated);
            }
            // The offsets are unsigned, so a move goes only right and down. They are not checked
            // here; the next run or literal checks the position it reaches.
            x += data[i];
            stored += data[i + 1];
            i += 2;
            break;
        default: {
            // Literal indices, padded to an even number of bytes.
            const qint64 bytes = fourBits ? (code + 1) / 2 : code;
            if (i + bytes > available) {
                fail(truncated);
            }
            if (stored >= height_) {
                fail(runPastPicture);
            }
            if (x + code > rowLimit) {
                fail(runPastRow);
            }
            const uchar* literal = data + i;
            if (image) {
                const qint64 shown = std::clamp<qint64>(width_ - x, 0, code);
                uchar* line = image->scanLine(row(stored)) + std::min(x, width_);
                if (fourBits) {
                    for (qint64 k = 0; k < shown; ++k) {
                        line[k] =
                            uchar((k & 1) ? (literal[k >> 1] & 0x0F) : (literal[k >> 1] >> 4));
                    }
                } else {
                    std::memcpy(line, literal, size_t(shown));
                }
            }
            x += code;
            // Three bytes of literals advance by (3 + 1) & ~1 = 4. The limit covers a file that
            // ends right after its literals without the padding byte, so that `i` does not go past
            // the data.
            i = std::min(available, i + ((bytes + 1) & ~qint64(1)));
            break;
        }
        }
    }
}

// Fills `out` with the stored form of row `y`.
class RowWriter {
public:
    RowWriter(const QImage& image, const BmpLayout& layout, std::vector<QRgb> palette)
        : image_(image), layout_(layout), palette_(std::move(palette)),
          masks_(effectiveMasks(layout)) {
        const QImage::Format f = image.format();
        const int bits = layout.bitCount;
        // Told apart from the effective masks because an ARGB32 picture in a 32-bit layout without
        // masks is copied whole, alpha included. That matches the Reserved32 reading, which keeps
        // a fourth byte that is not zero everywhere.
        const bool noMasks =
            Masks{layout.redMask, layout.greenMask, layout.blueMask, layout.alphaMask} == Masks{};
        if (bits == 1 && f == QImage::Format_Mono) {
            mode_ = Mode::Copy;
        } else if ((bits == 4 || bits == 8) && f == QImage::Format_Indexed8) {
            mode_ = bits == 4 ? Mode::Nibbles : Mode::Copy;
        } else if (bits == 16 && ((f == QImage::Format_RGB555 && masks_ == kMasks555) ||
                                  (f == QImage::Format_RGB16 && masks_ == kMasks565))) {
            mode_ = Mode::Copy;
        } else if (bits == 24 && f == QImage::Format_BGR888) {
            mode_ = Mode::Copy;
        } else if (bits == 32 && f == QImage::Format_RGB32 && masks_ == kMasks888) {
            mode_ = Mode::Rgb32;
        } else if (bits == 32 && f == QImage::Format_ARGB32 && (noMasks || masks_ == kMasks8888)) {
            mode_ = Mode::Copy;
        } else {
            mode_ = Mode::Convert;
        }
        // Dereferenced without a test, so each mask in the layout must be zero or one run of bits,
        // as checkMasks ensures for layouts that were read from a file.
        red_ = *Channel::of(masks_.red);
        green_ = *Channel::of(masks_.green);
        blue_ = *Channel::of(masks_.blue);
        alpha_ = *Channel::of(masks_.alpha);
    }

    // Writes row `line` of the picture (its scan line, or a copy with
    // overlays in it) as a row of the file.
    void fill(const uchar* line, uchar* out) const {
        const int w = image_.width();
        const int bits = layout_.bitCount;
        switch (mode_) {
        case Mode::Copy:
            std::memcpy(out, line, size_t((qint64(w) * bits + 7) / 8));
            return;
        case Mode::Nibbles:
            for (int x = 0; x < w; ++x) {
                const uchar v = line[x] & 0x0F;
                // An even pixel assigns the byte and so clears what an earlier row left in a
                // reused chunk; an odd one adds its half. Indices 1, 2, 3 become 0x12, 0x30.
                out[x >> 1] = (x & 1) ? uchar(out[x >> 1] | v) : uchar(v << 4);
            }
            return;
        case Mode::Rgb32: {
            const auto* px = reinterpret_cast<const quint32*>(line);
            for (int x = 0; x < w; ++x) {
                // The fourth byte is written as zero because RGB32 keeps 0xFF there. An
                // uncompressed file with all of them zero is read back as RGB32.
                qToLittleEndian<quint32>(px[x] & 0x00FFFFFFu, out + 4 * x);
            }
            return;
        }
        case Mode::Convert:
            break;
        }
        // Pixels whose holder does not match the layout go through colours.
        QImage row(line, w, 1, image_.bytesPerLine(), image_.format());
        row.setColorTable(image_.colorTable());
        const QImage argb = row.convertToFormat(QImage::Format_ARGB32);
        const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(0));
        for (int x = 0; x < w; ++x) {
            const QRgb c = px[x];
            if (bits == 1 || bits == 4 || bits == 8) {
                // Indices refer to palette_, the same entries that encode writes into the file,
                // and not to the image's own colour table.
                const std::uint32_t index = std::uint32_t(NativePixels::nearestIndex(palette_, c));
                if (bits == 8) {
                    out[x] = uchar(index);
                } else if (bits == 4) {
                    out[x >> 1] = (x & 1) ? uchar(out[x >> 1] | index) : uchar(index << 4);
                } else {
                    NativePixels::write(out, x, 1, index);
                }
            } else if (bits == 24) {
                out[3 * x] = uchar(qBlue(c));
                out[3 * x + 1] = uchar(qGreen(c));
                out[3 * x + 2] = uchar(qRed(c));
            } else {
                const std::uint32_t v = red_.pack(qRed(c)) | green_.pack(qGreen(c)) |
                                        blue_.pack(qBlue(c)) | alpha_.pack(qAlpha(c));
                if (bits == 16) {
                    qToLittleEndian<quint16>(v, out + 2 * x);
                } else {
                    qToLittleEndian<quint32>(v, out + 4 * x);
                }
            }
        }
    }

private:
    enum class Mode { Copy, Nibbles, Rgb32, Convert };

    const QImage& image_;
    const BmpLayout& layout_;
    std::vector<QRgb> palette_;
    Masks masks_;
    Mode mode_ = Mode::Convert;
    Channel red_;
    Channel green_;
    Channel blue_;
    Channel alpha_;
};

// Row `y` of the picture with the overlays that cross it written over it.
// The overlays are filed by bands of rows, so that a row looks only at
// those of its band, however many there are.
class OverlaidRows {
public:
    OverlaidRows(const QImage& image, std::span<const Overlay> overlays)
        : image_(image), overlays_(overlays) {
        const QRect inside = image.rect();
        for (const Overlay& o : overlays) {
            // Matching formats let row() copy pixel bytes without conversion, and lying fully
            // inside keeps its writes within scratch_. encode builds this object before it writes
            // anything, so a misfit is reported with the sink untouched.
            if (o.image.format() != image.format() ||
                !inside.contains(QRect(o.at, o.image.size()))) {
                throw GrafeltoError(
                    QStringLiteral("The markers drawn into the picture do not fit it."));
            }
        }
        if (overlays.empty()) {
            return;
        }
        scratch_.resize(size_t(image.bytesPerLine()));
        bands_.resize(std::size_t(image.height() / kBand) + 1);
        for (std::size_t i = 0; i < overlays.size(); ++i) {
            const Overlay& o = overlays[i];
            if (o.image.height() <= 0) {
                continue;
            }
            const int last = o.at.y() + o.image.height() - 1;
            // An overlay is filed under each band it touches: with kBand at 64, one from y = 60
            // with a height of 10 ends at 69 and goes into bands 0 and 1. Indices are added in
            // rising order, so where overlays cover each other the later one wins.
            for (int band = o.at.y() / kBand; band <= last / kBand; ++band) {
                bands_[std::size_t(band)].push_back(std::uint32_t(i));
            }
        }
    }

    // Returns the picture's own scan line if no overlay crosses it, otherwise scratch_. The result
    // must be used before the next call, which may overwrite scratch_.
    const uchar* row(int y) {
        const uchar* line = image_.constScanLine(y);
        if (bands_.empty()) {
            return line;
        }
        bool copied = false;
        const int depth = image_.depth();
        for (const std::uint32_t index : bands_[std::size_t(y / kBand)]) {
            const Overlay& o = overlays_[index];
            // Sharing a band does not mean crossing this row, so the exact range is still tested.
            if (y < o.at.y() || y >= o.at.y() + o.image.height()) {
                continue;
            }
            // The row is copied once, at the first overlay that crosses it; later ones are laid
            // over the same copy.
            if (!copied) {
                std::memcpy(scratch_.data(), line, scratch_.size());
                copied = true;
            }
            const uchar* from = o.image.constScanLine(y - o.at.y());
            const int width = o.image.width();
            if (depth >= 8) {
                const int bytes = depth / 8;
                std::memcpy(scratch_.data() + qsizetype(o.at.x()) * bytes, from,
                            size_t(width) * size_t(bytes));
                continue;
            }
            // One bit a pixel, the first in the high bit of a byte or, in
            // Qt's other order, in the low one.
            const bool highFirst = image_.format() == QImage::Format_Mono;
            const auto bitOf = [highFirst](int x) {
                return uchar(highFirst ? 0x80 >> (x & 7) : 1 << (x & 7));
            };
            // An overlay may start in the middle of a byte, so bits are moved one by one. At x =
            // 10 in a Mono picture the target is byte 1, bit 0x20. Clear bits are written as well,
            // so the overlay is opaque.
            for (int i = 0; i < width; ++i) {
                const int x = o.at.x() + i;
                const uchar bit = bitOf(x);
                if ((from[i >> 3] & bitOf(i)) != 0) {
                    scratch_[size_t(x >> 3)] |= bit;
                } else {
                    scratch_[size_t(x >> 3)] &= uchar(~bit);
                }
            }
        }
        return copied ? scratch_.data() : line;
    }

private:
    static constexpr int kBand = 64;

    const QImage& image_;
    std::span<const Overlay> overlays_;
    std::vector<uchar> scratch_;
    std::vector<std::vector<std::uint32_t>> bands_;
};

}  // namespace

Decoded decode(ByteSource& source, const QString& name) {
    return Reader(source, name).run();
}

QSize size(ByteSource& source, const QString& name) {
    return Reader(source, name).size();
}

// Writes in the given layout as far as the picture allows and falls back where it does not fit.
// The checks that throw here come before the first write to the sink.
void encode(const QImage& image, const BmpLayout& given, ByteSink& sink,
            std::span<const Overlay> overlays) {
    if (image.isNull()) {
        throw GrafeltoError(QStringLiteral("There is no picture to write."));
    }
    OverlaidRows rows(image, overlays);
    BmpLayout layout = given;
    const int bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        layout = BmpLayout{};
    }
    const qint64 w = image.width();
    const qint64 h = image.height();
    std::uint32_t headerSize = layout.headerSize;
    // A 12-byte header cannot state 16 or 32 bits per pixel, nor a side above 65535; the 40-byte
    // one takes its place then.
    if (!isKnownHeaderSize(headerSize) ||
        (headerSize == 12 &&
         (layout.bitCount == 16 || layout.bitCount == 32 || w > 0xFFFF || h > 0xFFFF))) {
        headerSize = 40;
    }
    const bool core = headerSize == 12;
    const bool bitFields =
        (layout.bitCount == 16 || layout.bitCount == 32) &&
        (layout.redMask | layout.greenMask | layout.blueMask | layout.alphaMask) != 0;
    if (!bitFields) {
        layout.redMask = layout.greenMask = layout.blueMask = layout.alphaMask = 0;
    }
    // Rows from the top down are marked by a negative height, which the unsigned field of a core
    // header cannot hold.
    const bool topDown = layout.topDown && !core;

    std::vector<QRgb> palette;
    if (layout.bitCount <= 8) {
        // The layout's palette comes first, then the image's colour table, then black and white,
        // so at least one entry is there. It is cut to what the bit count can address.
        palette = layout.palette;
        if (palette.empty()) {
            const QList<QRgb> table = image.colorTable();
            palette.assign(table.begin(), table.end());
        }
        if (palette.empty()) {
            palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        }
        palette.resize(std::min<size_t>(palette.size(), size_t(1) << layout.bitCount));
        if (core) {
            // A core header has no colour count: its palette is always full.
            palette.resize(size_t(1) << layout.bitCount, qRgb(0, 0, 0));
        }
    }

    const qint64 maskBytes = headerSize == 40 && bitFields ? (layout.alphaMask != 0 ? 16 : 12) : 0;
    const int entrySize = core ? 3 : 4;
    // An 8-bit picture with a 40-byte header and 256 colours starts its pixels at 14 + 40 + 0 +
    // 1024 = 1078.
    const qint64 pixelOffset =
        kFileHeaderSize + headerSize + maskBytes + qint64(palette.size()) * entrySize;
    const qint64 stride = strideOf(w, layout.bitCount);
    const qint64 fileSize = pixelOffset + stride * h;
    // The file size and the pixel offset are stored in 32-bit fields, so a larger total could not
    // be stated.
    if (fileSize > 0xFFFFFFFFll) {
        throw GrafeltoError(QStringLiteral("The picture is too large to be written as a bitmap."));
    }

    // Zeroed, so fields not set below, such as the fourth byte of a palette entry, are written as
    // zero.
    std::vector<uchar> header(size_t(pixelOffset), 0);
    uchar* p = header.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(std::uint32_t(fileSize), p + 2);
    qToLittleEndian<quint32>(std::uint32_t(pixelOffset), p + 10);
    uchar* info = p + kFileHeaderSize;
    qToLittleEndian<quint32>(headerSize, info);
    if (core) {
        qToLittleEndian<quint16>(quint16(w), info + 4);
        qToLittleEndian<quint16>(quint16(h), info + 6);
        qToLittleEndian<quint16>(1, info + 8);
        qToLittleEndian<quint16>(quint16(layout.bitCount), info + 10);
    } else {
        qToLittleEndian<quint32>(std::uint32_t(w), info + 4);
        // A negative height converts to its two's complement, which readHeaders turns back into
        // topDown_ through its signed cast.
        qToLittleEndian<quint32>(std::uint32_t(topDown ? -h : h), info + 8);
        qToLittleEndian<quint16>(1, info + 12);
        qToLittleEndian<quint16>(quint16(layout.bitCount), info + 14);
        // Only after a 40-byte header must the method announce the fourth mask, because readMasks
        // takes the number of masks to skip from it.
        const std::uint32_t compression =
            !bitFields ? kRgb
                       : (headerSize == 40 && layout.alphaMask != 0 ? kAlphaBitFields : kBitFields);
        qToLittleEndian<quint32>(compression, info + 16);
        qToLittleEndian<quint32>(std::uint32_t(stride * h), info + 20);
        qToLittleEndian<quint32>(std::uint32_t(std::max(0, image.dotsPerMeterX())), info + 24);
        qToLittleEndian<quint32>(std::uint32_t(std::max(0, image.dotsPerMeterY())), info + 28);
        const bool fullPalette = palette.size() == (size_t(1) << layout.bitCount);
        // Zero stands for a full palette, so the count is written only for a shorter one;
        // readColours depends on it to find where the entries end.
        qToLittleEndian<quint32>(
            layout.bitCount <= 8 && !fullPalette ? std::uint32_t(palette.size()) : 0, info + 32);
        // The masks follow a 40-byte header and are part of the longer ones.
        uchar* masks = info + 40;
        if (bitFields) {
            qToLittleEndian<quint32>(layout.redMask, masks);
            qToLittleEndian<quint32>(layout.greenMask, masks + 4);
            qToLittleEndian<quint32>(layout.blueMask, masks + 8);
            // With three masks after a 40-byte header, or with a 52-byte header, the buffer ends
            // right after blue and a fourth write would go past it.
            if (maskBytes == 16 || headerSize >= 56) {
                qToLittleEndian<quint32>(layout.alphaMask, masks + 12);
            }
        }
        if (headerSize >= 108) {
            qToLittleEndian<quint32>(kColorSpaceSrgb, info + 56);
        }
        if (headerSize >= 124) {
            qToLittleEndian<quint32>(kIntentImages, info + 108);
        }
    }
    uchar* entries = p + kFileHeaderSize + headerSize + maskBytes;
    for (size_t i = 0; i < palette.size(); ++i) {
        uchar* e = entries + i * size_t(entrySize);
        e[0] = uchar(qBlue(palette[i]));
        e[1] = uchar(qGreen(palette[i]));
        e[2] = uchar(qRed(palette[i]));
    }
    sink.write(header.data(), qint64(header.size()));

    // Rows go out about a megabyte at a time: a write per row would cost a
    // system call each. Every mode writes all the bytes of a row's pixels,
    // so the padding stays zero.
    const RowWriter writer(image, layout, palette);
    // A stride of 3000 bytes gives 349 rows per chunk. A stride above a megabyte would give 0, so
    // at least one row is taken, and no more than the picture has.
    const qint64 rowsPerChunk = std::clamp<qint64>((qint64(1) << 20) / stride, 1, h);
    std::vector<uchar> chunk(size_t(rowsPerChunk * stride), 0);
    qint64 filled = 0;
    for (qint64 stored = 0; stored < h; ++stored) {
        // Mirrors Reader::row(): unless the layout is top-down, the last picture row is written
        // first. The row pointer is used up by fill before the next call of row().
        writer.fill(rows.row(int(topDown ? stored : h - 1 - stored)), chunk.data() + filled * stride);
        // The last row also flushes, so a final chunk that is only partly filled is written with
        // just the rows it holds.
        if (++filled == rowsPerChunk || stored == h - 1) {
            sink.write(chunk.data(), filled * stride);
            filled = 0;
        }
    }
}

}  // namespace bmp
