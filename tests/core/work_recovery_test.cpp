// The recovery copy of unsaved work: what it keeps, how it is read, and the
// work put back after the program was killed at any moment.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/work_document_fixture.h"
#include "document/curve_set.h"
#include "document/edit_controller.h"
#include "document/work_recovery.h"
#include "document/work_session.h"
#include "platform/errors.h"
#include "project/project_set.h"

namespace {

// The using-declaration makes the protected static chart() public, so code outside that fixture
// can draw the same picture as Chart::chart(). Nothing creates a Chart object.
struct Chart : WorkDocumentTest {
    using WorkDocumentTest::chart;
};

// A session on a chart file, calibrated 40 pixels per X unit from (100, 350)
// and 3 per Y unit upwards, with reference markers clicked.
struct Work {
    // The steps build on each other: the chart is opened, calibration is started, and the three
    // presses mark the reference points before the table is solved. No pixel cell is written here,
    // so the pixel columns depend on those presses.
    explicit Work(const QString& chartPath) {
        session.calibration.attachDialog(&dialog);
        session.images.FileOpen1Accept(chartPath);
        session.calibration.toolsCalibrateExecute();
        for (const auto& [x, y] : {std::pair{100, 350}, {500, 350}, {100, 50}}) {
            session.tools.press(Qt::LeftButton, x, y);
        }
        StringGrid& t = session.document.calibrationTable;
        // Entry r - 1 belongs to grid row r, in the order of the presses. Row 2 pairs (500, 350)
        // with X = 10, so (500 - 100) / 10 gives 40 pixels per X unit; row 3 pairs (100, 50) with
        // Y = 100, so (350 - 50) / 100 gives 3 per Y unit.
        const char* values[3][2] = {{"0", "0"}, {"10", "0"}, {"0", "100"}};
        for (int r = 1; r <= 3; ++r) {
            t.SetCells(CalibrationTable::kDataXCol, r, QString::fromLatin1(values[r - 1][0]));
            t.SetCells(CalibrationTable::kDataYCol, r, QString::fromLatin1(values[r - 1][1]));
        }
        session.calibration.CalibrateButtonClick();
    }
    // Press and release share one position, so this is a click and not a drag. The coordinates are
    // doubles because fractional positions such as 420.25 have to survive recovery.
    void capture(double x, double y) {
        session.tools.press(Qt::LeftButton, x, y);
        session.tools.release(Qt::LeftButton, x, y);
    }

    WorkSession session;
    FakeCalibrationDialog dialog;
};

// The next start of the program: a session with nothing in it yet, its
// recovery started on the state folder.
struct NextStart {
    explicit NextStart(const QString& state) : recovery(session, state) {
        session.calibration.attachDialog(&dialog);
        recovery.start();
    }
    WorkSession session;
    FakeCalibrationDialog dialog;
    // Declared after the session it is built on: members are constructed in this order and
    // destroyed in reverse, so the recovery is gone before its session.
    WorkRecovery recovery;
};

class WorkRecoveryTest : public ::testing::Test {
protected:
    WorkRecoveryTest() {
        chartPath = folder.filePath(QStringLiteral("chart.bmp"));
        Bitmap::fromImage(Chart::chart()).SaveToFile(chartPath);
        // This is just a path; the folder is not created here. It lies beside the chart, so a test
        // can delete it between rounds and still open the chart.
        state = folder.filePath(QStringLiteral("state"));
    }

    // Answers are queued before the call that asks, and the messages shown are collected for the
    // tests to count and read.
    ScopedDialogs dialogs;
    QTemporaryDir folder;
    QString chartPath;
    QString state;
};

TEST_F(WorkRecoveryTest, ACopyReadsBackAsItWasWritten) {
    // The copy carries values that are easily lost in writing: quotes in a path, milliseconds, a
    // row of empty cells between two filled ones, a non-ASCII letter, and a fractional exact
    // position beside its whole-pixel point.
    RecoveryCopy copy;
    copy.source = RecoveryCopy::Source::Project;
    copy.path = QStringLiteral("/home/a/run \"1\".ppr");
    copy.savedAt = QDateTime(QDate(2026, 12, 26), QTime(1, 2, 3, 456), Qt::UTC);
    copy.plotType = PlotType::SemiLogY;
    copy.calclickNo = 2;
    copy.calibrationRows = {{QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("0"),
                             QStringLiteral("1")},
                            {QString(), QString(), QString(), QString()},
                            {QStringLiteral("µ"), QStringLiteral("x"), QString(), QString()}};
    copy.edits.points = {PointEntry{TPoint{3, 4}, QStringLiteral("1"), QStringLiteral("2E-7"),
                                    QPointF(3.25, 4.5)}};
    copy.edits.labels = TableLabels{QStringLiteral("Zeit"), QStringLiteral("Y"), 70, 81};
    EXPECT_EQ(decodeRecoveryCopy(encodeRecoveryCopy(copy), QStringLiteral("c")), copy);
    // The same copy with a curve list added. The first curve has no points, and the current one,
    // index 1, holds the same points as edits.
    RecoveryCopy curves = copy;
    curves.curves = {{CurveInfo{QStringLiteral("a"), makeColor(1, 2, 3)}, {}},
                     {CurveInfo{QStringLiteral("b \"2\""), makeColor(230, 159, 0)},
                      copy.edits.points}};
    curves.currentCurve = 1;
    EXPECT_EQ(decodeRecoveryCopy(encodeRecoveryCopy(curves), QStringLiteral("c")), curves);

    // Anything but a whole copy is refused with a message naming it.
    const QByteArray good = encodeRecoveryCopy(copy);
    // Each damaged case after the first two changes one piece of the good bytes. Should the format
    // change so that the searched text is no longer there, replace() would leave a good copy,
    // decoding would succeed and the "read" failure would point to the stale case. The last case
    // moves a point to 3e12, which no 32-bit coordinate can hold.
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() / 2)},
        {"another format", QByteArray(good).replace("grafelto recovery 1", "other 1")},
        {"unknown source", QByteArray(good).replace("\"project\"", "\"mail\"")},
        {"clicks out of range", QByteArray(good).replace("\"calclickNo\":2", "\"calclickNo\":7")},
        {"a point cut short", QByteArray(good).replace(",\"1\",\"2E-7\"", "")},
        {"a point far off", QByteArray(good).replace("[3,4,", "[3e12,4,")},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        try {
            decodeRecoveryCopy(c.bytes, QStringLiteral("copy.json"));
            ADD_FAILURE() << "read";
        } catch (const GrafeltoError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("The recovery copy \"copy.json\" cannot be read: ")))
                << e.message().toStdString();
        }
    }
}

