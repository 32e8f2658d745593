#pragma once

#include <QString>
#include <QStringList>

class Bitmap;

enum class PictureKind { Unknown, Bitmap, Jpeg, Png, Tiff, Gif, WebP, Pdf, Svg };

// Which decoder a picture's name asks for, by the file name's own last
// extension in all-lower or all-upper case: ".bmp", ".jpg" or ".jpeg",
// ".png", ".tif" or ".tiff", ".gif", ".webp", ".pdf" and ".svg". A
// mixed-case extension such as ".Jpg" is not recognised.
PictureKind classifyPictureName(const QString& path);

// A page of drawing (PDF, SVG) rather than pixels: opened through
// PagePicture at a chosen page and resolution.
constexpr bool isPageKind(PictureKind kind) {
    return kind == PictureKind::Pdf || kind == PictureKind::Svg;
}

// Reads the picture at `path` with the decoder of `kind` (not Unknown, not a
// page kind).
// Throws GrafeltoError naming the file when it cannot be read; `picture` is
// then unchanged.
void loadPicture(Bitmap& picture, const QString& path, PictureKind kind);

// The open dialog's filters, label and patterns in turn: every picture, the
// BMP and JPEG entries, PNG, the read-only kinds whose Qt image plugin is
// installed, and all files.
QStringList openPictureFilters();
