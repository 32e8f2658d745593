#pragma once

#include <QString>
#include <QStringList>

class Bitmap;

enum class PictureKind { Unknown, Bitmap, Jpeg, Png, Tiff, Gif, WebP };

// Which decoder a picture's name asks for: plain, case-sensitive tests on the
// whole path, ".bmp" or ".BMP" first, then ".jpg", ".jpeg", ".JPG" or ".JPEG",
// then ".png" or ".PNG", ".tif", ".tiff", ".TIF" or ".TIFF", ".gif" or ".GIF",
// and ".webp" or ".WEBP". A mixed-case extension such as ".Jpg" is not
// recognised.
PictureKind classifyPictureName(const QString& path);

// Reads the picture at `path` with the decoder of `kind` (not Unknown).
// Throws GrafeltoError naming the file when it cannot be read; `picture` is
// then unchanged.
void loadPicture(Bitmap& picture, const QString& path, PictureKind kind);

// The open dialog's filters, label and patterns in turn: every picture, the
// BMP and JPEG entries, PNG, the read-only kinds whose Qt image plugin is
// installed, and all files.
QStringList openPictureFilters();