// The copy follows the work: written once there are unsaved changes, gone
// once they are saved; put back, it gives the same table, calibration and
// picture, markers and all.
TEST_F(WorkRecoveryTest, TheWorkComesBackFromEachKindOfSource) {
    for (const char* source : {"picture", "project", "pasted"}) {
        SCOPED_TRACE(source);
        // A copy left over from the round before would be listed by leftovers() and upset the
        // exact comparison further down.
        QDir(state).removeRecursively();
        // Held by pointer, like the recovery below, so that both can be destroyed in the middle of
        // the round to play the end of the program.
        auto work = std::make_unique<Work>(chartPath);
        if (QByteArray(source) == "pasted") {
            dialogs->answer(MsgResult::Yes);  // the calibration is kept
            work->session.images.showOpenedPicture(Bitmap::fromImage(Chart::chart()),
                                                   QStringLiteral("Clipboard"));
        }
        // Both recoveries of a round live in one test process, so this one is given a number of
        // its own while NextStart leaves that argument to its default.
        auto recovery = std::make_unique<WorkRecovery>(work->session, state, 1001);
        recovery->start();
        if (QByteArray(source) == "project") {
            // This point, at X = (140 - 100) / 40 = 1 and Y = (350 - 320) / 3 = 10, is saved with
            // the project. The two captured later are not, so the comparison after recovery covers
            // saved and unsaved points together.
            work->capture(140, 320);
            work->session.projects.ProjectSaveAsAccept(folder.filePath(QStringLiteral("run.ppr")));
            recovery->writeNow();
            EXPECT_FALSE(QFile::exists(recovery->copyPath())) << "saved work needs no copy";
        }
        work->capture(300, 200);
        work->capture(420.25, 110.5);
        recovery->writeNow();
        ASSERT_TRUE(QFile::exists(recovery->copyPath()));
        // The expected state is taken by value while the old session still exists; the deep copy
        // of the picture owes nothing to the document destroyed below.
        const QImage picture = work->session.document.picture.image().copy();
        const EditState edits = work->session.edits.current();
        QStringList calibration;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                calibration << work->session.document.calibrationTable.Cells(c, r);
            }
        }
        const QString copy = recovery->copyPath();
        // The program is gone without a clean exit; its lock with it.
        recovery.reset();
        // The session goes after the recovery that was built on it. Destroying the recovery has to
        // leave the file in place, as the next start must find it; discard() is the call that
        // removes it.
        work.reset();

        // The next start: a session with nothing in it yet.
        NextStart next(state);
        WorkSession& session = next.session;
        WorkRecovery& again = next.recovery;
        ASSERT_EQ(again.leftovers(), std::vector<QString>{copy});
        // Clearing first makes the count below cover the offer alone, and the answer must be
        // waiting before offerLeftovers() asks.
        dialogs->clear();
        dialogs->answer(MsgResult::Yes);
        again.offerLeftovers();
        ASSERT_EQ(dialogs->messages.size(), 1u) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs->messages[0].text.startsWith(
            QStringLiteral("Recover the unsaved work from ")));
        dialogs->clear();
        EXPECT_EQ(session.edits.current(), edits);
        EXPECT_EQ(session.document.picture.image(), picture);
        QStringList calibrationNow;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                calibrationNow << session.document.calibrationTable.Cells(c, r);
            }
        }
        EXPECT_EQ(calibrationNow, calibration);
        // Equal cells do not show that the calibration was solved again, so the flag is checked as
        // well.
        EXPECT_TRUE(session.calibration.getBool(QStringLiteral("calibrated")));
        // Recovered work still counts as unsaved, because it has not reached a project file yet.
        // The old copy must not be offered a second time.
        EXPECT_TRUE(session.document.workChanged());
        EXPECT_TRUE(again.leftovers().empty());
        again.discard();
        EXPECT_FALSE(QFile::exists(again.copyPath()));
    }
}

