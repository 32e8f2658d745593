#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

#include "workspace/picture_kind.h"
#include "workspace/vector_paths.h"

class Bitmap;

// PDF documents and SVG pictures, which hold a page of drawing rather than
// pixels: the program renders one page at a chosen resolution, over white,
// and from then on works on those pixels as on any picture.
namespace PagePicture {

constexpr int kMinResolution = 72;
constexpr int kMaxResolution = 1200;
constexpr int kDefaultResolution = 300;

struct Info {
    int pageCount = 1;
    QSizeF pageSize;  // of the first page, in points (1/72 inch)
};

// The document's page count and first page size. Throws GrafeltoError naming
// the file when it cannot be read, is locked by a password, has no page or a
// page of no size.
Info inspect(const QString& path, PictureKind kind);
// The size in pixels of a page of `points` at `dpi` pixels per inch.
QSize pixelSize(QSizeF points, int dpi);
// The highest resolution at which a page of `points` stays within the
// pictures the program can hold (never below kMinResolution, 0 when even
// that is too large).
int maxResolution(QSizeF points);
// Renders page `page` (from 1) at `dpi`, over white. Throws GrafeltoError
// naming the file.
Bitmap render(const QString& path, PictureKind kind, int page, int dpi);
// What the same page draws, as paths (and a PDF's words) in the rendered picture's
// coordinates, up to kMaxVectorVertices vertices (16 bytes each).
constexpr std::size_t kMaxVectorVertices = 4'000'000;
VectorContent recordVectors(const QString& path, PictureKind kind, int page, int dpi);

}  // namespace PagePicture
