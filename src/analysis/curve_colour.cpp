#include "analysis/curve_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Luminance and the two chroma differences, as JPEG defines them.
struct Ycc {
    float y = 0;
    float cb = 0;
    float cr = 0;
};

Ycc toYcc(int r, int g, int b) {
    return {0.299f * float(r) + 0.587f * float(g) + 0.114f * float(b),
            -0.168736f * float(r) - 0.331264f * float(g) + 0.5f * float(b),
            0.5f * float(r) - 0.418688f * float(g) - 0.081312f * float(b)};
}
Ycc toYcc(QRgb p) {
    return toYcc(qRed(p), qGreen(p), qBlue(p));
}
Ycc colourYcc(TColor c) {
    return toYcc(colorRed(c), colorGreen(c), colorBlue(c));
}

// How much chroma weighs beside luminance when the coverage is read: little,
// since a thin line's chroma is what a JPEG loses first.
constexpr float kChromaWeight = 0.25f;
// A curve counts as coloured, rather than grey, when its chroma is at least
// this (in the space's chroma units) and this share of its luminance
// contrast: a 1 px blue line through a JPEG keeps little chroma, a black
// one should gain none from the noise.
constexpr float kColourfulChroma = 5.0f;
constexpr float kColourfulShare = 0.08f;
// A colour curve's pixel keeps at least this share of the chroma its
// coverage calls for. A 1 px line through a JPEG keeps about half of it.
constexpr float kMinChromaShare = 0.25f;
// A pixel's chroma points within this angle of the curve's: JPEG smears a
// thin line's chroma into its neighbours and weakens it, but turns it
// little, while another colour's line keeps its own hue.
constexpr float kMaxHueTurnCosine = 0.5f;  // 60 degrees
// Chroma weaker than this (JPEG's noise) has no hue to judge.
constexpr float kHueNoise = 5.0f;
// Below this coverage a pixel's chroma is too faint to judge by.
constexpr float kJudgedCoverage = 0.15f;

}  // namespace

// The curve's colour against one background, prepared for judging pixels.
struct CurveColour::Basis {
    Ycc background;
    Ycc span;             // curve minus background
    float denominator;    // weighted squared length of the span
    float chroma2;        // squared chroma of the span
    bool colourful;

    Basis(Ycc curve, Ycc back)
        : background(back), span{curve.y - back.y, curve.cb - back.cb, curve.cr - back.cr},
          denominator(span.y * span.y +
                      kChromaWeight * (span.cb * span.cb + span.cr * span.cr)),
          chroma2(span.cb * span.cb + span.cr * span.cr),
          colourful(std::sqrt(chroma2) >= std::max(kColourfulChroma, kColourfulShare * std::abs(span.y))) {}
};

void CurveColour::FreeDeleter::operator()(std::uint8_t* p) const {
    std::free(p);
}

CurveColour::CurveColour(TColor curve, TColor paper, double tolerance, float overshoot)
    : curve_(curve), paper_(paper), tolerance_(tolerance), overshoot_(overshoot),
      overPaper_(std::make_unique<Basis>(colourYcc(curve), colourYcc(paper))) {}

CurveColour::~CurveColour() = default;
CurveColour::CurveColour(CurveColour&&) noexcept = default;
CurveColour& CurveColour::operator=(CurveColour&&) noexcept = default;

