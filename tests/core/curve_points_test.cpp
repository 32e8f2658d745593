/*
 * Checks how extracted curve samples become table rows, pixel positions and burned-in markers, and
 * how the leftover count is reported. A Table bundles the working state, grid, picture and strips
 * that appendCurvePoints and its MarkerPainter share. Each test sets the point count and the strip
 * offset together, since the next marker's slot must agree with the number of points already
 * placed.
 */
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "document/curve_points.h"
#include "platform/bitmap.h"
#include "platform/string_grid.h"
#include "workspace/markers.h"
#include "workspace/working_state.h"

namespace {

struct Table {
    Table() {
        working.FormCreate();
        QImage image(120, 80, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Neighbouring pixels differ in colour, so a patch restored even one pixel off
                // would show in the comparison.
                image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
            }
        }
        picture = Bitmap::fromImage(image);
        picture.canvas().PenColor = working.pointMarkerColor;
        picture.canvas().FontColor = working.pointMarkerColor;
    }
    MarkerPainter painter() {
        return MarkerPainter(picture, pointStrip, calStrip, record, working, true, true);
    }

    WorkingState working;
    // Point n lives in row n and row 0 is left for headings, hence one row more than the maximum
    // number of points.
    StringGrid grid{3, WorkingState::kMaxPoints + 1};
    Bitmap picture;
    Bitmap pointStrip;
    MarkerRecord record;
    Bitmap calStrip;
};

// Extracted points go after those already in the table, each as a click
// would leave it: 6-digit texts, the nearest pixel, a marker in the next
// slot. An undo of each, last first, puts the picture back exactly.
TEST(CurvePointsTest, AppendsAfterTheTableAsClicksWould) {
    Table t;
    t.working.pointCount = 2;
    // Two points use two 25-pixel slots, so the next marker's patch starts at 50.
    t.working.markerStripOffset = 50;
    t.grid.SetCells(1, 1, QStringLiteral("kept"));
    const QImage before = t.picture.image().copy();
    const std::vector<CurveSample> samples = {
        {{10.49, 20.5}, 1.0 / 3.0, 1234567.0},
        {{60.0, 40.51}, -0.5, 2e-7},
    };
    MarkerPainter m = t.painter();
    const AppendedPoints got = appendCurvePoints(samples, t.working, t.grid, m);
    EXPECT_EQ(got.added, 2);
    EXPECT_EQ(got.noRoom, 0);
    EXPECT_EQ(t.working.pointCount, 4);
    EXPECT_EQ(t.working.markerStripOffset, 100);
    EXPECT_EQ(t.grid.Cells(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(t.grid.Cells(1, 3), QStringLiteral("0.333333"));
    EXPECT_EQ(t.grid.Cells(2, 3), QStringLiteral("1.23457E6"));
    EXPECT_EQ(t.grid.Cells(1, 4), QStringLiteral("-0.5"));
    EXPECT_EQ(t.grid.Cells(2, 4), QStringLiteral("2E-7"));
    // Coordinates round to the nearest pixel: 10.49 gives 10, 20.5 gives 21 and 40.51 gives 41.
    EXPECT_EQ(t.working.pointPixels[3], (TPoint{10, 21}));
    EXPECT_EQ(t.working.pointPixels[4], (TPoint{60, 41}));
    EXPECT_NE(t.picture.image(), before);

    for (int n = 4; n >= 3; --n) {
        // The offset points past the last slot, so step back before erasing: 75 for point 4, then
        // 50 for point 3.
        t.working.markerStripOffset -= markers::kPatchSize;
        const TPoint p = t.working.pointPixels[std::size_t(n)];
        m.erasePointMarker(p.X, p.Y, t.working.markerStripOffset);
    }
    EXPECT_EQ(t.picture.image(), before);
}

TEST(CurvePointsTest, StopsAtTheLastRowAndCountsTheRestAsSkipped) {
    Table t;
    // One row is free for four samples, so one is added and three find no room.
    t.working.pointCount = WorkingState::kMaxPoints - 1;
    t.working.markerStripOffset = markers::kPatchSize * t.working.pointCount;
    const std::vector<CurveSample> samples(4, CurveSample{{5, 5}, 1, 2});
    MarkerPainter m = t.painter();
    const AppendedPoints got = appendCurvePoints(samples, t.working, t.grid, m);
    EXPECT_EQ(got.added, 1);
    EXPECT_EQ(got.noRoom, 3);
    EXPECT_EQ(t.working.pointCount, WorkingState::kMaxPoints);
    EXPECT_EQ(t.grid.Cells(1, WorkingState::kMaxPoints), QStringLiteral("1"));

    CurveExtraction extraction;
    extraction.skipped = 2;
    // The skipped total joins both causes: 2 from the extraction and 3 for want of room.
    EXPECT_EQ(extractionReport(extraction, got), QStringLiteral("1 points extracted, 5 skipped"));
}

}  // namespace
