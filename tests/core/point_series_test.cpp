// The one owner of a curve's points: every writer goes through it, and the
// table, the working state and the markers stay in step.
#include <gtest/gtest.h>

#include <vector>

#include "core/work_document_fixture.h"
#include "document/curve_points.h"
#include "document/point_series.h"
#include "table/data_table.h"
#include "workspace/markers.h"

namespace {

class PointSeriesTest : public WorkDocumentTest {
protected:
    PointSeries& series = document.series;
    const StringGrid& table = document.dataTable;
};

// Every position is put on its marker's pixel by one rule, whichever
// writer adds the point: a position on the border between two pixels goes
// to the left or upper one.
TEST_F(PointSeriesTest, OneRuleGivesEveryMarkerItsPixel) {
    const struct {
        QPointF exact;
        TPoint pixel;
    } cases[] = {
        {{10.0, 20.0}, {10, 20}},   {{10.49, 20.51}, {10, 21}}, {{10.5, 20.5}, {10, 20}},
        {{-0.5, 0.5}, {-1, 0}},     {{3.25, 7.75}, {3, 8}},     {{599.5, 399.49}, {599, 399}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointSeries::markerPixel(c.exact), c.pixel) << c.exact.x() << "," << c.exact.y();
    }

    // A capture (through the series) and an extraction at the same exact
    // position put their markers on the same pixel.
    series.append(QPointF(40.5, 60.5), QStringLiteral("1"), QStringLiteral("2"));
    const std::vector<CurveSample> samples = {{{80.5, 90.5}, 3.0, 4.0}};
    appendCurvePoints(samples, series);
    EXPECT_EQ(series.at(1).pixel, (TPoint{40, 60}));
    EXPECT_EQ(series.at(2).pixel, (TPoint{80, 90}));
    EXPECT_EQ(series.at(2).exact, QPointF(80.5, 90.5));
}

TEST_F(PointSeriesTest, KeepsTheTableTheStateAndTheMarkersInStep) {
    const QImage before = document.picture.image().copy();
    const std::vector<CurveSample> samples = {
        {{10.49, 20.5}, 1.0 / 3.0, 1234567.0},
        {{60.0, 40.51}, -0.5, 2e-7},
    };
    series.append(QPointF(100, 100), QStringLiteral("kept"), QStringLiteral("too"));
    const AppendedPoints got = appendCurvePoints(samples, series);
    EXPECT_EQ(got.added, 2);
    EXPECT_EQ(got.noRoom, 0);
    EXPECT_EQ(series.count(), 3);
    EXPECT_EQ(document.state.pointCount, 3);
    EXPECT_EQ(document.state.markerStripOffset, 3 * markers::kPatchSize);
    EXPECT_EQ(table.Cells(DataTable::kXCol, 1), QStringLiteral("kept"));
    EXPECT_EQ(table.Cells(DataTable::kXCol, 2), QStringLiteral("0.333333"));
    EXPECT_EQ(table.Cells(DataTable::kYCol, 2), QStringLiteral("1.23457E6"));
    EXPECT_EQ(table.Cells(DataTable::kXCol, 3), QStringLiteral("-0.5"));
    EXPECT_EQ(table.Cells(DataTable::kYCol, 3), QStringLiteral("2E-7"));
    EXPECT_EQ(document.state.pointPixels[2], (TPoint{10, 20}));
    EXPECT_EQ(document.state.pointPixels[3], (TPoint{60, 41}));
    EXPECT_NE(document.markedPicture().image(), before);

    // Assigning a list that differs from point 2 on redraws from there; the
    // picture is what capturing the list in order gives.
    std::vector<PointEntry> target = series.points();
    target.erase(target.begin() + 1);
    EXPECT_TRUE(series.assign(target));
    EXPECT_EQ(series.count(), 2);
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_EQ(table.Cells(DataTable::kXCol, 2), QStringLiteral("-0.5"));
    EXPECT_EQ(table.Cells(DataTable::kXCol, 3), QString());
    EXPECT_FALSE(series.assign(series.points()));

    while (series.count() > 0) {
        series.removeLast();
    }
    EXPECT_EQ(document.state.pointCount, 0);
    EXPECT_EQ(document.state.markerStripOffset, 0);
    EXPECT_EQ(table.Cells(DataTable::kXCol, 1), QString());
    EXPECT_EQ(document.markedPicture().image(), before);
}

TEST_F(PointSeriesTest, StopsWhenFullAndCountsTheRestAsSkipped) {
    series.setCapacity(150);
    for (int n = 1; n < series.capacity(); ++n) {
        series.append(QPointF(5, 5), QStringLiteral("0"), QStringLiteral("0"));
    }
    const std::vector<CurveSample> samples(4, CurveSample{{5, 5}, 1, 2});
    const AppendedPoints got = appendCurvePoints(samples, series);
    EXPECT_EQ(got.added, 1);
    EXPECT_EQ(got.noRoom, 3);
    EXPECT_TRUE(series.full());
    EXPECT_EQ(document.state.pointCount, series.capacity());
    EXPECT_EQ(table.Cells(DataTable::kXCol, series.capacity()), QStringLiteral("1"));
    // The table grew beyond its first 100 rows, each row numbered.
    EXPECT_GE(table.RowCount(), 151);
    EXPECT_EQ(table.Cells(0, 150), QStringLiteral("150"));
    EXPECT_EQ(table.Alignments(0, 150), TAlignment::taCenter);

    CurveExtraction extraction;
    extraction.skipped = 2;
    EXPECT_EQ(extractionReport(extraction, got),
              QStringLiteral("1 points extracted, 2 skipped, 3 did not fit"));
}

TEST_F(PointSeriesTest, AdoptsAnOpenedProjectsPointsWithTheirTexts) {
    document.dataTable.SetCells(DataTable::kXCol, 1, QStringLiteral("1.5"));
    document.dataTable.SetCells(DataTable::kYCol, 1, QStringLiteral("2"));
    document.dataTable.SetCells(DataTable::kXCol, 2, QStringLiteral("3"));
    document.dataTable.SetCells(DataTable::kYCol, 2, QStringLiteral("4.25"));
    series.adopt({TPoint{120, 88}, TPoint{245, 97}}, 50);
    ASSERT_EQ(series.count(), 2);
    EXPECT_EQ(series.at(2).pixel, (TPoint{245, 97}));
    EXPECT_EQ(series.at(2).exact, QPointF(245, 97));
    EXPECT_EQ(series.at(2).y, QStringLiteral("4.25"));
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_EQ(document.state.markerStripOffset, 50);
    EXPECT_EQ(document.state.pointPixels[1], (TPoint{120, 88}));

    series.clear();
    EXPECT_EQ(series.count(), 0);
    EXPECT_EQ(document.state.pointCount, 0);
    EXPECT_EQ(table.Cells(DataTable::kXCol, 1), QString());
}

}  // namespace
