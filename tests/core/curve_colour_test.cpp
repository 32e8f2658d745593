#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/curve_colour.h"
#include "platform/types.h"

namespace {

QRgb blend(TColor curve, TColor paper, double coverage) {
    const auto mix = [&](int c, int p) { return int(std::lround(coverage * c + (1 - coverage) * p)); };
    return qRgb(mix(colorRed(curve), colorRed(paper)), mix(colorGreen(curve), colorGreen(paper)),
                mix(colorBlue(curve), colorBlue(paper)));
}

// Which colours pass for a curve's: its blends with the paper at the share
// they cover; not greys of the same darkness beside a colour curve, nor
// other hues, nor colours past the curve's own.
TEST(CurveColourTest, TakesTheCurvesBlendsAndNoOtherColours) {
    const TColor blue = makeColor(0, 128, 255);
    const TColor black = makeColor(0, 0, 0);
    const TColor grey = makeColor(128, 128, 128);
    // A 1 px green line as a JPEG gives it back: its chroma weakened, so a
    // neighbouring blue line's pixels, also faded, lie as close to its
    // blends as its own; their hue still turns away from it.
    const TColor fadedGreen = makeColor(149, 172, 156);
    struct Case {
        const char* name;
        TColor curve;
        QRgb pixel;
        float coverage;  // expected, within 0.02; 0 for no match
    };
    const std::vector<Case> cases = {
        {"the curve's own colour", blue, qRgb(0, 128, 255), 1.0f},
        {"half over the paper", blue, blend(blue, clWhite, 0.5), 0.5f},
        {"a fifth over the paper", blue, blend(blue, clWhite, 0.2), 0.2f},
        {"a grid grey as dark as the blue's blends", blue, qRgb(160, 160, 160), 0.0f},
        {"a light grid grey", blue, qRgb(215, 215, 215), 0.0f},
        {"black text", blue, qRgb(0, 0, 0), 0.0f},
        {"an orange curve", blue, qRgb(255, 127, 14), 0.0f},
        {"a green curve", blue, qRgb(44, 160, 44), 0.0f},
        {"half a black line", black, qRgb(128, 128, 128), 0.5f},
        {"a blue pixel for a black curve", black, qRgb(0, 128, 255), 0.0f},
        {"darker than a grey curve", grey, qRgb(0, 0, 0), 0.0f},
        {"the paper", blue, qRgb(255, 255, 255), 0.0f},
        {"a faded green's blend", fadedGreen, blend(fadedGreen, clWhite, 0.6), 0.6f},
        {"a faded blue line for a faded green", fadedGreen, qRgb(163, 180, 206), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CurveColour model(c.curve, clWhite, 24.0);
        EXPECT_NEAR(model.coverage(c.pixel), c.coverage, 0.02f);
        // Looked up the second time: the same.
        EXPECT_EQ(model.coverage(c.pixel), model.coverage(c.pixel));
        EXPECT_EQ(model.matches(c.pixel), c.coverage >= CurveColour::kMemberCoverage);
    }
    // The tolerance bounds how far a colour may lie off the blends.
    const QRgb offBlend = qRgb(40, 128, 235);
    EXPECT_GT(CurveColour(blue, clWhite, 40.0).coverage(offBlend), 0.8f);
    EXPECT_EQ(CurveColour(blue, clWhite, 5.0).coverage(offBlend), 0.0f);
    EXPECT_EQ(CurveColour(blue, clWhite, -1.0).coverage(qRgb(0, 128, 255)), 0.0f);
}

// On a grid line the line's colour is the background: its own pixels count
// for nothing, the curve drawn over it counts, and the curve's blends with
// the paper in the gaps of a dotted line still count. A colour curve's
// pixel keeps its hue over the line.
TEST(CurveColourTest, JudgesPixelsOnAGridLineAgainstTheLine) {
    const TColor black = makeColor(0, 0, 0);
    const TColor gridGrey = makeColor(160, 160, 160);
    const QRgb grid = qRgb(160, 160, 160);
    const CurveColour model(black, clWhite, 24.0);
    EXPECT_GT(model.coverage(grid), 0.3f);  // by colour alone it would pass
    EXPECT_EQ(model.coverageOnLine(grid, grid), 0.0f);
    EXPECT_NEAR(model.coverageOnLine(blend(black, gridGrey, 0.6), grid), 0.6f, 0.03f);
    // Grey over white and grey over grey look alike; either way it counts.
    EXPECT_GE(model.coverageOnLine(blend(black, clWhite, 0.7), grid), CurveColour::kMemberCoverage);
    EXPECT_EQ(model.coverageOnLine(qRgb(255, 255, 255), grid), 0.0f);

    const TColor blue = makeColor(0, 128, 255);
    const CurveColour blueModel(blue, clWhite, 24.0);
    EXPECT_EQ(blueModel.coverageOnLine(grid, grid), 0.0f);
    EXPECT_GE(blueModel.coverageOnLine(blend(blue, gridGrey, 0.7), grid), 0.6f);
    EXPECT_NEAR(blueModel.coverageOnLine(blend(blue, clWhite, 0.66), grid), 0.66f, 0.03f);
}

// Where a JPEG took a 1 px line's chroma, its pixel is read by luminance
// alone: any share of the curve's chroma may be gone, but none of another
// hue may come, nor more of its own than the coverage calls for, nor a
// darkness past the curve's.
TEST(CurveColourTest, ReadsAFadedPixelByItsLuminance) {
    const TColor green = makeColor(44, 160, 44);
    const CurveColour model(green, clWhite, 24.0);
    struct Case {
        const char* name;
        QRgb pixel;
        float faded;  // expected, within 0.03; 0 for no match
    };
    const std::vector<Case> cases = {
        {"the green line through a JPEG", qRgb(181, 186, 180), 0.5f},
        {"a blend that kept its chroma", blend(green, clWhite, 0.6), 0.6f},
        {"a grey as dark: only luminance tells", qRgb(184, 184, 184), 0.5f},
        {"a faded blue", qRgb(163, 180, 206), 0.0f},
        {"a pure green, far more chroma than its darkness calls for", qRgb(0, 255, 0), 0.0f},
        {"black, past the curve's darkness", qRgb(0, 0, 0), 0.0f},
        {"the paper", qRgb(255, 255, 255), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(model.fadedCoverage(c.pixel), c.faded, 0.03f);
    }
    EXPECT_EQ(model.coverage(qRgb(181, 186, 180)), 0.0f) << "by its colour it is no blend";
    // A black or grey curve has no chroma to lose: the reading is its own.
    const CurveColour black(makeColor(0, 0, 0), clWhite, 24.0);
    for (const QRgb p : {qRgb(128, 128, 128), qRgb(181, 186, 180), qRgb(0, 128, 255)}) {
        EXPECT_EQ(black.fadedCoverage(p), black.coverage(p));
    }
}

}  // namespace
