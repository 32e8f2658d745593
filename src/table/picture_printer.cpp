#include "table/picture_printer.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "table/grid_printer.h"

PicturePlacement placePictureOnPage(int pictureWidth, int pictureHeight, int pageWidth,
                                    int pageHeight) {
    PicturePlacement out;
    if (pictureWidth <= 0 || pictureHeight <= 0 || pageWidth <= 0) {
        return out;
    }
    out.printedWidth = pageWidth;
    // Every factor is below 2^31, so the product is exact in a double and the
    // quotient is below 2^62: it converts to 64 bits without overflow.
    const double q = std::trunc(double(pageWidth) * double(pictureHeight) / double(pictureWidth));
    out.printedHeight = std::int64_t(q);
    if (out.printedHeight <= 0 || pageHeight <= 0) {
        return out;
    }
    // Device rows per picture row; the visible rows are those that start
    // above the page's bottom edge.
    const double rowScale = q / double(pictureHeight);
    const double visible = std::ceil(double(pageHeight) / rowScale);
    const int rows = visible >= double(pictureHeight) ? pictureHeight : int(visible);
    out.source = QRect(0, 0, pictureWidth, rows);
    out.target =
        QRectF(0.0, 0.0, double(pageWidth), rows == pictureHeight ? q : double(rows) * rowScale);
    return out;
}

void printPicture(const QImage& picture, QPagedPaintDevice& device) {
    const PicturePlacement placement =
        placePictureOnPage(picture.width(), picture.height(), device.width(), device.height());
    QPainter painter;
    if (!painter.begin(&device)) {
        throw GrafeltoError(kPrintStartFailed);
    }
    if (!placement.source.isEmpty() && !placement.target.isEmpty()) {
        painter.drawImage(placement.target, picture, QRectF(placement.source));
    }
    if (!painter.end()) {
        throw GrafeltoError(kPrintFailed);
    }
}
