#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/edit_controller.h"
#include "document/project_commands.h"

namespace {

// The picture's own bytes, for comparisons that a conversion cannot hide.
QByteArray bytesOf(const Bitmap& b) {
    const QImage& image = b.image();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      qsizetype(image.sizeInBytes()));
}

// The fixture's chart as a picture with a colour table that repeats a
// colour, so that a patch put back through its colours would show.
QImage indexedChart() {
    return bitmap_test::repeatingPaletteImage(600, 400);
}

struct Case {
    const char* name;
    bool indexed;
};

class EditControllerTest : public WorkDocumentTest, public ::testing::WithParamInterface<Case> {
protected:
    EditControllerTest() {
        if (GetParam().indexed) {
            document.picture = Bitmap::fromImage(indexedChart());
        }
        start = document.picture.image().copy();
        document.attachMagnifier(&magnifier);
        calibrateLinear();
        document.usePointMarkerColor();
    }

    // A second piece of work on the same picture and calibration that
    // captures `points` in order and then, when `calMarkerAfter`, places a
    // calibration marker at (x, y) = calMarker: what an edit must give.
    struct Fresh {
        WorkDocument document;
        CalibrationSession session{document};
        CaptureController capture{document, session};
    };
    std::unique_ptr<Fresh> fresh(const std::vector<TPoint>& points,
                                 std::optional<TPoint> calMarker = std::nullopt) {
        auto f = std::make_unique<Fresh>();
        f->document.picture = Bitmap::fromImage(start);
        f->document.state.imageFileName = document.state.imageFileName;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                f->document.calibrationTable.SetCells(c, r, document.calibrationTable.Cells(c, r));
            }
        }
        f->session.solveTable();
        f->document.usePointMarkerColor();
        for (const TPoint p : points) {
            f->capture.press(Qt::LeftButton, p.X, p.Y);
        }
        if (calMarker) {
            f->document.markers().drawCalMarker(calMarker->X, calMarker->Y, 1, 0);
        }
        return f;
    }

    void expectSameAs(const Fresh& f, const char* what) {
        EXPECT_EQ(bytesOf(document.markedPicture()), bytesOf(f.document.markedPicture())) << what;
        const int n = document.state.pointCount;
        EXPECT_EQ(n, f.document.state.pointCount) << what;
        for (int r = 1; r <= 100; ++r) {
            EXPECT_EQ(document.dataTable.Cells(1, r), f.document.dataTable.Cells(1, r)) << what;
            EXPECT_EQ(document.dataTable.Cells(2, r), f.document.dataTable.Cells(2, r)) << what;
        }
        if (n > 0) {
            const TRect used{0, 0, 25 * n, 25};
            EXPECT_EQ(document.burnedMarkers().pointStrip.copyRegion(used),
                      f.document.burnedMarkers().pointStrip.copyRegion(used))
                << what;
        }
    }

    QImage start;
    FakeMagnifier magnifier;
    CaptureController capture{document, session};
    EditController edits{document, session, capture};
};

TEST_P(EditControllerTest, DeleteUnderACalibrationMarkerDrawnAfterThePoints) {
    // Points 1 to 3 overlap each other, and the calibration marker drawn
    // after them overlaps points 2 and 3.
    const std::vector<TPoint> points{{300, 200}, {308, 204}, {314, 198}, {400, 100}};
    for (const TPoint p : points) {
        edits.press(Qt::LeftButton, p.X, p.Y);
    }
    document.markers().drawCalMarker(318, 206, 1, 0);
    for (const int row : {1, 2, 4}) {
        std::vector<TPoint> kept = points;
        kept.erase(kept.begin() + (row - 1));
        document.dataTable.SelectRows(row, 1);
        edits.DeletePointClick();
        expectSameAs(*fresh(kept, TPoint{318, 206}), "delete");
        edits.Undo();
        expectSameAs(*fresh(points, TPoint{318, 206}), "undo");
    }
    // Taking the calibration marker off now leaves the points alone.
    document.markers().eraseCalMarker(318, 206, 0);
    expectSameAs(*fresh(points), "calibration marker off");
}

