/*
 * Maps a file name to a picture kind, a kind to the Bitmap loader that reads it, and the supported
 * kinds to the open dialog's filters. The name alone decides the kind, as the file's content is
 * not looked at here. TIFF, GIF and WebP depend on Qt image plugins, so they are offered after
 * asking Qt which formats it can read.
 */
#include "workspace/picture_kind.h"

#include <QImageReader>

#include "platform/bitmap.h"

namespace {

// One optional format. `patterns` is separated by semicolons because openPictureFilters splits it
// there to extend the list of all pictures.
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
    // Only the file name's own last extension counts: a folder named
    // "charts.bmp.d" or a name such as "x.jpg.png" says nothing more.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // The search covers the file name without its folders, so "charts.bmp.d/scan" has no dot and
    // is Unknown, while "x.jpg.png" yields "png". A name ending in a dot has an empty extension,
    // which matches no entry.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) {
        return PictureKind::Unknown;
    }
    const QString ext = name.mid(dot + 1);
    const struct {
        const char* lower;
        PictureKind kind;
    } kinds[] = {
        {"bmp", PictureKind::Bitmap}, {"jpg", PictureKind::Jpeg}, {"jpeg", PictureKind::Jpeg},
        {"png", PictureKind::Png},    {"tif", PictureKind::Tiff}, {"tiff", PictureKind::Tiff},
        {"gif", PictureKind::Gif},    {"webp", PictureKind::WebP},
        {"pdf", PictureKind::Pdf},    {"svg", PictureKind::Svg},
    };
    for (const auto& k : kinds) {
        const QString lower = QString::fromLatin1(k.lower);
        // All lower or all upper case, as a name is typed.
        if (ext == lower || ext == lower.toUpper()) {
            return k.kind;
        }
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
    // Kinds without a loader of their own share the plugin route.
    case PictureKind::Tiff:
    case PictureKind::Gif:
    case PictureKind::WebP:
    case PictureKind::Pdf:
    case PictureKind::Svg:
    case PictureKind::Unknown:
        picture.LoadWithImagePlugins(path);
        return;
    }
}

QStringList openPictureFilters() {
    QStringList every = {QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                         QStringLiteral("*.png")};
    QStringList plugins;
    // A format without its plugin is left out both of the combined entry and of the separate ones.
    for (const PluginKind& k : kPluginKinds) {
        if (havePlugin(k.format)) {
            every << QString::fromLatin1(k.patterns).split(u';');
            plugins << QString::fromLatin1(k.label) << QString::fromLatin1(k.patterns);
        }
    }
    // The combined list must be complete before it is joined below; patterns added later would not
    // reach "All Pictures".
    every << QStringLiteral("*.pdf") << QStringLiteral("*.svg");
    // Labels and patterns alternate in one flat list, so an entry must be added as a pair or the
    // ones after it shift.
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
    filters << QStringLiteral("PDF Document (*.pdf)") << QStringLiteral("*.pdf")
            << QStringLiteral("SVG Image (*.svg)") << QStringLiteral("*.svg");
    filters << QStringLiteral("All Files") << QStringLiteral("*.*");
    return filters;
}
