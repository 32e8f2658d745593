// The picture, project and export commands on a document with no window.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "calibration/plot_type.h"
#include "core/work_document_fixture.h"
#include "document/capture_controller.h"
#include "document/curve_set.h"
#include "document/edit_controller.h"
#include "document/export_commands.h"
#include "document/image_commands.h"
#include "document/project_commands.h"
#include "platform/errors.h"
#include "project/project_set.h"
#include "support/external_tool.h"

namespace {

// Drives the commands of one shared document and session directly, without a window. A test first
// scripts the replies that the dialogs will give (answer, chooseFile, fillForm, cancelFile), then
// calls a command, then reads what the dialogs recorded and what changed in the document, on the
// status line or in the folder.
class WorkCommandsTest : public WorkDocumentTest {
protected:
    // Returns the full path inside the test's folder, so the result still works after a test has
    // moved the working folder elsewhere. Writing the same name again replaces the file, which
    // lets digitize() run twice in one test.
    QString writeChart(const QString& name) {
        QString path = folder.file(name);
        Bitmap::fromImage(chart()).SaveToFile(path);
        return path;
    }
    // A calibrated picture with two points captured.
    void digitize() {
        // The open has to come first: it clears captured points and may drop the calibration, so
        // nothing done before it would last.
        images.FileOpen1Accept(writeChart(QStringLiteral("chart.bmp")));
        // The reference points clicked, so that their markers are on the
        // picture, and their values typed.
        session.calibrationClick(Qt::LeftButton, 100, 350);
        // The first two clicks share row 350 and span 400 pixels across; the first and third share
        // column 100 and span 300 pixels up.
        session.calibrationClick(Qt::LeftButton, 500, 350);
        session.calibrationClick(Qt::LeftButton, 100, 50);
        calibrateLinear();
        // Pixel (300, 200) lies halfway between the reference pixels on both axes, and the text
        // export test relies on its X value starting with 5. Many tests rely on there being
        // exactly these two points, in this order.
        capture.press(Qt::LeftButton, 300, 200);
        capture.press(Qt::LeftButton, 140, 320);
    }

