// Which tool the picture's clicks go to, in a whole session with no window.
#include <gtest/gtest.h>

#include <vector>

#include "core/work_document_fixture.h"
#include "document/work_session.h"

namespace {

struct RecordingTool final : PictureTool {
    std::vector<QString> seen;
    void press(Qt::MouseButton, double x, double y) override {
        seen.push_back(QStringLiteral("press %1,%2").arg(x).arg(y));
    }
    void release(Qt::MouseButton, double x, double y) override {
        seen.push_back(QStringLiteral("release %1,%2").arg(x).arg(y));
    }
};

// The fixture's chart, for a session of its own.
struct Chart : WorkDocumentTest {
    using WorkDocumentTest::chart;
};

class PictureToolsTest : public ::testing::Test {
protected:
    PictureToolsTest() {
        work.calibration.attachDialog(&dialog);
        work.document.picture = Bitmap::fromImage(Chart::chart());
        work.document.state.imageFileName = QStringLiteral("chart.bmp");
        StringGrid& t = work.document.calibrationTable;
        const char* rows[3][4] = {
            {"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                t.SetCells(c + 1, r + 1, QString::fromLatin1(rows[r][c]));
            }
        }
        work.calibration.solveTable();
    }

    ScopedDialogs dialogs;
    WorkSession work;
    FakeCalibrationDialog dialog;
};

TEST_F(PictureToolsTest, TheOpenDialogChoosesWhereAClickGoes) {
    PictureTools& tools = work.tools;
    // Capturing at first: a click is a point, and one step to undo.
    tools.press(Qt::LeftButton, 300, 200);
    tools.release(Qt::LeftButton, 300, 200);
    EXPECT_EQ(work.document.series.count(), 1);
    EXPECT_TRUE(work.document.history.canUndo());

    // The calibration dialog opened: a click places a reference point.
    work.calibration.toolsCalibrateExecute();
    EXPECT_TRUE(tools.calibrating());
    tools.press(Qt::LeftButton, 200, 100);
    EXPECT_EQ(work.document.state.calclickNo, 1);
    EXPECT_EQ(work.document.series.count(), 1);
    EXPECT_TRUE(work.document.workChanged());

    // A dialog's own tool waits behind the calibration.
    RecordingTool pick;
    tools.lend(&pick);
    tools.press(Qt::RightButton, 200, 100);
    EXPECT_EQ(work.document.state.calclickNo, 0);
    EXPECT_TRUE(pick.seen.empty());

    // The dialog closed by its close box: the lent tool has the clicks, the
    // magnifier's whole click too.
    work.calibration.dialogShown(false);
    tools.press(Qt::LeftButton, 10, 20);
    tools.release(Qt::LeftButton, 10, 20);
    tools.click(Qt::LeftButton, 1.5, 2);
    EXPECT_EQ(pick.seen, (std::vector<QString>{QStringLiteral("press 10,20"),
                                               QStringLiteral("release 10,20"),
                                               QStringLiteral("press 1.5,2"),
                                               QStringLiteral("release 1.5,2")}));
    EXPECT_EQ(work.document.series.count(), 1);

    // Handed back: capturing again.
    tools.lend(nullptr);
    tools.click(Qt::LeftButton, 310, 210);
    EXPECT_EQ(work.document.series.count(), 2);
    work.edits.Undo();
    EXPECT_EQ(work.document.series.count(), 1);
}

}  // namespace