CurveColour::Judgement CurveColour::judgeOver(const Basis& basis, QRgb p, float overshoot) {
    const Ycc c = toYcc(p);
    const Ycc q{c.y - basis.background.y, c.cb - basis.background.cb,
                c.cr - basis.background.cr};
    const Ycc& d = basis.span;
    Judgement out;
    if (basis.denominator < 1.0f) {
        // The curve cannot be told from its background.
        out.offLine = 1e9f;
        return out;
    }
    float alpha = (q.y * d.y + kChromaWeight * (q.cb * d.cb + q.cr * d.cr)) / basis.denominator;
    if (!(alpha > 0.0f)) {
        out.offLine = std::sqrt(q.y * q.y + q.cb * q.cb + q.cr * q.cr);
        return out;
    }
    float hueY = 0.0f;
    float hueB = 0.0f;
    float hueR = 0.0f;
    if (basis.colourful) {
        // The chroma along the curve's, and what turns away from it.
        const float along = (q.cb * d.cb + q.cr * d.cr) / basis.chroma2;
        hueB = q.cb - along * d.cb;
        hueR = q.cr - along * d.cr;
        out.keepsHue = alpha < kJudgedCoverage || along >= kMinChromaShare * alpha;
        const float chroma2 = q.cb * q.cb + q.cr * q.cr;
        if (out.keepsHue && alpha >= kJudgedCoverage && chroma2 >= kHueNoise * kHueNoise) {
            out.keepsHue = q.cb * d.cb + q.cr * d.cr >=
                           kMaxHueTurnCosine * std::sqrt(chroma2 * basis.chroma2);
        }
    } else {
        hueB = q.cb - alpha * d.cb;
        hueR = q.cr - alpha * d.cr;
    }
    // A little past the colour picked is still the curve (the pick may have
    // found its core only in part); far past it (black text beside a grey
    // curve) is no blend, and the excess counts as distance.
    // A marker's pick may be a blend itself (antialiasing left no pixel of
    // its full colour): then the line of blends reaches on past it, and a
    // pixel up to `overshoot` along it is the marker, fully covered.
    float excess = 0.0f;
    if (alpha > 1.0f) {
        const float free = overshoot > kCurveOvershoot ? overshoot : 1.0f;
        excess = std::max(0.0f, alpha - overshoot) * std::sqrt(basis.denominator);
        alpha = std::min(alpha, free);
    }
    hueY = q.y - alpha * d.y;
    alpha = std::min(alpha, 1.0f);
    out.coverage = alpha;
    out.offLine = std::sqrt(hueY * hueY + hueB * hueB + hueR * hueR + excess * excess);
    return out;
}

float CurveColour::accept(const Judgement& j) const {
    if (!j.keepsHue || !(double(j.offLine) <= tolerance_)) {
        return 0.0f;
    }
    return j.coverage;
}

bool CurveColour::colourful() const {
    return overPaper_->colourful;
}

CurveColour::Judgement CurveColour::judge(QRgb p) const {
    return judgeOver(*overPaper_, p, overshoot_);
}

float CurveColour::coverage(QRgb p) const {
    if (!known_) {
        auto* table = static_cast<std::uint8_t*>(std::calloc(std::size_t(1) << 24, 1));
        if (table == nullptr) {
            return accept(judge(p));
        }
        known_.reset(table);
    }
    std::uint8_t& slot = known_[p & 0xFFFFFFu];
    if (slot == 0) {
        slot = std::uint8_t(1 + std::lround(250.0f * std::clamp(accept(judge(p)), 0.0f, 1.0f)));
    }
    return float(slot - 1) / 250.0f;
}

float CurveColour::fadedCoverage(QRgb p) const {
    const Basis& basis = *overPaper_;
    // Luminance that barely tells the curve from the paper reads nothing.
    constexpr float kMinLuminanceSpan = 24.0f;
    if (!basis.colourful || std::abs(basis.span.y) < kMinLuminanceSpan) {
        return coverage(p);
    }
    const Ycc c = toYcc(p);
    const Ycc q{c.y - basis.background.y, c.cb - basis.background.cb,
                c.cr - basis.background.cr};
    const Ycc& d = basis.span;
    const float alpha = q.y / d.y;
    if (!(alpha > 0.0f) || alpha > overshoot_) {
        return 0.0f;
    }
    // The chroma along the curve's, as a share of the curve's, and what
    // turns away from it.
    const float along = (q.cb * d.cb + q.cr * d.cr) / basis.chroma2;
    const float turnB = q.cb - along * d.cb;
    const float turnR = q.cr - along * d.cr;
    const float excess = std::max(0.0f, along - alpha) * std::sqrt(basis.chroma2);
    const float chroma2 = q.cb * q.cb + q.cr * q.cr;
    if (chroma2 >= kHueNoise * kHueNoise &&
        q.cb * d.cb + q.cr * d.cr < kMaxHueTurnCosine * std::sqrt(chroma2 * basis.chroma2)) {
        return 0.0f;
    }
    const float offLine = std::sqrt(turnB * turnB + turnR * turnR + excess * excess);
    return double(offLine) <= tolerance_ ? std::min(alpha, 1.0f) : 0.0f;
}

float CurveColour::coverageOnLine(QRgb p, QRgb line) const {
    // Judged as equally good within this much.
    constexpr float kTie = 2.0f;
    const Basis overLine(colourYcc(curve_), toYcc(line));
    const Judgement onLine = judgeOver(overLine, p, overshoot_);
    const Judgement onPaper = judge(p);
    const float linePenalty = onLine.keepsHue ? onLine.offLine : 1e9f;
    const float paperPenalty = onPaper.keepsHue ? onPaper.offLine : 1e9f;
    return accept(linePenalty <= paperPenalty + kTie ? onLine : onPaper);
}
