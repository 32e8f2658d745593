#pragma once

#include <QString>

enum class PictureKind { Unknown, Bitmap, Jpeg };

// Which decoder a picture's name asks for: plain, case-sensitive tests on the
// whole path, ".bmp" or ".BMP" first, then ".jpg", ".jpeg", ".JPG" or ".JPEG".
// A mixed-case extension such as ".Jpg" is not recognised.
PictureKind classifyPictureName(const QString& path);