    // The table holds `points`, and pointCount says so.
    void setPoints(const QList<std::pair<QString, QString>>& points) {
        // Row 0 is skipped, so points[0] lands in row 1, with X in column 1 and Y in column 2.
        // Rows beyond the list keep their old text: after two points, a call with one point leaves
        // row 2 filled, and only pointCount says that it is no longer in use.
        for (qsizetype i = 0; i < points.size(); ++i) {
            document.dataTable.SetCells(1, int(i) + 1, points[i].first);
            document.dataTable.SetCells(2, int(i) + 1, points[i].second);
        }
        document.state.pointCount = int(points.size());
    }
    // A file that cannot be opened reads as an empty array, just as an empty file does, so tests
    // that care whether a file is there ask QFile::exists instead.
    QByteArray readFile(const QString& name) const {
        QFile file(folder.file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built in this order and destroyed in reverse, so the folder outlives the
    // controllers that write into it, and capture exists before it is handed to projects.
    ScopedWorkingFolder folder;
    CaptureController capture{document, session};
    ImageCommands images{document, session};
    ProjectCommands projects{document, session, capture};
    ExportCommands exports{document};
};

TEST_F(WorkCommandsTest, OpeningAPictureKeepsOrDropsTheCalibrationAsAnswered) {
    digitize();
    // Yes has to come first. The second pass starts from the calibration that the first one kept;
    // after a No there would be none left to ask about.
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "kept" : "dropped");
        // The reply is queued before the call because the command asks its question while it runs.
        dialogs->answer(answer);
        images.FileOpen1Accept(writeChart(QStringLiteral("next.bmp")));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Use Current Calibration?"));
        dialogs->clear();
        // The answer decides about the calibration alone: the points and their table rows go in
        // both passes.
        EXPECT_EQ(document.state.pointCount, 0);
        EXPECT_TRUE(document.dataTable.Cells(1, 1).isEmpty());
        EXPECT_EQ(status[4], folder.file(QStringLiteral("next.bmp")));
        const bool kept = answer == MsgResult::Yes;
        EXPECT_EQ(session.getBool(QStringLiteral("calibrated")), kept);
        // Row 3 belongs to the third reference point. Its Y value is still filled in when the
        // calibration was kept and empty when it was dropped.
        EXPECT_EQ(document.calibrationTable.Cells(CalibrationTable::kDataYCol, 3).isEmpty(), !kept);
        if (!kept) {
            // With no calibration the angle and data readouts fall back to their bare labels.
            EXPECT_EQ(angles, (QStringList{QStringLiteral("q = "), QStringLiteral("f = ")}));
            EXPECT_EQ(status[2], QStringLiteral("X Data: "));
        }
    }
}

TEST_F(WorkCommandsTest, APictureThatCannotBeOpenedLeavesTheWorkAsItWas) {
    digitize();
    const QImage before = pixels();
    // The file notes.txt is never created, yet the answer is about the kind of file, so the name
    // is judged before the file is read. This refusal is a message, while the unreadable bitmap
    // below ends in an exception.
    images.FileOpen1Accept(folder.file(QStringLiteral("notes.txt")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));

    QFile broken(folder.file(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The first two bytes are a BMP's signature but no usable header follows, so the name passes
    // and the reading fails.
    broken.write("BM not a bitmap");
    broken.close();
    EXPECT_THROW(images.FileOpen1Accept(broken.fileName()), GrafeltoError);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_TRUE(session.getBool(QStringLiteral("calibrated")));
}

// An open cancelled while the picture is decoded changes nothing and says
// nothing, for each kind the program decodes itself, and for a project.
TEST_F(WorkCommandsTest, ACancelledOpenLeavesTheWorkAsItWas) {
    digitize();
    const QString project = folder.file(QStringLiteral("work.ppr"));
    projects.ProjectSaveAsAccept(project);
    // This third point is captured after the save, so the project on disk holds two points and the
    // work three. A cancelled project open that still replaced the work would show up as a count
    // of 2.
    capture.press(Qt::LeftButton, 200, 300);
    const QImage before = pixels();
    Bitmap big = Bitmap::fromImage(chart().scaled(1200, 800));
    const QString bmp = folder.file(QStringLiteral("big.bmp"));
    const QString png = folder.file(QStringLiteral("big.png"));
    const QString jpg = folder.file(QStringLiteral("big.jpg"));
    big.SaveToFile(bmp);
    big.SaveToPng(png);
    big.SaveToJpeg(jpg, 75);
    dialogs->clear();
    // As used here, 0 cancels the long work and -1, set further down, lets it run to its end.
    dialogs->cancelLongWorkAt = 0;
    for (const QString& path : {bmp, png, jpg, project}) {
        SCOPED_TRACE(path.toStdString());
        if (path.endsWith(QLatin1String(".ppr"))) {
            projects.FileProjectOpenAccept(path);
        } else {
            images.FileOpen1Accept(path);
        }
        // The work is calibrated, so a completed picture open would have recorded the question
        // about keeping the calibration. An empty list shows that the decoding, and its
        // cancelling, come before that question.
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(pixels(), before);
        EXPECT_EQ(document.state.pointCount, 3);
    }
    // One request for each of the four opens shows that each got as far as its long work and was
    // stopped there, not turned away earlier for some other reason.
    EXPECT_EQ(dialogs->longWorkRequests.size(), 4u);
    dialogs->cancelLongWorkAt = -1;
    // The same command object now opens one of the same files, so a cancelled open leaves nothing
    // behind that blocks the next. The width of 1200 is that of the scaled picture.
    images.FileOpen1Accept(png);
    EXPECT_EQ(document.picture.Width(), 1200);
}

TEST_F(WorkCommandsTest, ASavedProjectOpensIntoAnotherDocumentAsTheSameWork) {
    digitize();
    const QString path = folder.file(QStringLiteral("work.ppr"));
    projects.ProjectSaveAsAccept(path);
    ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();

    // A second document with its own session and controllers shares no state with the first, so
    // whatever it holds afterwards came from the files. Its messages still arrive in the same
    // dialogs object.
    WorkDocument other;
    CalibrationSession otherSession(other);
    CaptureController otherCapture(other, otherSession);
    ProjectCommands otherProjects(other, otherSession, otherCapture);
    otherProjects.FileProjectOpenAccept(path);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(other.picture.image(), document.picture.image());
    EXPECT_EQ(other.state.pointCount, 2);
    // pointPixels counts from 1 here, so entry 2 is the second capture of digitize().
    EXPECT_EQ(other.state.pointPixels[2], (TPoint{140, 320}));
    EXPECT_EQ(other.dataTable.Cells(1, 1), document.dataTable.Cells(1, 1));
    EXPECT_EQ(other.calibration.coefficients(), document.calibration.coefficients());

    // The markers come off with the reloaded patches: the chart's own pixels.
    otherCapture.ViewPointMarkersClick();
    otherCapture.viewCalPointsActionExecute();
    // The expected side goes through Bitmap::fromImage as the saved chart did, so both have had
    // the same conversion before they are compared.
    EXPECT_EQ(other.picture.image(), Bitmap::fromImage(chart()).image());
}

// Work that a classic set cannot hold (a second curve, more than 100
// points) is saved as the extended set: it opens into another document as
// the same curves, points, exact positions and picture, exports the same
// bytes, and an older build's reader refuses it rather than misread it.
TEST_F(WorkCommandsTest, SeveralCurvesAndManyPointsSaveAndOpenAsTheSameWork) {
    digitize();
    EditController edits(document, session, capture);
    for (int i = 0; i < 150; ++i) {
        // The positions are fractions that a double holds exactly (100.25, 102.75 and so on up to
        // 472.75), so the reloaded points can be compared for equality. The tab inside the Y text
        // checks that a separator within a value survives the save.
        document.series.append(QPointF(100.25 + i * 2.5, 200.5), QString::number(i),
                               QStringLiteral("y\t%1").arg(i));
    }
    // The quotes and the comma in the name put the curve's name through the CSV export and the
    // sheet naming as well.
    edits.newCurve(CurveInfo{QStringLiteral("Run \"B\", 2"), CurveSet::defaultColor(2)});
    // Goes into the curve just added, which is now the current one, and not into the long first
    // curve.
    capture.press(Qt::LeftButton, 420, 90);
    // The rest of the test is about the extended set, so it stops here if the work would still fit
    // the classic one.
    ASSERT_FALSE(document.curves.classic());
    const QString path = folder.file(QStringLiteral("many.ppr"));
    projects.ProjectSaveAsAccept(path);
    ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    exports.FileSaveAsCsvAllAccept(folder.file(QStringLiteral("before.csv")));
    // Excel gets a sheet per curve, named after it as Excel allows.
    exports.FileSaveAsExcelAccept(folder.file(QStringLiteral("curves.xls")));
    const QJsonArray sheets =
        readXls(folder.file(QStringLiteral("curves.xls"))).value(QStringLiteral("sheets")).toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Curve 1"));
    EXPECT_EQ(sheets[1].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Run \"B\", 2"));
    // Two points from digitize() and 150 appended make 152, and the heading row makes 153. The
    // point pressed after newCurve() is not among them.
    EXPECT_EQ(sheets[0].toObject().value(QStringLiteral("nrows")).toInt(), 153);

    const auto parsed = parseProjectFile(readFile(QStringLiteral("many.ppr")));
    ASSERT_TRUE(parsed.file);
    EXPECT_TRUE(parsed.file->extended);
    EXPECT_TRUE(readFile(QStringLiteral("many.ppr")).startsWith(
        "many_image.bmp\tmany_data.dat\tmany_cal.dat\t-1\r\n"));
    // A classic set has a _copy.bmp companion; the extended one does without it.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("many_copy.bmp"))));
    // The picture file holds the picture's own pixels.
    Bitmap saved;
    saved.LoadFromBmp(folder.file(QStringLiteral("many_image.bmp")));
    EXPECT_EQ(saved.image(), document.picture.image());

    WorkDocument other;
    CalibrationSession otherSession(other);
    CaptureController otherCapture(other, otherSession);
    ProjectCommands otherProjects(other, otherSession, otherCapture);
    ExportCommands otherExports(other);
    otherProjects.FileProjectOpenAccept(path);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    ASSERT_EQ(other.curves.count(), 2);
    // Curves count from 0, so this is the added curve, which was current when the set was saved.
    EXPECT_EQ(other.curves.current(), 1);
    EXPECT_EQ(other.curves.info(1), document.curves.info(1));
    EXPECT_EQ(other.curves.points(0), document.curves.points(0));
    EXPECT_EQ(other.curves.points(1), document.curves.points(1));
    EXPECT_EQ(other.markedPicture().image(), document.markedPicture().image());
    otherExports.FileSaveAsCsvAllAccept(folder.file(QStringLiteral("after.csv")));
    // Comparing the two exports byte for byte covers the order and the exact text of the values,
    // beyond the point comparison above.
    EXPECT_EQ(readFile(QStringLiteral("after.csv")), readFile(QStringLiteral("before.csv")));
    // Saved again from there, the set is byte for byte the same.
    otherProjects.ProjectSaveAsAccept(folder.file(QStringLiteral("again.ppr")));
    EXPECT_EQ(readFile(QStringLiteral("again_curves.txt")), readFile(QStringLiteral("many_curves.txt")));

    // Without its curves file the set does not open, and nothing changes.
    QFile::remove(folder.file(QStringLiteral("many_curves.txt")));
    dialogs->clear();
    WorkDocument third;
    CalibrationSession thirdSession(third);
    CaptureController thirdCapture(third, thirdSession);
    ProjectCommands thirdProjects(third, thirdSession, thirdCapture);
    thirdProjects.FileProjectOpenAccept(path);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{ProjectMessages::kNoCurves});
    EXPECT_TRUE(third.picture.Empty());

    // The curves are read while the picture is, and their fault is still
    // the one told when the picture is gone or broken too.
    {
        // The inner block ends this QFile's life, which closes it and puts its buffered bytes on
        // disk before the project is opened. The picture file below relies on its own block in the
        // same way.
        QFile broken(folder.file(QStringLiteral("many_curves.txt")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The curves file is back in place, but with an x among the numbers of its one point row.
        broken.write("Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\tx\t3\t4\t5\t6\r\nend\r\n");
    }
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "no picture" : "a broken picture");
        // Removed in both passes; the second then writes an unreadable file in its place.
        QFile::remove(folder.file(QStringLiteral("many_image.bmp")));
        if (!gone) {
            QFile picture(folder.file(QStringLiteral("many_image.bmp")));
            ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
            picture.write("BM not a picture");
        }
        // Curves that cannot be read end in an exception that names the file, whereas a missing
        // curves file, above, is told in a message.
        try {
            thirdProjects.FileProjectOpenAccept(path);
            ADD_FAILURE() << "opened";
        } catch (const GrafeltoError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"many_curves.txt\" cannot be read")))
                << e.message().toStdString();
        }
        EXPECT_TRUE(third.picture.Empty());
    }
}

