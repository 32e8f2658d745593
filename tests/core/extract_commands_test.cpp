// Curve extraction's ties to the work, on a document with no window.
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/edit_controller.h"
#include "document/extract_commands.h"
#include "platform/errors.h"
#include "platform/number_text.h"

namespace {

// The dialog and its command as a test sees them.
struct FakeExtractView final : ExtractDialogView {
    int shows = 0;
    std::vector<bool> enabled;  // every state the command was set to

    void showExtractDialog() override { ++shows; }
    void enableExtractCommand(bool on) override { enabled.push_back(on); }
};

class ExtractCommandsTest : public WorkDocumentTest {
protected:
    ExtractCommandsTest() { extraction.attachView(&view); }

    void setDataX(const QString& first, const QString& second, const QString& third) {
        StringGrid& t = document.calibrationTable;
        t.SetCells(CalibrationTable::kDataXCol, 1, first);
        t.SetCells(CalibrationTable::kDataXCol, 2, second);
        t.SetCells(CalibrationTable::kDataXCol, 3, third);
    }

    FakeExtractView view;
    CaptureController capture{document, session};
    EditController edits{document, session, capture};
    ExtractCommands extraction{document, session, edits};
};

// The command runs only under a calibration; reached without one (its
// enabled state was stale) it shows nothing and turns itself off.
TEST_F(ExtractCommandsTest, TheCommandFollowsTheCalibration) {
    extraction.updateExtractCommand();
    extraction.toolsExtractCurveExecute();
    EXPECT_EQ(view.shows, 0);
    EXPECT_EQ(view.enabled, (std::vector<bool>{false, false}));

    calibrateLinear();
    view.enabled.clear();
    extraction.updateExtractCommand();
    extraction.toolsExtractCurveExecute();
    EXPECT_EQ(view.shows, 1);
    EXPECT_EQ(view.enabled, (std::vector<bool>{true}));

    session.setBool(QStringLiteral("calibrated"), false);
    extraction.updateExtractCommand();
    EXPECT_EQ(view.enabled.back(), false);
}

TEST_F(ExtractCommandsTest, TheXRangeSpansTheCalibrationPointsThatAreNumbers) {
    struct Case {
        const char* first;
        const char* second;
        const char* third;
        double low;
        double high;
    };
    const Case cases[] = {
        {"0", "10", "0", 0.0, 10.0},
        {"5", "-2.5", "3", -2.5, 5.0},     // in any order
        {"1E3", "x", "-1", -1.0, 1000.0},  // a cell that is no number is left out
        {"", "abc", "1.5.2", 0.0, 0.0},    // none is a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        setDataX(QString::fromLatin1(c.first), QString::fromLatin1(c.second),
                 QString::fromLatin1(c.third));
        const auto [low, high] = extraction.calibrationXRange();
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

// An extracted curve joins the points already captured, each with its
// marker on the document's picture, and the magnifier shows the markers at
// once. Taking the markers off gives the picture back exactly.
TEST_F(ExtractCommandsTest, ExtractedPointsJoinTheCapturedOnesWithMarkers) {
    // Y = 20 + 5 X under the calibration's 40 pixels per X unit from pixel
    // X 100 and 3 pixels per Y unit up from pixel Y 350.
    QImage chartImage(600, 400, QImage::Format_RGB32);
    chartImage.fill(Qt::white);
    {
        QPainter painter(&chartImage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(20, 40, 160), 2.0));
        // QPainter's (i + 0.5, j + 0.5) is the centre of pixel (i, j).
        const auto at = [](double x) {
            return QPointF(100 + 40 * x + 0.5, 350 - 3 * (20 + 5 * x) + 0.5);
        };
        painter.drawLine(at(-0.5), at(10.5));
    }
    document.picture = Bitmap::fromImage(chartImage);
    document.usePointMarkerColor();
    const QImage original = pixels();
    calibrateLinear();
    capture.press(Qt::LeftButton, 120, 50);  // X 0.5, Y 100, between two X lines
    ASSERT_EQ(document.state.pointCount, 1);

    FakeMagnifier magnifier;
    document.attachMagnifier(&magnifier);
    document.state.zoomSourceRect = TRect{290, 200, 310, 230};
    document.state.zoomDestRect = TRect{0, 0, 180, 180};
    document.refreshZoom();
    const QImage zoomBefore = magnifier.surface_.image().copy();

    // Extract without a pick says what to do first.
    ExtractRequest request{QStringLiteral("0"), QStringLiteral("10"), false, {},
                           QStringLiteral("11"), 0};
    EXPECT_FALSE(extraction.extract(request));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Click the curve on the picture first."));
    dialogs->clear();

    EXPECT_EQ(extraction.pickAt(600, 215), ExtractCommands::Pick::OffPicture);
    ASSERT_EQ(extraction.pickAt(300, 215), ExtractCommands::Pick::Picked);
    EXPECT_FALSE(extraction.highlight(extraction.defaultTolerance(), qRgb(255, 0, 255)).isNull());
    request.tolerance = extraction.defaultTolerance();
    EXPECT_EQ(extraction.extract(request), QStringLiteral("11 points extracted, 0 skipped"));
    ASSERT_EQ(document.state.pointCount, 12);
    EXPECT_EQ(document.dataTable.Cells(1, 1), QStringLiteral("0.5"));
    for (int n = 2; n <= 12; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(document.dataTable.Cells(1, n), formatGeneral(n - 2, 6));
        // A third of a pixel is a ninth of a Y unit here.
        EXPECT_NEAR(textToReal(document.dataTable.Cells(2, n)), 20 + 5 * (n - 2), 1.0 / 9.0);
    }
    EXPECT_EQ(document.state.markerStripOffset, 12 * markers::kPatchSize);
    EXPECT_NE(magnifier.surface_.image(), zoomBefore);

    // The whole extraction is one step: one undo takes it back.
    const QImage extracted = pixels();
    edits.Undo();
    EXPECT_EQ(document.state.pointCount, 1);
    edits.Redo();
    EXPECT_EQ(document.state.pointCount, 12);
    EXPECT_EQ(pixels(), extracted);

    // Cancelled part way: nothing is added, and it says so.
    dialogs->cancelLongWorkAt = 0;
    request.points = QStringLiteral("200");
    EXPECT_EQ(extraction.extract(request),
              QStringLiteral("Extraction cancelled: no point was added."));
    EXPECT_EQ(document.state.pointCount, 12);
    dialogs->cancelLongWorkAt = -1;
    ASSERT_FALSE(dialogs->longWorkRequests.empty());
    EXPECT_EQ(dialogs->longWorkRequests.back().title, QStringLiteral("Extract Curve"));

    // Every sample lands a row: 2,000 of them beyond the first 100 rows.
    request.points = QStringLiteral("2000");
    EXPECT_EQ(extraction.extract(request), QStringLiteral("2000 points extracted, 0 skipped"));
    EXPECT_EQ(document.state.pointCount, 2012);
    EXPECT_GE(document.dataTable.RowCount(), 2013);
    EXPECT_FALSE(document.dataTable.Cells(2, 2012).isEmpty());
    edits.Undo();
    EXPECT_EQ(document.state.pointCount, 12);
    // The table keeps no more than twice the rows in use.
    EXPECT_LE(document.dataTable.RowCount(), 2 * 101);

    // A field that is not a number is refused with its message.
    request.points = QStringLiteral("eleven");
    EXPECT_THROW(extraction.extract(request), GrafeltoError);
    EXPECT_EQ(document.state.pointCount, 12);
    // A curve of pixels has no path vertices to read.
    request.points = QStringLiteral("11");
    request.vertices = true;
    EXPECT_FALSE(extraction.pickedAPath());
    EXPECT_THROW(extraction.extract(request), GrafeltoError);
    EXPECT_EQ(document.state.pointCount, 12);

    capture.ViewPointMarkersClick();
    EXPECT_EQ(pixels(), original);
}

// Picked in a view zoomed out, a click one screen pixel beside a thick
// antialiased line still takes the line's core colour, at every zoom; a click
// on the paper picks nothing.
TEST_F(ExtractCommandsTest, APickInAZoomedOutViewTakesTheLinesCoreAndRefusesThePaper) {
    QImage chartImage(2400, 1600, QImage::Format_RGB32);
    chartImage.fill(Qt::white);
    const QColor core(31, 119, 181);
    {
        QPainter painter(&chartImage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(core, 6.0));
        painter.drawLine(QPointF(100, 800.5), QPointF(2300, 800.5));
    }
    document.picture = Bitmap::fromImage(chartImage);
    for (const double zoom : {0.125, 0.25, 0.5, 1.0}) {
        SCOPED_TRACE(zoom);
        const int reach = ExtractCommands::pickReach(zoom);
        EXPECT_GE(reach * zoom, 2.0 - 1e-9);
        // One screen pixel off the line's edge, above it.
        const int y = int(800 - 3 - 1.0 / zoom);
        ASSERT_EQ(extraction.pickAt(1200, y, reach), ExtractCommands::Pick::Picked);
        const TColor picked = extraction.pick()->colour;
        EXPECT_LE(colourDistance(picked, fromQColor(core)), 30.0)
            << colorRed(picked) << "," << colorGreen(picked) << "," << colorBlue(picked);
        EXPECT_LE(colourDistance(extraction.pick()->paper, clWhite), 1.0);
        // Far out on the paper: no curve, and the last pick stays.
        EXPECT_EQ(extraction.pickAt(1200, 300, reach), ExtractCommands::Pick::Paper);
        EXPECT_EQ(extraction.pick()->colour, picked);
    }
}

}  // namespace
