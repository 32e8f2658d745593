#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/types.h"

class Bitmap;

// The drawing surface of a Bitmap. Drawing changes the bitmap's own pixels in
// the bitmap's own format: on a palette picture every colour drawn becomes
// the nearest colour of its palette. Nothing is blended.
class Canvas final {
public:
    TColor PenColor = clBlack;
    int PenWidth = 1;  // below 1 counts as 1
    TColor FontColor = clBlack;
    TColor BrushColor = clWhite;
    QFont Font;  // the surface's default font, about 11 pixels high

    void MoveTo(int x, int y);
    // A line from the current point up to, not including, (x, y); (x, y)
    // becomes the current point. A pen wider than 1 pixel puts a square of
    // its width on every pixel of the line.
    void LineTo(int x, int y);
    // Text with its top-left corner at (x, y) in the font colour, on an opaque
    // box of the brush colour as wide as the text's advance and as high as
    // the font's line.
    void TextOut(int x, int y, const QString& text);
    // Copies `sourceRect` of `source` onto `dest`: equal sizes give an exact
    // copy, unequal sizes stretch (nearest neighbour). Destination pixels
    // outside this picture or the clip rectangle, and those whose source
    // pixel lies outside the source picture, are left as they are.
    void CopyRect(const TRect& dest, const Bitmap& source, const TRect& sourceRect);
    // Fills a rectangle with a colour (clipped to the picture).
    void FillRect(const TRect& rect, TColor color);

    // While set, everything drawn is clipped to this rectangle as well.
    void setClipRect(std::optional<TRect> rect) { clip_ = rect; }
    std::optional<TRect> clipRect() const { return clip_; }

    TPoint PenPos() const { return penPos_; }

    // DejaVu Sans, 11 pixels, without antialiasing, so that text drawn on a
    // palette picture uses only the font and brush colours.
    static QFont defaultFont();
    // Whether marker labels in the default font are drawn from glyphs laid
    // out once (see TextOut) on this system's fonts.
    static bool labelsFromGlyphs();
    // What TextOut draws for a label in the default font where it draws it
    // from those glyphs, as bit masks: bit x + kLeft of ink[y + kTop] is set
    // where the glyphs cover pixel (x, y) from the text's top-left corner
    // (x below kWidest), and the brush fills `box` from that corner.
    struct LabelMask {
        static constexpr int kLeft = 8;
        static constexpr int kTop = 4;
        static constexpr int kWidest = 64 - kLeft;
        static constexpr int kRows = 32;
        std::array<std::uint64_t, kRows> ink{};
        QSize box;
    };
    // The mask of `text`, whose pixels from x = `width` on may be left
    // out; false for a text drawn another way.
    static bool labelMask(QStringView text, int width, LabelMask& mask);

private:
    friend class Bitmap;
    explicit Canvas(Bitmap* owner) : Font(defaultFont()), owner_(owner) {}

    // The part of the picture that drawing may change: all of it, or what
    // lies inside the clip rectangle.
    QRect drawableArea() const;
    // TextOut for a marker's label in the default font, from glyphs laid
    // out once; false (nothing drawn) for any other text or font.
    bool stampLabel(int x, int y, const QString& text);

    Bitmap* owner_;
    TPoint penPos_{};
    std::optional<TRect> clip_;
};
