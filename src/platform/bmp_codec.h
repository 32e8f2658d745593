#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <span>

#include "platform/bmp_layout.h"

class ByteSink;
class ByteSource;

// Reading and writing Windows bitmap files in the pixel layout they came in.
//
// Read: 1-, 4- and 8-bit palette pictures (uncompressed, RLE4, RLE8), 16- and
// 32-bit pictures (plain or with bit-field masks, with or without alpha) and
// 24-bit pictures; bottom-up and top-down rows; the 40-byte header and its
// longer successors (52, 56, 108 and 124 bytes) and the 12-byte OS/2 core
// header. The pixels are held in the QImage format nearest to the file's:
//
//   1 bit             Format_Mono (a BMP row is a straight copy)
//   4 and 8 bits      Format_Indexed8
//   16 bits 5-5-5     Format_RGB555      16 bits 5-6-5   Format_RGB16
//   24 bits           Format_BGR888 (a BMP row is a straight copy)
//   32 bits           Format_RGB32, or Format_ARGB32 when the pixels carry alpha
//   other masks       Format_RGB32 or Format_ARGB32, channels scaled to 8 bits
//
// The colour table of a palette image is the file's palette padded with black
// to the full 2, 16 or 256 entries, so every index a file can hold is valid.
//
// Write: the layout the picture was read with (bit count, palette, masks,
// header kind, row order); RLE pictures are written uncompressed.
namespace bmp {

struct Decoded {
    QImage image;
    BmpLayout layout;
};

// Decodes a whole file. Throws GrafeltoError with a message naming `name`
// when the bytes are not a bitmap this reader supports, are truncated or
// claim more than they hold.
Decoded decode(ByteSource& source, const QString& name);

// The width and height the headers claim, checked as decode() checks them,
// without reading or allocating any pixels.
QSize size(ByteSource& source, const QString& name);

// Pixels that stand in for the picture's own from `at` on as it is written:
// an image in the picture's format and colour table, inside the picture.
struct Overlay {
    QPoint at;
    QImage image;
};

// Writes `image` in `layout`, with `overlays` (which do not overlap) written
// in place of the pixels they cover. Throws GrafeltoError when the sink
// fails, the picture cannot be held in a bitmap file or an overlay does not
// fit it.
void encode(const QImage& image, const BmpLayout& layout, ByteSink& sink,
            std::span<const Overlay> overlays = {});

}  // namespace bmp
