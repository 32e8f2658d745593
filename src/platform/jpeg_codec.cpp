#include "platform/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/large_image.h"
#include "platform/work_progress.h"

namespace jpeg {
namespace {

// libjpeg's default error handler calls exit(). This one jumps back to the
// setjmp() of the call into libjpeg that failed; the caller then destroys the
// decoder or encoder and only then throws, so no C++ exception ever passes
// through libjpeg's frames.
struct ErrorManager {
    jpeg_error_mgr base;  // first: libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool endOfFile = false;
    char message[JMSG_LENGTH_MAX] = {};
};

ErrorManager& errorsOf(j_common_ptr info) {
    return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void jumpBack(j_common_ptr info) {
    ErrorManager& errors = errorsOf(info);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings are corrupt data that libjpeg recovers from, and are not errors,
// except where the decoded picture would lack data: a scan that stops before
// its last block ("premature end of data segment"), a progression that codes
// detail before the base values, and an arithmetic-coded file that ends
// before its end marker (the arithmetic decoder fills missing data silently).
// Together they make sure that every block of a decoded picture came from
// the file, which is what the size check in decode() relies on.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF) {
        errorsOf(info).endOfFile = true;
    }
    const bool arithmetic =
        info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->arith_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION ||
        (code == JWRN_JPEG_EOF && arithmetic)) {
        jumpBack(info);
    }
    ++info->err->num_warnings;
}

void installErrors(ErrorManager& errors, j_common_ptr info) {
    info->err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBack;
    errors.base.emit_message = onMessage;
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors;

    Decoder() { installErrors(errors, reinterpret_cast<j_common_ptr>(&info)); }
    // Safe in every state, also before or after a failed creation (the
    // structure is zeroed, so libjpeg finds no memory manager to release).
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// The functions that call into libjpeg under the jump buffer. They hold no
// object with a destructor, so a jump out of libjpeg skips nothing, and they
// return false when libjpeg failed.

bool readHeader(Decoder& d, const unsigned char* data, unsigned long size) {
    if (setjmp(d.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, size);
    jpeg_read_header(&d.info, TRUE);
    return true;
}

enum class PixelsRead { Done, Failed, Unexpected, Cancelled };

PixelsRead readPixels(Decoder& d, uchar* bits, qsizetype bytesPerLine, JDIMENSION width,
                      JDIMENSION height) {
    if (setjmp(d.errors.jump) != 0) {
        return PixelsRead::Failed;
    }
    jpeg_start_decompress(&d.info);
    if (d.info.output_width != width || d.info.output_height != height ||
        d.info.output_components != 3) {
        return PixelsRead::Unexpected;
    }
    JSAMPROW rows[16];
    while (d.info.output_scanline < height) {
        const JDIMENSION first = d.info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = bits + qsizetype(first + i) * bytesPerLine;
        }
        jpeg_read_scanlines(&d.info, rows, count);
        // Between libjpeg's calls, never inside them: the decoder is left
        // to its owner, which cleans it up.
        if ((first & 255) == 0 && reportWorkProgress(first, height)) {
            return PixelsRead::Cancelled;
        }
    }
    // jpeg_finish_decompress() is left out: it would only read on to the end
    // marker, and a file that lacks it after its last pixel is still whole.
    return PixelsRead::Done;
}

GrafeltoError readError(const QString& name, const QString& reason) {
    return GrafeltoError(
        QStringLiteral("Cannot read the JPEG picture \"%1\": %2.").arg(name, reason));
}

GrafeltoError libjpegReadError(const Decoder& d, const QString& name) {
    if (d.errors.endOfFile) {
        return readError(name, QStringLiteral("the file ends before all of its pixels"));
    }
    return readError(name, QString::fromLocal8Bit(d.errors.message));
}

struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors;
    jpeg_destination_mgr destination{};
    std::vector<JOCTET> buffer = std::vector<JOCTET>(64 * 1024);
    QByteArray* out = nullptr;

    Encoder() {
        installErrors(errors, reinterpret_cast<j_common_ptr>(&info));
        info.client_data = this;
    }
    ~Encoder() { jpeg_destroy_compress(&info); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Appends the first `count` bytes of the buffer to the output; false when
    // memory ran out (the exception must not reach libjpeg).
    bool flush(size_t count) noexcept {
        try {
            out->append(reinterpret_cast<const char*>(buffer.data()), qsizetype(count));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

Encoder& encoderOf(j_compress_ptr info) {
    return *static_cast<Encoder*>(info->client_data);
}

void startDestination(j_compress_ptr info) {
    Encoder& e = encoderOf(info);
    info->dest->next_output_byte = e.buffer.data();
    info->dest->free_in_buffer = e.buffer.size();
}

boolean emptyDestination(j_compress_ptr info) {
    Encoder& e = encoderOf(info);
    if (!e.flush(e.buffer.size())) {
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    info->dest->next_output_byte = e.buffer.data();
    info->dest->free_in_buffer = e.buffer.size();
    return TRUE;
}

void endDestination(j_compress_ptr info) {
    Encoder& e = encoderOf(info);
    if (!e.flush(e.buffer.size() - info->dest->free_in_buffer)) {
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
}

bool startCompress(Encoder& e, JDIMENSION width, JDIMENSION height, int quality) {
    if (setjmp(e.errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&e.info);
    e.destination.init_destination = startDestination;
    e.destination.empty_output_buffer = emptyDestination;
    e.destination.term_destination = endDestination;
    e.info.dest = &e.destination;
    e.info.image_width = width;
    e.info.image_height = height;
    e.info.input_components = 3;
    e.info.in_color_space = JCS_EXT_BGR;
    // The defaults are a baseline, Huffman-coded, YCbCr file with the
    // accurate integer DCT.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    return true;
}

bool writeRows(Encoder& e, const uchar* bits, qsizetype bytesPerLine, int count) {
    if (setjmp(e.errors.jump) != 0) {
        return false;
    }
    JSAMPROW rows[16];
    for (int i = 0; i < count; ++i) {
        rows[i] = const_cast<uchar*>(bits + i * bytesPerLine);
    }
    jpeg_write_scanlines(&e.info, rows, JDIMENSION(count));
    return true;
}

bool finishCompress(Encoder& e) {
    if (setjmp(e.errors.jump) != 0) {
        return false;
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

QImage decode(const QByteArray& bytes, const QString& name) {
    Decoder d;
    if (!readHeader(d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                    static_cast<unsigned long>(bytes.size()))) {
        throw libjpegReadError(d, name);
    }
    const qint64 width = d.info.image_width;
    const qint64 height = d.info.image_height;
    if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide ||
        width * height > Bitmap::kMaxPixels) {
        throw readError(
            name, QStringLiteral("its size of %1 x %2 pixels is larger than this program can hold")
                      .arg(width)
                      .arg(height));
    }
    // A Huffman code is at least one bit long, and the first scan of a
    // component codes each of its blocks with at least one code. A file
    // shorter than a bit per block of its smallest component therefore ends
    // before its pixels, and is refused before anything is allocated. An
    // arithmetic coder can spend less than a bit on a block, so those files
    // are only held to the size limits.
    if (!d.info.arith_code) {
        qint64 fewestBlocks = std::numeric_limits<qint64>::max();
        for (int i = 0; i < d.info.num_components; ++i) {
            const jpeg_component_info& c = d.info.comp_info[i];
            fewestBlocks = std::min(fewestBlocks, qint64(c.width_in_blocks) * c.height_in_blocks);
        }
        if (fewestBlocks > 8 * qint64(bytes.size())) {
            throw readError(name,
                            QStringLiteral("its header claims more pixels than the file can hold"));
        }
    }
    if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK) {
        throw readError(name,
                        QStringLiteral("it is in CMYK colour, which this program does not read"));
    }

    d.info.out_color_space = JCS_EXT_BGR;
    d.info.scale_num = 1;
    d.info.scale_denom = 1;
    d.info.dct_method = JDCT_ISLOW;
    d.info.do_fancy_upsampling = TRUE;
    d.info.do_block_smoothing = FALSE;
    d.info.buffered_image = FALSE;
    d.info.quantize_colors = FALSE;

    QImage image = newPictureImage(int(width), int(height), QImage::Format_BGR888);
    if (image.isNull()) {
        throw readError(name, QStringLiteral("there is not enough memory for its %1 x %2 pixels")
                                  .arg(width)
                                  .arg(height));
    }
    switch (
        readPixels(d, image.bits(), image.bytesPerLine(), JDIMENSION(width), JDIMENSION(height))) {
    case PixelsRead::Done:
        return image;
    case PixelsRead::Failed:
        throw libjpegReadError(d, name);
    case PixelsRead::Unexpected:
        break;
    case PixelsRead::Cancelled:
        throw WorkCancelled();
    }
    throw readError(name,
                    QStringLiteral("libjpeg did not decode it to 24-bit colour at full size"));
}

QByteArray encode(const QImage& image, int quality) {
    if (image.isNull()) {
        throw GrafeltoError(QStringLiteral("There is no picture to write."));
    }
    QByteArray out;
    Encoder e;
    e.out = &out;
    const auto failed = [&e] {
        return GrafeltoError(QStringLiteral("Cannot encode the picture as JPEG: %1.")
                                 .arg(QString::fromLocal8Bit(e.errors.message)));
    };
    if (!startCompress(e, JDIMENSION(image.width()), JDIMENSION(image.height()),
                       std::clamp(quality, 1, 100))) {
        throw failed();
    }
    // Rows go to libjpeg as they are held when they are BGR already, and a
    // strip at a time through a converted copy otherwise.
    const bool direct = image.format() == QImage::Format_BGR888;
    constexpr int kStrip = 16;
    for (int y = 0; y < image.height(); y += kStrip) {
        const int count = std::min(kStrip, image.height() - y);
        QImage strip;
        const uchar* bits = image.constScanLine(y);
        qsizetype bytesPerLine = image.bytesPerLine();
        if (!direct) {
            strip = image.copy(0, y, image.width(), count).convertToFormat(QImage::Format_BGR888);
            bits = strip.constBits();
            bytesPerLine = strip.bytesPerLine();
        }
        if (!writeRows(e, bits, bytesPerLine, count)) {
            throw failed();
        }
    }
    if (!finishCompress(e)) {
        throw failed();
    }
    return out;
}

}  // namespace jpeg