// Back at 100 points after more, the work is a classic set again, written
// byte for byte as the same points captured in order would be.
TEST_F(WorkCommandsTest, BackWithinAHundredPointsTheClassicSetIsWrittenAsEver) {
    digitize();
    // Two captured points and 99 appended make 101, one more than a classic set holds. Removing
    // the last brings the work back to 100.
    for (int i = 0; i < 99; ++i) {
        document.series.append(QPointF(110 + i * 4, 150), QString::number(i), QStringLiteral("1"));
    }
    document.series.removeLast();
    ASSERT_EQ(document.series.count(), 100);
    // The table must still have more rows than the heading and 100 points need; otherwise the
    // grown work would not differ from the fresh one and the comparison would prove nothing.
    ASSERT_GT(document.dataTable.RowCount(), 101);
    projects.ProjectSaveAsAccept(folder.file(QStringLiteral("grown.ppr")));

    // Builds the same 100 points without ever going past the limit: two captured and i = 0 to 97,
    // which are also the ones left above after i = 98 was removed.
    document.series.assign({});
    digitize();
    for (int i = 0; i < 98; ++i) {
        document.series.append(QPointF(110 + i * 4, 150), QString::number(i), QStringLiteral("1"));
    }
    projects.ProjectSaveAsAccept(folder.file(QStringLiteral("fresh.ppr")));
    // The .ppr file itself is not compared, because it lists its companions by name and those
    // names begin with grown or fresh.
    for (const char* companion : {"_data.dat", "_image.bmp", "_cal.dat", "_copy.bmp", "_cal.bmp"}) {
        SCOPED_TRACE(companion);
        EXPECT_EQ(readFile(QStringLiteral("grown") + QLatin1String(companion)),
                  readFile(QStringLiteral("fresh") + QLatin1String(companion)));
    }
}

