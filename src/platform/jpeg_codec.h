#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG coding with libjpeg, called directly.
namespace jpeg {

// Decodes a JPEG file at full size into 24-bit colour, as Format_BGR888
// (libjpeg writes its BGR output straight into the image's rows, and a BGR888
// row is also the row of a 24-bit BMP). Grayscale files come out as colour.
// The best-quality settings are used: the accurate integer DCT and smooth
// chroma upsampling, no block smoothing.
//
// Throws GrafeltoError with a message naming `name` when libjpeg fails, when
// the file ends before all of its pixels, or when the header claims a size
// beyond Bitmap's limits or more pixels than the file's bytes can hold.
// Corrupt data that libjpeg recovers from is not an error.
QImage decode(const QByteArray& bytes, const QString& name);

// Encodes a baseline (sequential, Huffman-coded) colour JPEG of the given
// quality (1 to 100). Throws GrafeltoError when libjpeg fails.
QByteArray encode(const QImage& image, int quality);

}  // namespace jpeg
