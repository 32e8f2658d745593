#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "platform/bitmap.h"
#include "platform/errors.h"

// Pieces shared by the bitmap tests.
namespace bitmap_test {

// Little-endian bytes for crafted files, one call per field.
class Bytes {
public:
    Bytes& u8(int v) {
        data_.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& u32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
    Bytes& raw(std::initializer_list<int> bytes) {
        for (const int b : bytes) {
            u8(b);
        }
        return *this;
    }
    Bytes& zeros(int count) {
        data_.append(count, '\0');
        return *this;
    }
    const QByteArray& bytes() const { return data_; }
    int size() const { return int(data_.size()); }

private:
    QByteArray data_;
};

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message of the GrafeltoError that `f` throws, or an empty text (and a
// test failure) when it throws none.
template <class F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const GrafeltoError& e) {
        return e.message();
    }
    ADD_FAILURE() << "no GrafeltoError was thrown";
    return QString();
}

// A little-endian field of a file's bytes.
inline std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
inline int le16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// A picture filled with a pattern of distinct colours, in its own format.
inline Bitmap patternPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, (x * y * 11 + 7) & 0xFF));
        }
    }
    return Bitmap::fromImage(image);
}

// An 8-bit picture whose colour table repeats colours (so that a patch put
// back through its colours rather than its indices would show) and holds
// no pure red; neighbouring pixels differ.
inline QImage repeatingPaletteImage(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        colours << qRgb(i & 0x7F, (i * 3) & 0xFF, 255 - (i & 0x7F));
    }
    image.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, uint((x * 7 + y * 3) & 0xFF));
        }
    }
    return image;
}

}  // namespace bitmap_test
