#include "platform/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/work_progress.h"

namespace png {
namespace {

// Deflate cannot shrink data by more than about 1032 to 1, so a file whose
// header claims more raw row bytes than that times its size ends before its
// pixels; it is refused before anything is allocated.
constexpr qint64 kMostDeflateRatio = 1032;

// libpng reports errors by longjmp() to the setjmp() of the call that
// failed. The functions that call into libpng under the jump buffer hold no
// object with a destructor, and the caller destroys the reader or writer and
// only then throws, so no C++ exception passes through libpng's frames.
struct Failure {
    char message[256] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {
    // Warnings are recoverable damage (an unknown ancillary chunk, a bad
    // text chunk): the pixels are still whole.
}

// The bytes come from memory or straight from an open file, so that a large
// file is not held twice.
struct Input {
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    QIODevice* device = nullptr;
};

void readInput(png_structp png, png_bytep out, size_t count) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (in->device != nullptr) {
        if (in->device->read(reinterpret_cast<char*>(out), qint64(count)) != qint64(count)) {
            png_error(png, "the file ends before all of its pixels");
        }
        return;
    }
    if (count > in->size - in->position) {
        png_error(png, "the file ends before all of its pixels");
    }
    std::memcpy(out, in->data + in->position, count);
    in->position += count;
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    Input input;

    Reader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool transparency = false;  // an alpha channel or a tRNS chunk
    bool interlaced = false;
    size_t rawRowBytes = 0;  // one row as stored, before any transform
};

bool readHeader(Reader& r, Header& h) {
    if (setjmp(png_jmpbuf(r.png)) != 0) {
        return false;
    }
    png_set_read_fn(r.png, &r.input, readInput);
    png_set_user_limits(r.png, Bitmap::kMaxSide, Bitmap::kMaxSide);
    png_read_info(r.png, r.info);
    h.width = png_get_image_width(r.png, r.info);
    h.height = png_get_image_height(r.png, r.info);
    h.bitDepth = png_get_bit_depth(r.png, r.info);
    h.colorType = png_get_color_type(r.png, r.info);
    h.transparency = (h.colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    h.interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    h.rawRowBytes = png_get_rowbytes(r.png, r.info);
    return true;
}

// Asks libpng for 8-bit B, G, R (and A when there is transparency) samples.
bool setTransforms(Reader& r, const Header& h) {
    if (setjmp(png_jmpbuf(r.png)) != 0) {
        return false;
    }
    png_set_expand(r.png);  // palette to RGB, grey to 8 bits, tRNS to alpha
    png_set_scale_16(r.png);
    if ((h.colorType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(r.png);
    }
    png_set_bgr(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

// B, G, R, A rows composed over white into B, G, R rows.
void composeRowOverWhite(const uchar* in, uchar* out, int width) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned a = in[3];
        const unsigned white = 255 * (255 - a) + 127;
        out[0] = uchar((in[0] * a + white) / 255);
        out[1] = uchar((in[1] * a + white) / 255);
        out[2] = uchar((in[2] * a + white) / 255);
    }
}

enum class RowsRead { Done, Failed, Cancelled };

// Every row of every pass, straight into `out`'s B, G, R rows; a picture
// with alpha goes through the one B, G, R, A row `bgraRow` and is composed
// over white as it comes, an interlaced one pixel by pixel of each pass, so
// that no second picture is ever held. Between rows the work's progress is
// reported, and a cancel stops it.
RowsRead readPasses(Reader& r, QImage& out, int passes, png_bytep bgraRow) {
    if (setjmp(png_jmpbuf(r.png)) != 0) {
        return RowsRead::Failed;
    }
    const int width = out.width();
    const int height = out.height();
    const std::int64_t total = std::int64_t(passes) * height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            const std::int64_t step = std::int64_t(pass) * height + y;
            if ((step & 255) == 0 && reportWorkProgress(step, total)) {
                return RowsRead::Cancelled;
            }
            if (bgraRow == nullptr) {
                // Interlaced rows fill in pass by pass where they stand.
                png_read_row(r.png, out.scanLine(y), nullptr);
                continue;
            }
            png_read_row(r.png, bgraRow, nullptr);
            if (passes == 1) {
                composeRowOverWhite(bgraRow, out.scanLine(y), width);
            } else if (PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
                // libpng wrote only this pass's pixels into the row.
                uchar* line = out.scanLine(y);
                for (int x = int(PNG_PASS_START_COL(pass)); x < width;
                     x += int(PNG_PASS_COL_OFFSET(pass))) {
                    composeRowOverWhite(bgraRow + 4 * x, line + 3 * x, 1);
                }
            }
        }
    }
    // png_read_end() is left out: it would only check the chunks after the
    // pixels, and a file that lacks its end chunk is still whole.
    return RowsRead::Done;
}

GrafeltoError readError(const QString& name, const QString& reason) {
    return GrafeltoError(
        QStringLiteral("Cannot read the PNG picture \"%1\": %2.").arg(name, reason));
}

GrafeltoError libpngError(const Reader& r, const QString& name) {
    return readError(name, QString::fromLocal8Bit(r.failure.message));
}

GrafeltoError noMemory(const QString& name, qint64 width, qint64 height) {
    return readError(
        name,
        QStringLiteral("there is not enough memory for its %1 x %2 pixels").arg(width).arg(height));
}

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    QByteArray* out = nullptr;
    bool outOfMemory = false;