TEST_F(WorkCommandsTest, AForeignSaveRecordIsSetAsideWithAWordAndTheWorkGoesOn) {
    digitize();
    const QString path = folder.file(QStringLiteral("work.ppr"));
    projects.ProjectSaveAsAccept(path);
    const QString victim = folder.file(QStringLiteral("victim.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(victim).open(QIODevice::WriteOnly);
    const QByteArray record = "grafelto save journal 2\nundo\n"
                              "0\t0\t4\t0000000000000000\tvictim.txt\nend\n";
    const QString journal = folder.file(saveRecordPrefix(path) + QStringLiteral(".journal"));
    // Opening and saving both look for a leftover record. It is written anew for each pass because
    // the pass before has moved it away.
    for (const bool byOpen : {true, false}) {
        dialogs->messages.clear();
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record);
        file.close();
        if (byOpen) {
            projects.FileProjectOpenAccept(path);
        } else {
            projects.ProjectSaveAsAccept(path);
        }
        ASSERT_EQ(dialogs->messages.size(), 1u) << byOpen;
        EXPECT_TRUE(dialogs->messages[0].text.startsWith(
            QStringLiteral("A leftover save record in this folder does not match this project "
                           "and was set aside: it names \"victim.txt\", which is not one of the "
                           "files of \"work.ppr\".")))
            << dialogs->messages[0].text.toStdString();
        // The record names a file that is not one of the project's, so it is not acted on: the
        // named file stays, and the open or save still finishes with the two points and nothing
        // unsaved.
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_FALSE(document.workChanged());
        EXPECT_EQ(document.state.pointCount, 2);
    }
}

TEST_F(WorkCommandsTest, AProjectWithoutAPictureIsRefusedWithItsMessage) {
    // A default Bitmap counts as having no picture open. The save then stops with a message before
    // it creates the .ppr file.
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
    // Connected after digitize(), so that the lists and counts cover the exports alone.
    QObject::connect(&document, &WorkDocument::busyChanged, [&busy](bool b) { busy << b; });
    QObject::connect(&document, &WorkDocument::repaintRequested, [&repaints] { ++repaints; });

    // Cancelled at the question: the staging grid is emptied all the same.
    document.ASCIISaveGrid.SetCells(0, 0, QStringLiteral("old"));
    dialogs->answer(MsgResult::Cancel);
    exports.ASCIIToolButtonClick();
    EXPECT_TRUE(document.ASCIISaveGrid.Cells(0, 0).isEmpty());
    EXPECT_TRUE(dialogs->fileRequests.empty());

    // No carries on to the file dialog, where Cancel above ended the command before it.
    dialogs->answer(MsgResult::No);
    dialogs->chooseFile(folder.file(QStringLiteral("points.txt")));
    exports.ASCIIToolButtonClick();
    QFile text(folder.file(QStringLiteral("points.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("5"));
    // A single true and false pair around the write. The cancelled run before it added nothing, so
    // asking the question does not count as busy.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(repaints, 1);

    exports.FileSaveAsWordAccept(folder.file(QStringLiteral("points.doc")));
    exports.FileSaveAsExcelAccept(folder.file(QStringLiteral("points.xls")));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("points.doc"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("points.xls"))));
    // Word and Excel together add just one more pair and one more repaint, not one each.
    EXPECT_EQ(busy.size(), 4);
    EXPECT_EQ(repaints, 2);
}

// Both CSV exports offer the picture's own name; the plain one writes the
// rows in use, with the text of a cell still being edited.
TEST_F(WorkCommandsTest, CsvWritesTheRowsInUseUnderThePicturesName) {
    const struct {
        QString imageFileName;
        QString offered;
    } names[] = {
        {QStringLiteral("Untitled"), QString()},
        {folder.file(QStringLiteral("chart.v2.png")), QStringLiteral("chart.v2.csv")},
    };
    // Points on either side of the X asked for, so that there is something
    // to resample.
    setPoints({{QStringLiteral("0"), QStringLiteral("0")}, {QStringLiteral("2"), QStringLiteral("2")}});
    for (const auto& c : names) {
        SCOPED_TRACE(c.imageFileName.toStdString());
        document.state.imageFileName = c.imageFileName;
        dialogs->clear();
        // The dialog still records what it was offered, but a cancelled choice writes nothing,
        // which the empty folder check after the loop depends on.
        dialogs->cancelFile();
        exports.FileSaveAsCsvExecute();
        // The fourth field gives the X values directly, here 1, which lies between the points at 0
        // and 2. The first three, left blank here, are the start, end and step that the resampling
        // test fills in.
        dialogs->fillForm({QString(), QString(), QString(), QStringLiteral("1")});
        dialogs->cancelFile();
        exports.FileSaveAsResampledCsvExecute();
        ASSERT_EQ(dialogs->fileRequests.size(), 2u);
        for (const FileDialogRequest& r : dialogs->fileRequests) {
            EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
            EXPECT_EQ(r.filters,
                      (QStringList{QStringLiteral("CSV File (*.csv)"), QStringLiteral("*.csv")}));
            EXPECT_EQ(r.defaultExt, QStringLiteral("csv"));
            EXPECT_TRUE(r.confirmOverwrite);
            // Only the last suffix is replaced, so chart.v2.png becomes chart.v2.csv. A picture
            // still called Untitled offers no name at all.
            EXPECT_EQ(r.fileName, c.offered);
        }
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    setPoints({{QStringLiteral("0.5"), QString()}});
    document.dataTable.SetCells(1, 2, QStringLiteral("9"));  // beyond the points in use
    // Stands in for a cell editor that is still open. The Y cell is empty until the export asks
    // the grid to commit, so the value reaches the file only if that request comes before the rows
    // are read.
    QObject::connect(&document.dataTable, &StringGrid::commitEditRequested,
                     [this] { document.dataTable.SetCells(2, 1, QStringLiteral("1,25")); });
    dialogs->chooseFile(folder.file(QStringLiteral("out.csv")));
    exports.FileSaveAsCsvExecute();
    // The comma inside 1,25 makes the value quoted. The 9 in row 2 is left out because pointCount
    // is 1.
    EXPECT_EQ(readFile(QStringLiteral("out.csv")), QByteArray("X,Y\r\n0.5,\"1,25\"\r\n"));
}

// The resampled CSV reads the table before it asks anything, and
// interpolates in the axis space of the plot type in force.
TEST_F(WorkCommandsTest, ResampledCsvChecksTheTableFirstAndFollowsThePlotType) {
    setPoints({{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("1.5.2"), QString()}});
    try {
        exports.FileSaveAsResampledCsvExecute();
        ADD_FAILURE() << "a bad cell was let through";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Row 2, column X: '1.5.2' is not a valid floating point value"));
    }
    // Neither dialog was reached, so a bad cell is reported before the user has filled in
    // anything.
    EXPECT_TRUE(dialogs->formRequests.empty());
    EXPECT_TRUE(dialogs->fileRequests.empty());

    // The points are given with X falling from 2 to 0, yet the files below come out with X rising.
    setPoints(
        {{QStringLiteral("2"), QStringLiteral("100")}, {QStringLiteral("0"), QStringLiteral("1")}});
    dialogs->cancelForm();
    exports.FileSaveAsResampledCsvExecute();
    ASSERT_EQ(dialogs->formRequests.size(), 1u);
    EXPECT_EQ(dialogs->formRequests[0].title, QStringLiteral("Resampled CSV"));
    EXPECT_TRUE(dialogs->fileRequests.empty());

    // Start -1, end 3 and step 1 ask for X at -1, 0, 1, 2 and 3, and those outside the points, -1
    // and 3, get no row. At X = 1, halfway, the linear plot gives (1 + 100) / 2 = 50.5, while the
    // logarithmic Y axis gives the square root of 1 * 100, which is 10.
    const struct {
        PlotType type;
        QByteArray bytes;
    } cases[] = {
        {PlotType::Linear, "X,Y\r\n0,1\r\n1,50.5\r\n2,100\r\n"},
        {PlotType::SemiLogY, "X,Y\r\n0,1\r\n1,10\r\n2,100\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        document.setPlotType(c.type);
        dialogs->fillForm(
            {QStringLiteral("-1"), QStringLiteral("3"), QStringLiteral("1"), QString()});
        dialogs->chooseFile(folder.file(QStringLiteral("even.csv")));
        exports.FileSaveAsResampledCsvExecute();
        EXPECT_EQ(readFile(QStringLiteral("even.csv")), c.bytes);
    }

    // X values that all miss the points: said before any file is asked for,
    // and nothing is written.
    const auto fileRequests = dialogs->fileRequests.size();
    // X values 5 to 9 all lie past the last point at 2.
    dialogs->fillForm({QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("1"), QString()});
    try {
        exports.FileSaveAsResampledCsvExecute();
        ADD_FAILURE() << "a file of the header alone was let through";
    } catch (const UserNotice& e) {
        EXPECT_EQ(e.message(), QStringLiteral("None of the X values lies within the captured "
                                              "points, so there is nothing to write. The "
                                              "captured points reach from X = 0 to X = 2."));
        EXPECT_EQ(e.caption(), QStringLiteral("Resampled CSV"));
    }
    EXPECT_EQ(dialogs->fileRequests.size(), fileRequests);
    // The table keeps its old cells, but pointCount is now 0. The Accept method is called directly
    // with its X values, so the check has to hold there too, before a file is created.
    setPoints({});
    EXPECT_THROW(exports.FileSaveAsResampledCsvAccept(folder.file(QStringLiteral("none.csv")),
                                                      {1.0}),
                 UserNotice);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.csv"))));
}

// What the clipboard offers: a file opens by its name from its own folder,
// picture data as "Clipboard" (transparency over white), and anything else
// is answered.
TEST_F(WorkCommandsTest, PasteOpensAFileOrPictureDataAndSaysWhenThereIsNone) {
    const QString copied = writeChart(QStringLiteral("copied.bmp"));
    // Moves the working folder away, so that finding it back at the picture's folder afterwards is
    // the paste command's doing.
    QDir::setCurrent(QDir::tempPath());
    PictureSource::Offer file;
    file.kind = PictureSource::Offer::Kind::File;
    file.path = copied;
    images.editPasteImageExecute(file);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(document.state.imageFileName, copied);
    EXPECT_EQ(QDir::currentPath(), folder.path());

    PictureSource::Offer data;
    data.kind = PictureSource::Offer::Kind::Image;
    data.image = QImage(50, 40, QImage::Format_ARGB32);
    // The fill is black with zero alpha: dropping the alpha would leave black pixels, so white at
    // (0, 0) shows that the picture was laid over white. The opaque blue pixel has to come through
    // unchanged.
    data.image.fill(qRgba(0, 0, 0, 0));
    data.image.setPixel(5, 5, qRgba(0, 0, 255, 255));
    images.editPasteImageExecute(data);
    EXPECT_EQ(document.state.imageFileName, QStringLiteral("Clipboard"));
    EXPECT_EQ(status[4], QStringLiteral("Clipboard"));
    EXPECT_EQ(pixels().size(), QSize(50, 40));
    EXPECT_EQ(pixels().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(pixels().pixel(5, 5), qRgb(0, 0, 255));

    // A default offer is neither a file nor an image. It is answered with a message, and the
    // picture pasted before stays.
    images.editPasteImageExecute(PictureSource::Offer{});
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("The clipboard holds no picture."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Paste Image"));
    EXPECT_EQ(document.state.imageFileName, QStringLiteral("Clipboard"));
}

// A file named on the command line or dropped: a name relative to the
// working folder, a project found with its companions from any folder, and
// a file that is no picture refused as the open command refuses it.
TEST_F(WorkCommandsTest, ANamedFileOpensAsAProjectOrAPicture) {
    digitize();
    projects.ProjectSaveAsAccept(folder.file(QStringLiteral("run.ppr")));
    writeChart(QStringLiteral("other.bmp"));

    // digitize() left the work calibrated, so opening a picture asks whether to keep the
    // calibration. The question is recorded as a message, hence the clear() before the next check
    // for none.
    dialogs->answer(MsgResult::No);
    images.openNamedFile(QStringLiteral("other.bmp"), projects);
    EXPECT_EQ(document.state.imageFileName, folder.file(QStringLiteral("other.bmp")));
    EXPECT_EQ(document.state.pointCount, 0);
    EXPECT_FALSE(session.getBool(QStringLiteral("calibrated")));

    dialogs->clear();
    QDir::setCurrent(QDir::tempPath());
    // The previous open left no points and no calibration, so the two points and the calibration
    // found afterwards can only come from the project, whose companions lie outside the working
    // folder at this moment.
    images.openNamedFile(folder.file(QStringLiteral("run.ppr")), projects);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(QDir::currentPath(), folder.path());
    EXPECT_EQ(document.state.pointCount, 2);
    EXPECT_TRUE(session.getBool(QStringLiteral("calibrated")));

    // The refusal comes after the project is open, so the count of 2 shows that the loaded work is
    // left alone.
    images.openNamedFile(folder.file(QStringLiteral("notes.txt")), projects);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));
    EXPECT_EQ(document.state.pointCount, 2);
}

}  // namespace
