#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

// PNG coding with libpng, called directly.
namespace png {

// Decodes a PNG file of any colour type and bit depth (palette, grey, grey
// with alpha, RGB, RGBA; 1 to 16 bits; interlaced or not) into 24-bit colour
// as Format_BGR888, the row layout of a 24-bit BMP. Sixteen-bit samples are
// rounded to 8 bits. A picture with transparency (an alpha channel, or a
// transparent palette entry or colour) is composed over white, since that is
// how it is shown and digitized. Gamma and colour-profile chunks are not
// applied: the samples are taken as stored.
//
// Throws GrafeltoError with a message naming `name` when libpng fails, when
// the file ends before all of its pixels, or when the header claims a size
// beyond Bitmap's limits or more pixels than the file's bytes can hold.
QImage decode(const QByteArray& bytes, const QString& name);
// The same, read from an open file (of known size) as it is decoded.
QImage decode(QIODevice& device, const QString& name);

// Encodes a non-interlaced 8-bit RGB PNG. Throws GrafeltoError when libpng
// fails.
QByteArray encode(const QImage& image);

}  // namespace png