// With nothing drawn after the points, Delete Point takes a marker out and
// Undo puts it back where they lie, renumbering the rest: each gives what
// capturing the points left would, markers, table and strips; so do a
// delete of two rows and its undo, and a Redo.
TEST_P(EditControllerTest, DeleteAndUndoAmongThePointsAloneGiveWhatCapturingGives) {
    const std::vector<TPoint> points{{300, 200}, {308, 204}, {314, 198}, {400, 100}, {120, 330}};
    for (const TPoint p : points) {
        edits.press(Qt::LeftButton, p.X, p.Y);
    }
    struct Rows {
        int first;
        int count;
    };
    for (const Rows rows : {Rows{1, 1}, Rows{3, 1}, Rows{5, 1}, Rows{2, 2}}) {
        SCOPED_TRACE(rows.first);
        std::vector<TPoint> kept = points;
        kept.erase(kept.begin() + (rows.first - 1), kept.begin() + (rows.first - 1 + rows.count));
        document.dataTable.SelectRows(rows.first, rows.count);
        edits.DeletePointClick();
        expectSameAs(*fresh(kept), "delete");
        edits.Undo();
        expectSameAs(*fresh(points), "undo");
        edits.Redo();
        expectSameAs(*fresh(kept), "redo");
        edits.Undo();
        expectSameAs(*fresh(points), "undo again");
    }
}

TEST_P(EditControllerTest, MovesThatCannotBeRecordedChangeNothing) {
    edits.press(Qt::LeftButton, 300, 200);
    document.dataTable.SelectRows(1, 1);
    const QByteArray before = bytesOf(document.markedPicture());

    // Several rows selected, or a row without a point: nothing to move.
    edits.press(Qt::LeftButton, 350, 220);
    document.dataTable.SelectRows(1, 2);
    edits.moveSelectedPoint(1, 0);
    document.dataTable.SelectRows(3, 1);
    edits.moveSelectedPoint(1, 0);
    edits.Undo();
    EXPECT_EQ(bytesOf(document.markedPicture()), before);
    EXPECT_TRUE(dialogs->messages.empty());

    // Without a calibration the values cannot follow.
    document.dataTable.SelectRows(1, 1);
    session.setBool(QStringLiteral("calibrated"), false);
    edits.moveSelectedPoint(1, 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("This image must 1st be calibrated!"));
    EXPECT_EQ(document.state.pointPixels[1], (TPoint{300, 200}));
    EXPECT_EQ(bytesOf(document.markedPicture()), before);
    // The undo of the second capture is all there is to redo.
    edits.Redo();
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_FALSE(document.history.canRedo());
}

TEST_P(EditControllerTest, AMoveRecomputesTheValuesAsACaptureThereWould) {
    edits.press(Qt::LeftButton, 300, 200);
    edits.press(Qt::LeftButton, 320, 210);
    document.dataTable.SelectRows(1, 1);
    edits.moveSelectedPoint(-10, 10);
    expectSameAs(*fresh({{290, 210}, {320, 210}}), "moved");
    edits.Undo();
    expectSameAs(*fresh({{300, 200}, {320, 210}}), "undone");
}

INSTANTIATE_TEST_SUITE_P(Pictures, EditControllerTest,
                         ::testing::Values(Case{"RGB32", false}, Case{"Indexed8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnsavedWorkCoreTest : public WorkDocumentTest {
protected:
    CaptureController capture{document, session};
    ProjectCommands projects{document, session, capture};
};

TEST_F(UnsavedWorkCoreTest, NothingIsAskedWithoutAChangeOrWithoutAPicture) {
    EXPECT_TRUE(projects.mayDiscardWork());
    document.setWorkChanged(true);
    document.picture = Bitmap();
    EXPECT_TRUE(projects.mayDiscardWork());
    EXPECT_TRUE(dialogs->messages.empty());
}

}  // namespace
