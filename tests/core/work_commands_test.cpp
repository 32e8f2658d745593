// The picture, project and export commands on a document with no window.
#include <QFile>

#include <gtest/gtest.h>

#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/export_commands.h"
#include "document/image_commands.h"
#include "document/project_commands.h"
#include "platform/errors.h"

namespace {

class WorkCommandsTest : public WorkDocumentTest {
protected:
    QString writeChart(const QString& name) {
        QString path = folder.file(name);
        Bitmap::fromImage(chart()).SaveToFile(path);
        return path;
    }
    // A calibrated picture with two points captured.
    void digitize() {
        images.FileOpen1Accept(writeChart(QStringLiteral("chart.bmp")));
        // The reference points clicked, so that their markers are on the
        // picture, and their values typed.
        session.calibrationClick(Qt::LeftButton, 100, 350);
        session.calibrationClick(Qt::LeftButton, 500, 350);
        session.calibrationClick(Qt::LeftButton, 100, 50);
        calibrateLinear();
        capture.press(Qt::LeftButton, 300, 200);
        capture.press(Qt::LeftButton, 140, 320);
    }

    ScopedWorkingFolder folder;
    CaptureController capture{document, session};
    ImageCommands images{document, session};
    ProjectCommands projects{document, session, capture};
    ExportCommands exports{document};
};

TEST_F(WorkCommandsTest, OpeningAPictureKeepsOrDropsTheCalibrationAsAnswered) {
    digitize();
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "kept" : "dropped");
        dialogs->answer(answer);
        images.FileOpen1Accept(writeChart(QStringLiteral("next.bmp")));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Use Current Calibration?"));
        dialogs->clear();
        EXPECT_EQ(document.state.pointCount, 0);
        EXPECT_TRUE(document.dataTable.Cells(1, 1).isEmpty());
        EXPECT_EQ(status[4], folder.file(QStringLiteral("next.bmp")));
        const bool kept = answer == MsgResult::Yes;
        EXPECT_EQ(session.getBool(QStringLiteral("calibrated")), kept);
        EXPECT_EQ(document.calibrationTable.Cells(CalibrationTable::kDataYCol, 3).isEmpty(), !kept);
        if (!kept) {
            EXPECT_EQ(angles, (QStringList{QStringLiteral("q = "), QStringLiteral("f = ")}));
            EXPECT_EQ(status[2], QStringLiteral("X Data: "));
        }
    }
}

TEST_F(WorkCommandsTest, APictureThatCannotBeOpenedLeavesTheWorkAsItWas) {
    digitize();
    const QImage before = pixels();
    images.FileOpen1Accept(folder.file(QStringLiteral("notes.txt")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));

    QFile broken(folder.file(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not a bitmap");
    broken.close();
    EXPECT_THROW(images.FileOpen1Accept(broken.fileName()), GrafeltoError);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_TRUE(session.getBool(QStringLiteral("calibrated")));
}

TEST_F(WorkCommandsTest, ASavedProjectOpensIntoAnotherDocumentAsTheSameWork) {
    digitize();
    const QString path = folder.file(QStringLiteral("work.ppr"));
    projects.ProjectSaveAsAccept(path);
    ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();

    WorkDocument other;
    CalibrationSession otherSession(other);
    CaptureController otherCapture(other, otherSession);
    ProjectCommands otherProjects(other, otherSession, otherCapture);
    otherProjects.FileProjectOpenAccept(path);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(other.picture.image(), document.picture.image());
    EXPECT_EQ(other.state.pointCount, 2);
    EXPECT_EQ(other.state.pointPixels[2], (TPoint{140, 320}));
    EXPECT_EQ(other.dataTable.Cells(1, 1), document.dataTable.Cells(1, 1));
    EXPECT_EQ(other.calibration.coefficients(), document.calibration.coefficients());

    // The markers come off with the reloaded patches: the chart's own pixels.
    otherCapture.ViewPointMarkersClick();
    otherCapture.viewCalPointsActionExecute();
    EXPECT_EQ(other.picture.image(), Bitmap::fromImage(chart()).image());
}

TEST_F(WorkCommandsTest, AProjectWithoutAPictureIsRefusedWithItsMessage) {
    document.picture = Bitmap();
    projects.ProjectSaveAsAccept(folder.file(QStringLiteral("empty.ppr")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("There is currently no image open."));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("empty.ppr"))));
}

TEST_F(WorkCommandsTest, ExportsWriteTheTableAndMarkTheWriteAsBusy) {
    digitize();
    QList<bool> busy;
    int repaints = 0;
    QObject::connect(&document, &WorkDocument::busyChanged, [&busy](bool b) { busy << b; });
    QObject::connect(&document, &WorkDocument::repaintRequested, [&repaints] { ++repaints; });

    // Cancelled at the question: the staging grid is emptied all the same.
    document.ASCIISaveGrid.SetCells(0, 0, QStringLiteral("old"));
    dialogs->answer(MsgResult::Cancel);
    exports.ASCIIToolButtonClick();
    EXPECT_TRUE(document.ASCIISaveGrid.Cells(0, 0).isEmpty());
    EXPECT_TRUE(dialogs->fileRequests.empty());

    dialogs->answer(MsgResult::No);
    dialogs->chooseFile(folder.file(QStringLiteral("points.txt")));
    exports.ASCIIToolButtonClick();
    QFile text(folder.file(QStringLiteral("points.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("5"));
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(repaints, 1);

    exports.FileSaveAsWordAccept(folder.file(QStringLiteral("points.doc")));
    exports.FileSaveAsExcelAccept(folder.file(QStringLiteral("points.xls")));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("points.doc"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("points.xls"))));
    EXPECT_EQ(busy.size(), 4);
    EXPECT_EQ(repaints, 2);
}

}  // namespace
