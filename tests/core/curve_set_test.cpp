#include <gtest/gtest.h>

#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/edit_controller.h"
#include "document/pointer_tracker.h"

namespace {

class CurveSetTest : public WorkDocumentTest {
protected:
    CurveSetTest() {
        document.attachMagnifier(&magnifier);
        calibrateLinear();
    }

    void capture(int x, int y) {
        tracker.move(x, y);
        edits.press(Qt::LeftButton, x, y);
    }
    QStringList rowTexts() const {
        QStringList out;
        for (int n = 1; n <= document.series.count(); ++n) {
            out << document.dataTable.Cells(1, n);
        }
        return out;
    }

    FakeMagnifier magnifier;
    CaptureController capture_{document, session};
    PointerTracker tracker{document, session};
    EditController edits{document, session, capture_};
};

// Each curve keeps its own points: the table shows the current curve's,
// captures go to it, every curve's markers stay on the picture in its
// colour, and Undo walks back through curve changes and points alike,
// making the curve it acts on current.
TEST_F(CurveSetTest, CurvesKeepTheirPointsAndUndoWalksThroughThem) {
    ASSERT_EQ(document.curves.count(), 1);
    EXPECT_EQ(document.curves.info(0).name, QStringLiteral("Curve 1"));
    capture(140, 300);
    capture(180, 290);

    edits.newCurve(CurveInfo{CurveSet::defaultName(2), CurveSet::defaultColor(2)});
    EXPECT_EQ(document.curves.count(), 2);
    EXPECT_EQ(document.curves.current(), 1);
    EXPECT_EQ(document.series.count(), 0);
    EXPECT_EQ(document.dataTable.Cells(1, 1), QString());
    capture(300, 100);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("5")}));
    // Both curves' markers are shown, the second in its own colour.
    const Bitmap shown = document.markedPicture();
    EXPECT_EQ(shown.Pixel(300 - 4, 100), CurveSet::defaultColor(2));
    EXPECT_EQ(shown.Pixel(140 - 4, 300), document.state.pointMarkerColor);

    edits.selectCurve(0);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Hiding and showing the point markers draws every curve's again.
    capture_.ViewPointMarkersClick();
    capture_.ViewPointMarkersClick();
    EXPECT_EQ(document.markedPicture().image(), shown.image());

    edits.renameCurve(1, QStringLiteral("Upper"));
    edits.deleteCurve(1);
    EXPECT_EQ(document.curves.count(), 1);
    EXPECT_EQ(document.markedPicture().Pixel(300 - 4, 100), document.picture.Pixel(300 - 4, 100));

    edits.Undo();  // the deletion
    ASSERT_EQ(document.curves.count(), 2);
    EXPECT_EQ(document.curves.current(), 1);
    EXPECT_EQ(document.curves.info(1).name, QStringLiteral("Upper"));
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("5")}));
    EXPECT_EQ(document.markedPicture().image(), shown.image());
    edits.Undo();  // the new name
    EXPECT_EQ(document.curves.info(1).name, QStringLiteral("Curve 2"));
    edits.Undo();  // the capture on the second curve
    EXPECT_EQ(document.series.count(), 0);
    edits.Undo();  // the second curve
    EXPECT_EQ(document.curves.count(), 1);
    EXPECT_EQ(document.curves.current(), 0);
    edits.Undo();  // the second capture on the first curve
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("1")}));
    for (int i = 0; i < 5; ++i) {
        edits.Redo();
    }
    EXPECT_EQ(document.curves.count(), 1);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(document.history.canRedo());
}

TEST(CurveColours, NamedAndWrittenColoursAreRead) {
    EXPECT_EQ(CurveSet::colorNamed(QStringLiteral(" sky blue ")), makeColor(86, 180, 233));
    EXPECT_EQ(CurveSet::colorNamed(QStringLiteral("#102030")), makeColor(16, 32, 48));
    EXPECT_EQ(CurveSet::colorNamed(QStringLiteral("chartreuse")), std::nullopt);
    EXPECT_EQ(CurveSet::nameOfColor(CurveSet::defaultColor(2)), QStringLiteral("Orange"));
    EXPECT_NE(CurveSet::defaultColor(2), CurveSet::defaultColor(3));
    EXPECT_EQ(CurveSet::defaultColor(9), CurveSet::defaultColor(2));
}

}  // namespace
