#pragma once

#include "platform/types.h"

class Bitmap;

// Where the magnifier draws: a surface the size of the magnifier window's
// client area. The magnifier window is one; the work reaches it only
// through this.
class MagnifierSurface {
public:
    MagnifierSurface() = default;
    MagnifierSurface(const MagnifierSurface&) = delete;
    MagnifierSurface& operator=(const MagnifierSurface&) = delete;
    virtual ~MagnifierSurface() = default;

    virtual Bitmap& surface() = 0;
    // Clears the surface to the window's background colour.
    virtual void clearSurface() = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
};

// The magnifier's geometry and drawing, on a picture and the magnifier's
// surface, with no window in them.
namespace Magnifier {

// Half length of each crosshair arm, in magnifier pixels, at every
// magnification.
constexpr int kCrosshairArm = 50;

// What one pointer move does to the magnifier.
struct Step {
    // Half width and height, in picture pixels, of the square shown.
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    // False on the picture's last column or row (and beyond): nothing is
    // copied then and the magnifier keeps its previous image.
    bool copies = false;
    // The square reaches beyond the picture: the surface is cleared before
    // the copy so that nothing old shows around the picture's edge.
    bool clearFirst = false;
    TRect source{};  // picture pixels
    TRect dest{};    // the whole client area
};

// The step for the pointer at picture position (x, y), centred on
// (x + 1, y + 1). Positions between pixel centres come from a zoomed view.
Step plan(double x, double y, int pictureWidth, int pictureHeight, int clientWidth,
          int clientHeight, double magnification);

// The picture position that magnifier pixel (mx, my) shows after a copy of
// `source` stretched over `dest`: the centre of the magnifier pixel, in
// picture pixels (whole numbers at pixel centres), so to 1/magnification of
// a picture pixel. False while nothing has been copied.
bool pictureAt(const TRect& source, const TRect& dest, int mx, int my, double& x, double& y);

// Copies `source` of `picture` stretched over `dest` of `surface`, but only
// the part of `source` that lies inside the picture, onto the part of `dest`
// it would cover in the whole stretch. What lies beyond the picture's edge
// is left as the surface had it.
void copyStretched(Bitmap& surface, const TRect& dest, const Bitmap& picture, const TRect& source);

// The crosshair: a horizontal and a vertical arm through the middle of the
// client area, end points not drawn.
void drawCrosshair(Bitmap& surface, int clientWidth, int clientHeight, TColor color, int width);

}  // namespace Magnifier