    Writer() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~Writer() { png_destroy_write_struct(&png, &info); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
};

void writeOutput(png_structp png, png_bytep data, size_t count) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    try {
        w->out->append(reinterpret_cast<const char*>(data), qsizetype(count));
    } catch (const std::bad_alloc&) {
        // The exception must not reach libpng.
        w->outOfMemory = true;
    }
    if (w->outOfMemory) {
        png_error(png, "out of memory");
    }
}

void flushOutput(png_structp) {}

bool writeImage(Writer& w, const QImage& bgr) {
    if (setjmp(png_jmpbuf(w.png)) != 0) {
        return false;
    }
    png_set_write_fn(w.png, &w, writeOutput, flushOutput);
    png_set_IHDR(w.png, w.info, png_uint_32(bgr.width()), png_uint_32(bgr.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    png_set_bgr(w.png);
    for (int y = 0; y < bgr.height(); ++y) {
        png_write_row(w.png, bgr.constScanLine(y));
    }
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

namespace {

// Decodes from the reader's input, whose whole length is `fileSize`.
QImage decodeInput(Reader& r, qint64 fileSize, const QString& name) {
    if (fileSize == 0) {
        throw readError(name, QStringLiteral("the file is empty"));
    }
    Header h;
    if (!readHeader(r, h)) {
        throw libpngError(r, name);
    }
    const qint64 width = h.width;
    const qint64 height = h.height;
    if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide ||
        width * height > Bitmap::kMaxPixels) {
        throw readError(
            name, QStringLiteral("its size of %1 x %2 pixels is larger than this program can hold")
                      .arg(width)
                      .arg(height));
    }
    // Each row is stored with a filter byte in front of it.
    if (height * (qint64(h.rawRowBytes) + 1) > kMostDeflateRatio * fileSize) {
        throw readError(name,
                        QStringLiteral("its header claims more pixels than the file can hold"));
    }
    if (!setTransforms(r, h)) {
        throw libpngError(r, name);
    }
    const size_t rowBytes = png_get_rowbytes(r.png, r.info);
    const size_t channels = h.transparency ? 4 : 3;
    if (rowBytes != size_t(width) * channels) {
        throw readError(name, QStringLiteral("libpng did not decode it to 8-bit colour"));
    }

    QImage out(int(width), int(height), QImage::Format_BGR888);
    if (out.isNull()) {
        throw noMemory(name, width, height);
    }
    std::vector<png_byte> bgraRow(h.transparency ? rowBytes : 0);
    switch (readPasses(r, out, h.interlaced ? 7 : 1, h.transparency ? bgraRow.data() : nullptr)) {
    case RowsRead::Done:
        return out;
    case RowsRead::Failed:
        throw libpngError(r, name);
    case RowsRead::Cancelled:
        break;
    }
    throw WorkCancelled();
}

Reader& started(Reader& r, const QString& name) {
    if (r.png == nullptr || r.info == nullptr) {
        throw readError(name, QStringLiteral("libpng could not start"));
    }
    return r;
}

}  // namespace

QImage decode(const QByteArray& bytes, const QString& name) {
    Reader r;
    started(r, name);
    r.input.data = reinterpret_cast<const png_byte*>(bytes.constData());
    r.input.size = size_t(bytes.size());
    return decodeInput(r, bytes.size(), name);
}

QImage decode(QIODevice& device, const QString& name) {
    Reader r;
    started(r, name);
    r.input.device = &device;
    return decodeInput(r, device.size(), name);
}

QByteArray encode(const QImage& image) {
    if (image.isNull()) {
        throw GrafeltoError(QStringLiteral("There is no picture to write."));
    }
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    QByteArray out;
    Writer w;
    if (w.png == nullptr || w.info == nullptr) {
        throw GrafeltoError(QStringLiteral("Cannot encode the picture as PNG: libpng could not "
                                           "start."));
    }
    w.out = &out;
    if (!writeImage(w, bgr)) {
        throw GrafeltoError(QStringLiteral("Cannot encode the picture as PNG: %1.")
                                .arg(QString::fromLocal8Bit(w.failure.message)));
    }
    return out;
}

}  // namespace png
