#include "workspace/picture_kind.h"

#include <QImageReader>

#include "platform/bitmap.h"

namespace {

struct PluginKind {
    const char* format;  // Qt's name of the format
    const char* label;
    const char* patterns;
};

// Read-only kinds, in the order the open dialog lists them.
constexpr PluginKind kPluginKinds[] = {
    {"tiff", "TIFF Image File (*.tif, *.tiff)", "*.tif;*.tiff"},
    {"gif", "GIF Image File (*.gif)", "*.gif"},
    {"webp", "WebP Image File (*.webp)", "*.webp"},
};

bool havePlugin(const char* format) {
    return QImageReader::supportedImageFormats().contains(QByteArray(format));
}

}  // namespace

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
    if (has(".png") || has(".PNG")) {
        return PictureKind::Png;
    }
    if (has(".tif") || has(".TIF")) {
        return PictureKind::Tiff;
    }
    if (has(".gif") || has(".GIF")) {
        return PictureKind::Gif;
    }
    if (has(".webp") || has(".WEBP")) {
        return PictureKind::WebP;
    }
    return PictureKind::Unknown;
}

void loadPicture(Bitmap& picture, const QString& path, PictureKind kind) {
    switch (kind) {
    case PictureKind::Bitmap:
        picture.LoadFromBmp(path);
        return;
    case PictureKind::Jpeg:
        picture.LoadFromJpeg(path);
        return;
    case PictureKind::Png:
        picture.LoadFromPng(path);
        return;
    case PictureKind::Tiff:
    case PictureKind::Gif:
    case PictureKind::WebP:
    case PictureKind::Unknown:
        picture.LoadWithImagePlugins(path);
        return;
    }
}

QStringList openPictureFilters() {
    QStringList every = {QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                         QStringLiteral("*.png")};
    QStringList plugins;
    for (const PluginKind& k : kPluginKinds) {
        if (havePlugin(k.format)) {
            every << QString::fromLatin1(k.patterns).split(u';');
            plugins << QString::fromLatin1(k.label) << QString::fromLatin1(k.patterns);
        }
    }
    QStringList filters = {
        QStringLiteral("All Pictures"),
        every.join(u';'),
        QStringLiteral("Images (*.bmp,*.jpg, *.jpeg)"),
        QStringLiteral("*.bmp;*.jpg;*.jpeg"),
        QStringLiteral("Bitmap Images (*.bmp)"),
        QStringLiteral("*.bmp"),
        QStringLiteral("Jpeg Images (*.jpg, *.jpeg)"),
        QStringLiteral("*.jpg;*.jpeg"),
        QStringLiteral("PNG Image File (*.png)"),
        QStringLiteral("*.png"),
    };
    filters << plugins;
    filters << QStringLiteral("All Files") << QStringLiteral("*.*");
    return filters;
}
