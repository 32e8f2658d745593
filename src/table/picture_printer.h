#pragma once

#include <QRect>
#include <QRectF>

#include <cstdint>

class QImage;
class QPagedPaintDevice;

// Where a picture goes on a printed page. The picture fills the printable
// width P from the top-left corner and keeps its proportions, so its printed
// height is Q = P x H / W, worked out in floating point and truncated toward
// zero. Nothing is checked against the page height: when Q exceeds it, only
// the upper part of the picture reaches the paper.
struct PicturePlacement {
    std::int64_t printedWidth = 0;   // P
    std::int64_t printedHeight = 0;  // Q; can be far beyond any page or int
    // The rows of the picture that reach the page, and where they are drawn.
    // Drawing only these keeps every coordinate near the page's size, however
    // tall Q is, and scales them exactly as the whole picture would be.
    QRect source;
    QRectF target;
};

// The placement of a W x H picture on a page whose printable area is
// pageWidth x pageHeight device pixels. A picture or page without area
// places nothing.
PicturePlacement placePictureOnPage(int pictureWidth, int pictureHeight, int pageWidth,
                                    int pageHeight);

// Prints the picture on exactly one page of `device` as placePictureOnPage
// says. The caller names the job on the device. Throws GrafeltoError when the
// device cannot start or finish the job.
void printPicture(const QImage& picture, QPagedPaintDevice& device);