// Work of several curves comes back whole: every curve, its name, colour
// and points, the current one current, and every marker shown.
TEST_F(WorkRecoveryTest, EveryCurveComesBack) {
    auto work = std::make_unique<Work>(chartPath);
    auto recovery = std::make_unique<WorkRecovery>(work->session, state, 1002);
    recovery->start();
    work->capture(300, 200);
    // The new curve becomes the current one, so the capture before it belongs to curve 0 and the
    // two after it to curve 1.
    work->session.edits.newCurve(CurveInfo{QStringLiteral("Upper"), CurveSet::defaultColor(2)});
    work->capture(420.25, 110.5);
    work->capture(440, 100);
    recovery->writeNow();
    // This reference ends with work.reset(), so the picture and both point lists are copied out
    // before that.
    const WorkDocument& was = work->session.document;
    const QImage shown = was.markedPicture().image();
    const std::vector<PointEntry> first = was.curves.points(0);
    const std::vector<PointEntry> second = was.curves.points(1);
    recovery.reset();
    work.reset();

    NextStart next(state);
    WorkSession& session = next.session;
    WorkRecovery& again = next.recovery;
    dialogs->clear();
    dialogs->answer(MsgResult::Yes);
    again.offerLeftovers();
    const CurveSet& curves = session.document.curves;
    ASSERT_EQ(curves.count(), 2);
    EXPECT_EQ(curves.current(), 1);
    EXPECT_EQ(curves.info(1).name, QStringLiteral("Upper"));
    EXPECT_EQ(curves.points(0), first);
    EXPECT_EQ(curves.points(1), second);
    EXPECT_EQ(session.document.markedPicture().image(), shown);
    again.discard();
}

TEST_F(WorkRecoveryTest, NoRemovesTheCopyAndADamagedOneIsSaidSo) {
    // QFile does not create missing folders, so the state folder is made first. The file name has
    // the form under which copies are looked for, while its content is not JSON.
    QDir().mkpath(state);
    QFile damaged(state + QStringLiteral("/recovery-999999.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{not json");
    damaged.close();
    Work work(chartPath);
    WorkRecovery recovery(work.session, state);
    recovery.start();
    recovery.offerLeftovers();
    // The messages were not cleared beforehand, so this also requires that opening and calibrating
    // the chart raised none.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.endsWith(QStringLiteral("It was removed.")));
    EXPECT_TRUE(recovery.leftovers().empty());
}

// Killed at a random moment while it captures and keeps copies, the program
// leaves a copy that is always whole: the work up to some capture.
TEST_F(WorkRecoveryTest, AProgramKilledAtAnyMomentLeavesAWholeCopy) {
    // The fixed seed repeats the same delays in every run, from 50 ms to just under 450 ms. Where
    // in the child's work the kill lands still depends on the machine.
    QRandomGenerator random(20261226);
    const std::vector<QPointF> clicks = {{120, 300}, {200, 250}, {250.5, 210}, {300, 190},
                                         {350, 170}, {400, 150}, {450, 130.25}, {500, 110}};
    int sawSome = 0;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        QDir(state).removeRecursively();
        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child captures and writes until it is killed. Should it finish all rounds, _exit()
        // ends it without running destructors, so its inherited QTemporaryDir cannot delete the
        // folder the parent still needs.
        if (child == 0) {
            Work work(chartPath);
            WorkRecovery recovery(work.session, state);
            recovery.start();
            for (int round = 0; round < 1000; ++round) {
                for (const QPointF& p : clicks) {
                    work.capture(p.x(), p.y());
                    recovery.writeNow();
                }
                // Undoing down to an empty series before the next round keeps the points a leading
                // part of clicks at every write, on the way up and on the way down. The check
                // after recovery relies on this.
                while (work.session.document.series.count() > 0) {
                    work.session.edits.Undo();
                    recovery.writeNow();
                }
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(50000 + random.bounded(400000)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting ensures that the child is gone and can write nothing more before its copy is
        // read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        Work fresh(chartPath);
        WorkRecovery recovery(fresh.session, state);
        recovery.start();
        const std::vector<QString> left = recovery.leftovers();
        if (left.empty()) {
            continue;  // killed before its first copy, or with nothing to keep
        }
        ASSERT_EQ(left.size(), 1u);
        recovery.recover(left.front());
        const PointSeries& series = fresh.session.document.series;
        for (int n = 1; n <= series.count(); ++n) {
            // Points count from 1 and clicks from 0, so point 3 must be exactly (250.5, 210).
            EXPECT_EQ(series.at(n).exact, clicks[std::size_t(n - 1)]);
        }
        sawSome += series.count() > 0 ? 1 : 0;
    }
    // Runs without a copy are skipped above, so without this check the test could pass with no
    // point ever recovered.
    EXPECT_GT(sawSome, 0);
}

}  // namespace
