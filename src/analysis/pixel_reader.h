#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// Reads pixels straight from the picture's memory in the layouts pictures
// are held in (24-bit, 32-bit, 8-bit indexed), and through QImage::pixel for
// the rarer ones. Coordinates must lie inside the picture.
class PixelReader {
public:
    explicit PixelReader(const QImage& image)
        : image_(image), bits_(image.constBits()), stride_(image.bytesPerLine()),
          format_(image.format()), table_(image.colorTable()) {}

    QRgb at(int x, int y) const {
        const uchar* line = bits_ + stride_ * y;
        switch (format_) {
        case QImage::Format_BGR888: {
            const uchar* p = line + 3 * x;
            return qRgb(p[2], p[1], p[0]);
        }
        case QImage::Format_RGB888: {
            const uchar* p = line + 3 * x;
            return qRgb(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return reinterpret_cast<const QRgb*>(line)[x];
        case QImage::Format_Indexed8: {
            const uchar index = line[x];
            return index < table_.size() ? table_[index] : 0;
        }
        default:
            return image_.pixel(x, y);
        }
    }

private:
    const QImage& image_;
    const uchar* bits_;
    qsizetype stride_;
    QImage::Format format_;
    QList<QRgb> table_;
};
