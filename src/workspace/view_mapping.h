#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

// A position on the picture in picture pixels, whole numbers at pixel
// centres. `subPixel` says that the position came from a view zoomed in, so
// that it may lie between pixel centres and is shown with two decimals.
struct PicturePoint {
    double x = 0.0;
    double y = 0.0;
    bool subPixel = false;

    // The picture pixel that holds the position: the one whose centre is
    // nearest, ties going left and up.
    int pixelX() const;
    int pixelY() const;
};

// The picture pixel holding position `p` (pixel k spans k - 0.5 to k + 0.5;
// a position on the border between two belongs to the left or upper one,
// which is the one a zoomed-out view paints there), clamped to the 32-bit
// range.
int holdingPixel(double p);

// A pixel position as the status bar shows it: two decimals while zoomed in,
// the whole pixel otherwise.
QString pixelPanelText(double position, bool subPixel);
// A pixel position as a calibration cell holds it: the whole number, or the
// shortest decimal that reads back as the same value.
QString pixelCellText(double position);

// The one mapping between the picture view's screen pixels and the
// picture. At zoom z a screen pixel stands for the picture position at its
// centre: screen pixel s, counted from the picture's left (or top) edge, is
// picture position (s + 0.5) / z - 0.5. At 1:1 that is pixel s itself.
class ViewMapping final {
public:
    static constexpr double kMinZoom = 1.0 / 8.0;
    static constexpr double kMaxZoom = 32.0;
    // Ctrl+wheel zooms by this factor per notch.
    static constexpr double kWheelStep = 1.25;

    double zoom() const { return zoom_; }
    // Sets the zoom, kept within kMinZoom..kMaxZoom; a zoom within rounding
    // of a power of two becomes that power exactly. Returns the zoom set.
    double setZoom(double zoom);
    bool zoomedIn() const { return zoom_ > 1.0; }

    // The picture position of screen pixel s along one axis.
    double toPicture(int s) const;
    // The screen pixel whose centre shows picture position p (the inverse,
    // rounded to the pixel that holds it).
    int toScreen(double p) const;
    // The position a press or move on screen pixel (sx, sy) stands for:
    // exact when zoomed in; at 1:1 and zoomed out the whole picture pixel
    // that the screen pixel shows.
    PicturePoint pointAt(int sx, int sy) const;

    // The size the picture takes on screen.
    QSize screenSize(QSize pictureSize) const;
    // The part of a picture of `pictureSize` that screen rectangle `exposed`
    // shows, widened to whole picture pixels and clipped to the picture.
    QRect sourceFor(const QRect& exposed, QSize pictureSize) const;
    // Where picture rectangle `source` lands on screen (fractional edges
    // when zoomed out by a factor that is not a whole fraction).
    QRectF screenRectOf(const QRect& source) const;

    // The zoom commands.
    static double zoomedIn(double zoom) { return zoom * 2.0; }
    static double zoomedOut(double zoom) { return zoom / 2.0; }
    static double wheelZoomed(double zoom, double notches);
    // The largest zoom at which the whole picture fits the viewport.
    static double fitZoom(QSize viewport, QSize pictureSize);

    // The scroll offset along one axis that keeps what lies under viewport
    // coordinate `anchor` there when the zoom changes from `oldZoom` to
    // `newZoom`.
    static double anchoredScroll(double scroll, double anchor, double oldZoom, double newZoom);

private:
    double zoom_ = 1.0;
};
