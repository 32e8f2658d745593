#pragma once

#include <QRgb>

#include <cstdint>
#include <memory>

#include "platform/types.h"

// How much of a pixel a curve covers, judged from the pixel's colour alone.
//
// An antialiased curve leaves in each pixel a blend of its colour and the
// paper's, in proportion to how much of the pixel it covers. The coverage is
// read from where the pixel's colour lies between the two, in a luminance
// and chroma space (that of JPEG, whose chroma subsampling smears a thin
// line's colour but keeps its luminance sharp), with luminance weighing the
// most. A colour that is no such blend is not the curve's:
// - a colour curve's pixel must keep at least a quarter of the chroma its
//   coverage calls for, so that greys (grid lines, text, the frame) never
//   pass for a blue, however close their darkness;
// - its hue may not turn away from the curve's, nor its luminance differ
//   from the blend's, by more than the tolerance.
// The tolerance is thus a distance off the line of blends, in units of the
// luminance scale (0 to 255): about 10 on a clean picture, 30 to 60 after a
// JPEG of middling quality.
class CurveColour final {
public:
    // How far past the colour given, along the line from the paper, a pixel
    // may lie and still be the curve's, as a share of the way: a little past
    // it for a curve, whose core the pick finds; further for a marker picked
    // where antialiasing left no pixel of its full colour.
    static constexpr float kCurveOvershoot = 1.5f;
    static constexpr float kMarkerOvershoot = 2.5f;

    CurveColour(TColor curve, TColor paper, double tolerance,
                float overshoot = kCurveOvershoot);
    ~CurveColour();
    CurveColour(const CurveColour&) = delete;
    CurveColour& operator=(const CurveColour&) = delete;
    CurveColour(CurveColour&&) noexcept;
    CurveColour& operator=(CurveColour&&) noexcept;

    // A pixel the curve covers by at least this share counts as the curve's.
    static constexpr float kMemberCoverage = 1.0f / 3.0f;

    // The share of a pixel of colour `p` that the curve covers over the
    // paper, 0 to 1; 0 for a colour that is no blend of the two. Each colour
    // is worked out once and then looked up.
    float coverage(QRgb p) const;
    bool matches(QRgb p) const { return coverage(p) >= kMemberCoverage; }
    // The coverage read from luminance alone, for a pixel of a colour curve
    // whose chroma a JPEG took (a 1 px line's chroma is averaged over 2 x 2
    // blocks): the pixel may have lost any share of the curve's chroma, but
    // what it keeps may not turn from the curve's hue nor exceed what the
    // coverage calls for by more than the tolerance. A grey pixel as dark as
    // the curve's blend passes, so this reading is only for places the
    // curve is already known to run through. Worked out each time.
    float fadedCoverage(QRgb p) const;

    // The same where a line of colour `line` (a grid line, the frame) lies
    // under the curve in part: the pixel is judged as a blend over the paper
    // and as one over the line, and the one that explains its colour better
    // holds (the line when both do: a grid pixel is no curve). Worked out
    // each time.
    float coverageOnLine(QRgb p, QRgb line) const;

    // How far `p` lies off the line of blends over the paper, in the
    // tolerance's units, and the coverage it is judged at (the tolerance
    // left out); for measuring a curve's own spread.
    struct Judgement {
        float coverage = 0.0f;
        float offLine = 0.0f;
        bool keepsHue = true;  // enough of the curve's chroma
    };
    Judgement judge(QRgb p) const;

    // Whether the curve has a hue of its own (else it is black or a grey,
    // judged by its darkness alone).
    bool colourful() const;

    TColor curve() const { return curve_; }
    TColor paper() const { return paper_; }
    double tolerance() const { return tolerance_; }

private:
    struct Basis;
    static Judgement judgeOver(const Basis& basis, QRgb p, float overshoot);
    float accept(const Judgement& j) const;

    TColor curve_;
    TColor paper_;
    double tolerance_;
    float overshoot_;
    std::unique_ptr<Basis> overPaper_;
    // One byte per 24-bit colour, filled as colours are met: 0 not yet
    // known, else 1 + the coverage in 250ths.
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const;
    };
    mutable std::unique_ptr<std::uint8_t[], FreeDeleter> known_;
};
