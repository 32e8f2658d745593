/*
 * Decides what dropped or pasted data offers, which opener a path needs, and moves the working
 * folder to a file's own. A single local file is preferred to picture data; several or remote URLs
 * fall through to the image, if the caller allows one.
 */
#include "workspace/picture_source.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include "platform/bitmap.h"

namespace PictureSource {

Offer fromMimeData(const QMimeData* mime, bool allowImage) {
    Offer offer;
    if (mime == nullptr) {
        return offer;
    }
    if (mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (urls.size() == 1 && urls.front().isLocalFile()) {
            offer.kind = Offer::Kind::File;
            offer.path = urls.front().toLocalFile();
            return offer;
        }
    }
    if (allowImage && mime->hasImage()) {
        // Picture data is decoded by Qt's readers, whose default allocation
        // limit would refuse a picture far below the program's own limit.
        QImageReader::setAllocationLimit(Bitmap::kMaxDecodeMiB);
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            offer.kind = Offer::Kind::Image;
            offer.image = image;
        }
    }
    return offer;
}

Opener openerFor(const QString& path) {
    // The match is case-sensitive, so "a.PPR" goes to the picture opener.
    return path.endsWith(QLatin1String(".ppr"), Qt::CaseSensitive) ? Opener::Project
                                                                   : Opener::Picture;
}

QString enterFolderOf(const QString& path) {
    const QFileInfo info(path);
    // The full path must be taken before the folder changes: "charts/a.png" would afterwards
    // resolve to "charts/charts/a.png".
    QString absolute = info.absoluteFilePath();
    QDir::setCurrent(info.absolutePath());
    return absolute;
}

}  // namespace PictureSource
