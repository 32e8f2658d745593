/*
 * Saves work as a project, opens it again and compares the state, the table, the status texts and
 * the displayed pixels with what was there before. A project is a set: the project file names five
 * companions that hold the picture, the data, the calibration and two strips of image patches.
 * Those patches let markers be taken off a reloaded picture. Most tests do some work, save it, put
 * another chart on display and then open the set, so that what they find can only come from the
 * files. Dialog answers must be scripted before the command that asks for them.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QFile>

#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

// Adds the steps that the project tests share on top of the work fixture. The save and open
// helpers run under ErrorReport::guard, and the tests judge the outcome by the recorded messages
// and by the state of the form.
class ProjectTest : public WorkTest {
protected:
    // A piece of work: a chart, a calibration by clicks and three points.
    void doSomeWork() {
        openChart(writeChart(QStringLiteral("chart.bmp")));
        calibrateByClicks();
        click(110, 190);
        click(200, 100);
        click(230, 151);
        // A fatal check in a helper leaves only the helper, not the test that called it. The
        // clear() after it drops the messages and requests of the preparation, so tests count just
        // their own.
        ASSERT_EQ(st().pointCount, 3);
        dialogs->clear();
    }

    void saveAs(const QString& path) {
        dialogs->chooseFile(path);
        ErrorReport::guard([this] { form().ProjectSaveAs->trigger(); });
    }

    void openProject(const QString& path) {
        dialogs->chooseFile(path);
        ErrorReport::guard([this] { form().FileProjectOpen->trigger(); });
    }

    // Replaces the work on display with another picture and no points.
    void startOther() {
        // The answer is given ahead, for a question about the work being replaced. The new chart
        // is 200 x 100 instead of 400 x 300, so a reload that fails to restore the picture's size
        // is noticed.
        dialogs->answer(MsgResult::No);
        openChart(writeChart(QStringLiteral("other.bmp"), chartImage(200, 100)));
        dialogs->clear();
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        // A file that cannot be opened gives an empty array, the same as an empty file. The
        // callers compare with texts that are not empty, so a missing file still fails the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProjectTest, SavingWritesTheSixFilesOfTheSet) {
    doSomeWork();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    const auto& request = dialogs->fileRequests.back();
    EXPECT_EQ(request.title, QStringLiteral("Save Project As..."));
    EXPECT_EQ(request.defaultExt, QStringLiteral("ppr"));
    EXPECT_TRUE(request.confirmOverwrite);
    for (const char* name : {"run.ppr", "run_image.bmp", "run_data.dat", "run_cal.dat",
                             "run_copy.bmp", "run_cal.bmp"}) {
        EXPECT_TRUE(QFile::exists(folder.file(QString::fromLatin1(name)))) << name;
    }
    // The first line names picture, data and calibration and ends with the point count. Then come
    // the two strips, the first with its offset: 3 points with patches 25 pixels wide make 75. The
    // last two lines hold the X and the Y pixels of the points, each value followed by a blank, so
    // the first click at (110, 190) is split between them. No line break follows the last line.
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("run.ppr"))),
              QByteArray("run_image.bmp\trun_data.dat\trun_cal.dat\t3\r\n"
                         "run_copy.bmp\t75\r\n"
                         "run_cal.bmp\t3\r\n"
                         "110 200 230 \r\n"
                         "190 100 151 "));
    // No temporary files are left beside the set.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 7);  // with chart.bmp
}

// Save Project As offers the picture's name; saving, exporting and opening
// say in the status bar what they did, and the plot type stays in sight.
TEST_F(ProjectTest, TheCommandsSayWhatTheyDidAndThePlotTypeIsShown) {
    doSomeWork();
    EXPECT_EQ(form().PlotTypeLabel->text(), QStringLiteral("Linear"));
    EXPECT_EQ(form().PlotTypeLabel->accessibleName(), QStringLiteral("Plot Type"));
    // Even a cancelled dialog is recorded as a request, which is how the proposed name can be read
    // without writing a file.
    dialogs->cancelFile();
    form().ProjectSaveAs->trigger();
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].fileName, QStringLiteral("chart.ppr"));

    saveAs(folder.file(QStringLiteral("lines.ppr")));
    EXPECT_EQ(form().StatusBar1->notice(), QStringLiteral("Saved lines.ppr"));
    dialogs->chooseFile(folder.file(QStringLiteral("lines.csv")));
    form().exports.FileSaveAsCsvExecute();
    EXPECT_EQ(form().StatusBar1->notice(), QStringLiteral("Exported 3 rows to lines.csv"));
    form().exports.FileSaveAsExcelAccept(folder.file(QStringLiteral("lines.xls")));
    EXPECT_EQ(form().StatusBar1->notice(), QStringLiteral("Exported the table to lines.xls"));

    // The dialog's plot type ticks the menu's item and the label follows;
    // a project opened then says which plot type it was solved under.
    form().toolsCalibrate->trigger();
    QComboBox* box = dialog().PlotTypeBox;
    EXPECT_EQ(box->currentText(), QStringLiteral("Linear"));
    box->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the signal is sent by hand.
    emit box->activated(1);
    EXPECT_TRUE(form().SemiLogXAxis->isChecked());
    EXPECT_EQ(form().PlotTypeLabel->text(), QStringLiteral("Semi-Log X-Axis"));
    // Checks the other direction, from menu to box. It also puts Linear back in force, and the
    // project opened below is solved under the plot type that is current then.
    form().Linear1->trigger();
    EXPECT_EQ(box->currentText(), QStringLiteral("Linear"));
    dialog().hide();
    dialogs->clear();
    dialogs->answer(MsgResult::No);
    openProject(folder.file(QStringLiteral("lines.ppr")));
    EXPECT_EQ(form().StatusBar1->notice(), QStringLiteral("Opened lines.ppr, calibrated as Linear"));
    EXPECT_EQ(form().StatusBar1->panelText(4), QStringLiteral("lines_image.bmp"));
}

TEST_F(ProjectTest, SavingWithoutAPictureWritesNothing) {
    saveAs(folder.file(QStringLiteral("empty.ppr")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("There is currently no image open."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Stop);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("empty.ppr"))));
}

TEST_F(ProjectTest, OpeningBringsTheWorkBackAndItGoesOn) {
    doSomeWork();
    // Taken with the markers on it, because the saved picture includes them and the reloaded one
    // must match pixel for pixel.
    const QImage marked = pixels();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    startOther();
    ASSERT_EQ(st().pointCount, 0);

    openProject(folder.file(QStringLiteral("run.ppr")));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(dialogs->fileRequests.back().title, QStringLiteral("Open Project File"));
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_EQ(st().markerStripOffset, 75);
    EXPECT_EQ(st().calclickNo, 3);
    // Points are numbered from 1, so index 2 is the second click, at (200, 100).
    EXPECT_EQ(st().pointPixels[2], (TPoint{200, 100}));
    EXPECT_EQ(st().imageFileName, QStringLiteral("run_image.bmp"));
    EXPECT_EQ(form().StatusBar1->panelText(4), QStringLiteral("run_image.bmp"));
    // The calibration puts 30 pixels to one X unit and 2 pixels to one Y unit. The point added
    // later at (140, 130) lies 60 pixels left and 30 below this one, so 5 and 75 become 3 and 60.
    EXPECT_EQ(row(2), QStringList({QStringLiteral("5"), QStringLiteral("75")}));
    EXPECT_EQ(calTable().Cells(4, 3), QStringLiteral("100"));
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 0"));
    EXPECT_EQ(form().Image1->size(), QSize(400, 300));
    EXPECT_EQ(pixels(), marked);

    // A right click takes the last reloaded point back with its saved patch,
    // and a new point continues the numbering.
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(st().pointCount, 2);
    // The patch starts 10 pixels left of and above the point: 230 - 10 and 151 - 10. It must equal
    // the unmarked chart, which after a reload is possible only with the patch from the saved
    // strip.
    EXPECT_EQ(pixels().copy(220, 141, 25, 25), chartImage().copy(220, 141, 25, 25));
    click(140, 130);
    EXPECT_EQ(row(3), QStringList({QStringLiteral("3"), QStringLiteral("60")}));
}

TEST_F(ProjectTest, ASetCopiedElsewhereOrRenamedStillOpens) {
    doSomeWork();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    const QString elsewhere = folder.file(QStringLiteral("moved"));
    QDir().mkdir(elsewhere);
    // The companions keep their names, since the project file refers to them by name. The project
    // file itself may be renamed, as its own name is not used to find them.
    for (const char* name :
         {"run_image.bmp", "run_data.dat", "run_cal.dat", "run_copy.bmp", "run_cal.bmp"}) {
        QFile::copy(folder.file(QString::fromLatin1(name)),
                    elsewhere + u'/' + QString::fromLatin1(name));
    }
    // The project file itself under another name.
    QFile::copy(folder.file(QStringLiteral("run.ppr")), elsewhere + QStringLiteral("/renamed.ppr"));
    startOther();
    openProject(elsewhere + QStringLiteral("/renamed.ppr"));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(st().pointCount, 3);
    // Opening makes the project's folder the current one, so the bare names in the project file
    // lead to the copies there.
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere).absolutePath());
}

TEST_F(ProjectTest, AMissingCompanionLeavesTheWorkAsItWas) {
    doSomeWork();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    startOther();
    click(10, 10);  // uncalibrated now: nothing captured
    const QImage before = pixels();
    const QStringList before1 = row(1);

    const std::pair<const char*, QString> cases[] = {
        {"run_copy.bmp",
         QStringLiteral("The 'copyImage' file could not be opened. Cannot load this project.")},
        {"run_cal.bmp",
         QStringLiteral(
             "The 'calibrationImage' file could not be opened. Cannot load this project.")},
        {"run_data.dat",
         QStringLiteral("The project's data file could not be opened. Cannot load this project.")},
        {"run_image.bmp",
         QStringLiteral("The project's image file could not be opened. Cannot load this project.")},
        {"run_cal.dat",
         QStringLiteral(
             "The project's calibration file could not be opened. Cannot load this project.")},
    };
    // Each round takes one companion away and puts it back at the end, so exactly one is missing
    // and the message must name that one. The checks in between show that nothing of the other
    // work is replaced before the whole set has proved readable.
    for (const auto& [name, message] : cases) {
        const QString file = folder.file(QString::fromLatin1(name));
        const QString aside = file + QStringLiteral(".aside");
        ASSERT_TRUE(QFile::rename(file, aside));
        dialogs->clear();
        openProject(folder.file(QStringLiteral("run.ppr")));
        ASSERT_EQ(dialogs->messages.size(), 1u) << name;
        EXPECT_EQ(dialogs->messages[0].text, message);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Sorry"));
        EXPECT_EQ(st().pointCount, 0);
        EXPECT_EQ(st().imageFileName, folder.file(QStringLiteral("other.bmp")));
        EXPECT_EQ(pixels(), before);
        EXPECT_EQ(row(1), before1);
        EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
        ASSERT_TRUE(QFile::rename(aside, file));
    }
}

TEST_F(ProjectTest, NotAProjectFile) {
    doSomeWork();
    saveAs(folder.file(QStringLiteral("notes.txt")));
    // Only the ppr ending is cut off to form the companions' names: run.ppr gives run_image.bmp,
    // while notes.txt keeps its ending.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("notes.txt_image.bmp"))));
    dialogs->clear();
    openProject(folder.file(QStringLiteral("notes.txt")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("This file is not a project file."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Invalid File Type"));
}

TEST_F(ProjectTest, OpenedUnderAnotherPlotTypeItIsSolvedAgain) {
    doSomeWork();  // Linear, with data values of 0 in the table
    saveAs(folder.file(QStringLiteral("run.ppr")));
    form().LogLog1->trigger();  // the dialog opens; close it again
    dialog().hide();
    dialogs->clear();
    // The plot type in force decides, not the one the project was saved under. A logarithm of the
    // stored 0 does not exist, so solving fails with a message after the points have been loaded.
    openProject(folder.file(QStringLiteral("run.ppr")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("X & Y axis data must be positive for a log-log plot!"));
    // The project is still loaded, with no calibration in force.
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = "));
    EXPECT_EQ(form().StatusBar1->panelText(2), QStringLiteral("X Data: "));
}

TEST_F(ProjectTest, HiddenMarkersAreTakenOffTheReloadedPicture) {
    doSomeWork();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    startOther();
    // Both kinds of marker are switched off before opening, while the saved picture still has them
    // painted in. The reload must lay the saved patches over them to arrive at the plain chart.
    form().ViewPointMarkers->trigger();
    form().viewCalPointsAction->trigger();
    ASSERT_FALSE(form().ViewPointMarkers->isChecked());
    openProject(folder.file(QStringLiteral("run.ppr")));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(pixels(), chartImage());
    // Showing them again draws them over clean patches, and hiding restores.
    form().ViewPointMarkers->trigger();
    EXPECT_NE(pixels(), chartImage());
    form().ViewPointMarkers->trigger();
    EXPECT_EQ(pixels(), chartImage());
}

TEST_F(ProjectTest, AProjectWithNoPointsNeedsNoPointStrip) {
    openChart(writeChart(QStringLiteral("chart.bmp")));
    saveAs(folder.file(QStringLiteral("bare.ppr")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("bare_copy.bmp"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("bare_cal.bmp"))));
    // The strips are named with counts of 0 although their files are not written, so opening must
    // not look for them. Both coordinate lines are empty, and just the first ends with a line
    // break, which gives the doubled break at the end.
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("bare.ppr"))),
              QByteArray("bare_image.bmp\tbare_data.dat\tbare_cal.dat\t0\r\nbare_copy.bmp\t0\r\n"
                         "bare_cal.bmp\t0\r\n\r\n"));
    dialogs->clear();
    openProject(folder.file(QStringLiteral("bare.ppr")));
    // An empty calibration table: its message, and the project is open.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Calibration grid is incomplete"));
    EXPECT_EQ(st().imageFileName, QStringLiteral("bare_image.bmp"));
}

}  // namespace

namespace {

// File > Open Recent lists what was opened and saved, newest first, opens
// it again, and takes off a file that is gone with a word.
TEST_F(ProjectTest, OpenRecentOpensWhatWasUsedAndForgetsWhatIsGone) {
    // Emits by hand the signal Qt sends before a menu is shown, because the entries are brought up
    // to date then. Call it again after each change and before using actions(), or the list may be
    // an old one.
    const auto items = [this] {
        emit form().OpenRecent1->aboutToShow();
        QStringList texts;
        for (QAction* a : form().OpenRecent1->actions()) {
            texts << a->text();
        }
        return texts;
    };
    doSomeWork();
    saveAs(folder.file(QStringLiteral("run.ppr")));
    // Just the first two entries are compared, which leaves room for others further down.
    EXPECT_EQ(items().mid(0, 2),
              (QStringList{QStringLiteral("&1 run.ppr"), QStringLiteral("&2 chart.bmp")}));

    startOther();
    EXPECT_EQ(items().mid(0, 2),
              (QStringList{QStringLiteral("&1 other.bmp"), QStringLiteral("&2 run.ppr")}));
    // Index 1 is the entry numbered 2, run.ppr. Opening it moves it to the front, as the next
    // check shows.
    form().OpenRecent1->actions().at(1)->trigger();  // the project
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_EQ(items().front(), QStringLiteral("&1 run.ppr"));

    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("chart.bmp"))));
    dialogs->clear();
    items();
    QAction* chart = nullptr;
    for (QAction* a : form().OpenRecent1->actions()) {
        // The entry's text has only the file name, so the full path in the tool tip is what
        // identifies it.
        if (a->toolTip() == folder.file(QStringLiteral("chart.bmp"))) {
            chart = a;
        }
    }
    // Fatal, because the next line would otherwise call through a null pointer.
    ASSERT_NE(chart, nullptr);
    chart->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.endsWith(
        QStringLiteral("is no longer there; it was taken off the list.")));
    items();
    for (QAction* a : form().OpenRecent1->actions()) {
        EXPECT_NE(a->toolTip(), folder.file(QStringLiteral("chart.bmp")));
    }
    // Choosing an entry whose file is gone must leave the open project as it was.
    EXPECT_EQ(st().pointCount, 3);
}

}  // namespace
