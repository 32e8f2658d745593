#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>

// Small value types shared by every subsystem.

// A colour as the program stores it: 24-bit RGB in a 32-bit word with red in
// the low byte (0x0000FF is pure red, 0 is black).
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;

constexpr TColor makeColor(int red, int green, int blue) {
    return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}
constexpr int colorRed(TColor c) {
    return int(c & 0xFF);
}
constexpr int colorGreen(TColor c) {
    return int((c >> 8) & 0xFF);
}
constexpr int colorBlue(TColor c) {
    return int((c >> 16) & 0xFF);
}

inline QColor toQColor(TColor c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}
inline TColor fromQColor(const QColor& c) {
    return makeColor(c.red(), c.green(), c.blue());
}

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle with its right and bottom edges excluded: (x-10, y-10, x+15,
// y+15) covers 25 by 25 pixels. Empty when Right <= Left or Bottom <= Top.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr std::int32_t width() const { return Right - Left; }
    constexpr std::int32_t height() const { return Bottom - Top; }
    constexpr bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    // The same area as a QRect (QRect's right() and bottom() are inclusive).
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect& r) {
        return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};
