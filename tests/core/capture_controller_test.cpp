/*
 * Checks how mouse presses become data points and how mouse moves become status texts and a
 * magnifier view. A left press turns its pixel into data values, adds a table row and draws a
 * marker; a right press takes the newest of these back. Capture and tracking work on the same
 * document and session, so the values a press records can be held against those a move showed at
 * the same pixel. Refused presses are checked by message text, caption and icon.
 */
#include <gtest/gtest.h>

#include "calibration/plot_type.h"
#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/pointer_tracker.h"
#include "platform/number_text.h"

namespace {

class CaptureControllerTest : public WorkDocumentTest {
protected:
    // The body runs after the members are built, so the document is given a finished magnifier.
    CaptureControllerTest() { document.attachMagnifier(&magnifier); }

    // Table rows count from 1, and columns 1 and 2 hold the X and Y texts of a point.
    QStringList row(int r) const {
        return {document.dataTable.Cells(1, r), document.dataTable.Cells(2, r)};
    }
    // Clears the list on success, so a test can call it after each refused press. A failed count
    // leaves only this helper and prints the messages found.
    void expectOneMessage(const QString& text, const QString& caption, MsgIcon icon) {
        ASSERT_EQ(dialogs->messages.size(), 1u) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text);
        EXPECT_EQ(dialogs->messages[0].caption, caption);
        EXPECT_EQ(dialogs->messages[0].icon, icon);
        dialogs->clear();
    }

    FakeMagnifier magnifier;
    CaptureController capture{document, session};
    PointerTracker tracker{document, session};
};

TEST_F(CaptureControllerTest, APressRecordsTheValuesAMoveThereShows) {
    calibrateLinear();
    // A move elsewhere first: the press records its own pixel, not the
    // last move's.
    tracker.move(10, 10);
    capture.press(Qt::LeftButton, 300, 200);
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("5"), QStringLiteral("50")}));
    EXPECT_EQ(document.state.pointCount, 1);
    EXPECT_EQ(document.state.markerStripOffset, 25);
    EXPECT_EQ(document.state.pointPixels[1], (TPoint{300, 200}));

    // Capture and tracking map pixels the one way, also off the axes and on
    // log axes.
    for (PlotType type : {PlotType::Linear, PlotType::SemiLogY}) {
        // The type is set on the document itself, because the session's plotTypeChosen would drop
        // the calibration and the presses would be refused.
        document.setPlotType(type);
        for (const TPoint p : {TPoint{123, 45}, TPoint{590, 399}, TPoint{0, 0}}) {
            tracker.move(p.X, p.Y);
            const QString moved = status[2] + u'|' + status[3];
            const double x = document.state.cursorDataX;
            const double y = document.state.cursorDataY;
            // Overwrites the cursor values with those of another pixel, so the press must work out
            // its own to match x and y.
            tracker.move(1, 1);
            capture.press(Qt::LeftButton, p.X, p.Y);
            EXPECT_EQ(document.state.cursorDataX, x);
            EXPECT_EQ(document.state.cursorDataY, y);
            EXPECT_EQ(moved, QStringLiteral("X data: ") + formatGeneral(x, 4) +
                                 QStringLiteral("|Y data: ") + formatGeneral(y, 4));
            // The newest point sits in the row numbered by the count. One point is there already,
            // so the six presses of these loops fill rows 2 to 7. The table text uses precision 6,
            // the status text 4.
            EXPECT_EQ(row(document.state.pointCount),
                      (QStringList{formatGeneral(x, 6), formatGeneral(y, 6)}));
        }
    }
}

