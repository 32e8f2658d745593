#include "workspace/picture_kind.h"

PictureKind classifyPictureName(const QString& path) {
    auto has = [&](const char* part) {
        return path.contains(QLatin1String(part), Qt::CaseSensitive);
    };
    if (has(".bmp") || has(".BMP")) {
        return PictureKind::Bitmap;
    }
    if (has(".jpg") || has(".jpeg") || has(".JPG") || has(".JPEG")) {
        return PictureKind::Jpeg;
    }
    return PictureKind::Unknown;
}