TEST_F(CaptureControllerTest, ARightPressTakesTheLastPointAndItsMarkerBack) {
    calibrateLinear();
    const QImage before = pixels();
    capture.press(Qt::LeftButton, 300, 200);
    capture.press(Qt::LeftButton, 305, 203);  // overlapping the first marker
    // The position is far from both markers: a right press goes by order, not by place.
    capture.press(Qt::RightButton, 0, 0);
    EXPECT_EQ(document.state.pointCount, 1);
    EXPECT_EQ(row(2), (QStringList{QString(), QString()}));
    capture.press(Qt::RightButton, 0, 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(document.state.markerStripOffset, 0);
    // Nothing left to take back.
    capture.press(Qt::RightButton, 0, 0);
    EXPECT_EQ(document.state.pointCount, 0);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CaptureControllerTest, PressesThatCannotRecordSayWhy) {
    // Nothing has been solved yet in this test, so the press is refused.
    capture.press(Qt::LeftButton, 300, 200);
    expectOneMessage(QStringLiteral("This image must 1st be calibrated!"),
                     QStringLiteral("Image Not Calibrated"), MsgIcon::Error);

    // Ten decades per pixel on a log Y axis: far out, the value overflows.
    setRow(1, QStringLiteral("100"), QStringLiteral("350"), QStringLiteral("0"),
           QStringLiteral("1"));
    setRow(2, QStringLiteral("500"), QStringLiteral("350"), QStringLiteral("10"),
           QStringLiteral("1"));
    // One pixel up, from 350 to 349, takes Y from 1 to 1e10. A press at y 0 is 350 pixels up, or
    // 3500 decades, while a double ends near 1.8e308.
    setRow(3, QStringLiteral("100"), QStringLiteral("349"), QStringLiteral("0"),
           QStringLiteral("1e10"));
    // Set before solving, so that the table is solved for a log Y axis.
    document.setPlotType(PlotType::SemiLogY);
    session.solveTable();
    capture.press(Qt::LeftButton, 300, 0);
    expectOneMessage(QStringLiteral("The data values at this point are too large to record. "
                                    "Choose a point nearer the reference points."),
                     QStringLiteral("Out Of Range"), MsgIcon::Warning);
    EXPECT_EQ(document.state.pointCount, 0);
    // At the same pixel a move writes the problem into the status text, where a press raises a
    // message.
    tracker.move(300, 0);
    EXPECT_EQ(status[3], QStringLiteral("Y data: out of range"));

    // Filling until full() says so keeps the capacity out of the test.
    while (!document.series.full()) {
        document.series.append(QPointF(300, 200), QStringLiteral("0"), QStringLiteral("0"));
    }
    // This pixel is 150 above the reference, or 1500 decades, so its value would overflow too. The
    // message shows that a full grid is reported ahead of an out-of-range value.
    capture.press(Qt::LeftButton, 300, 200);
    expectOneMessage(QStringLiteral("Data Grid if Full!"),
                     QStringLiteral("There's No Room At The Inn."), MsgIcon::Error);
}

TEST_F(CaptureControllerTest, SwitchesAndColoursRedrawShownMarkersOnly) {
    calibrateLinear();
    const QImage before = pixels();
    capture.press(Qt::LeftButton, 300, 200);
    const QImage marked = pixels();

    capture.ViewPointMarkersClick();
    EXPECT_FALSE(document.pointMarkersShown());
    EXPECT_EQ(pixels(), before);
    // A new colour while hidden draws nothing; it shows when shown again.
    capture.setPointMarkerColor(clBlue);
    EXPECT_EQ(pixels(), before);
    capture.ViewPointMarkersClick();
    EXPECT_TRUE(document.pointMarkersShown());
    EXPECT_NE(pixels(), marked);
    // Five pixels left of the point lies on its marker, so this reads the marker's own colour.
    EXPECT_EQ(document.markedPicture().Pixel(295, 200), clBlue);

    // Markers are shown now, so the change is drawn at once. Matching the first image shows that
    // markers start out black.
    capture.setPointMarkerColor(clBlack);
    EXPECT_EQ(pixels(), marked);
    EXPECT_EQ(document.picture.canvas().PenColor, clBlack);
}

// The view reaches 45 pixels each way from (41, 31), so left is 41 - 45 = -4 and top is 31 - 45 =
// -14. Negative edges are kept, not moved to the picture's border.
TEST_F(CaptureControllerTest, AMoveGivesTheStatusTextsAndTheMagnifierStep) {
    tracker.move(40, 30);
    EXPECT_EQ(status[0], QStringLiteral("X Pixel: 40"));
    EXPECT_EQ(status[1], QStringLiteral("Y Pixel: 30"));
    // Asks with count because status[2] would itself add an empty entry.
    EXPECT_EQ(status.count(2), 0u);  // no data values while not calibrated
    // At 2x the 180-pixel surface shows 90 x 90 pixels around (41, 31).
    EXPECT_EQ(document.state.zoomSourceRect, (TRect{-4, -14, 86, 76}));
    // Images of different formats compare as unequal whatever they show, so the blank one is
    // converted first; otherwise this check could pass with nothing drawn.
    EXPECT_NE(magnifier.surface().image(),
              FakeMagnifier::blank().convertToFormat(magnifier.surface().image().format()));

    // Without a picture open the magnifier is left alone.
    document.state.imageFileName = WorkingState::kUntitled;
    // Emptied first, so that the next move would be seen if it wrote a new rectangle.
    document.state.zoomSourceRect = TRect{};
    tracker.move(100, 100);
    EXPECT_EQ(document.state.zoomSourceRect, TRect{});
}

}  // namespace
