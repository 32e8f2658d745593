/*
 * Checks the program from outside and its start-up opening from inside. The CommandLineProgram
 * tests run the built program as a child process without a display and compare exit code, output
 * and files: 0 is success, 1 a picture that failed, 2 a refused command line. The OpenAtStartTest
 * part calls openAtStart within the test process, where the request waits until processEvents runs
 * the event loop.
 */
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/plotted_charts.h"

#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "support/work_fixture.h"

namespace {

// The exit code starts at -1, which no test expects, so a run that never finished also fails the
// caller's comparison.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program with no display at all: what it does without one is what
// it does without opening a window.
ProgramRun runProgram(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit these from the test process and could find a display, or a
    // platform chosen for the tests.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRAFELTO_PROGRAM), arguments);
    ProgramRun r;
    // False after 30 seconds, or if the program could not be started; a crash is caught by
    // exitStatus. ADD_FAILURE is used because ASSERT macros cannot stand in a function that
    // returns a value.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the program did not end: " << process.errorString().toStdString();
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

TEST(CommandLineProgram, HelpVersionAndRefusalsNeedNoWindow) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* outStart;
        const char* err;
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: grafelto [FILE]\n", ""},
        {{QStringLiteral("--version")}, 0, "grafelto 1.9\n", ""},
        {{QStringLiteral("--bogus")},
         2,
         "",
         "grafelto: unknown option '--bogus' (see grafelto --help)\n"},
        {{QStringLiteral("a.png"), QStringLiteral("b.png")},
         2,
         "",
         "grafelto: one file at a time: 'b.png' is a second file (see grafelto --help)\n"},
        {{QStringLiteral("--digitize")},
         2,
         "",
         "grafelto: --digitize needs at least one picture (see grafelto --help)\n"},
        {{QStringLiteral("--digitize"), QStringLiteral("a.png"), QStringLiteral("--output")},
         2,
         "",
         "grafelto: the option '--output' needs a folder (see grafelto --help)\n"},
        {{QStringLiteral("--digitize"), QStringLiteral("a.png"), QStringLiteral("--output"),
          QStringLiteral("/no/such/folder")},
         2,
         "",
         "grafelto: the output folder '/no/such/folder' does not exist (see grafelto --help)\n"},
        {{QStringLiteral("a.png"), QStringLiteral("--output"), QStringLiteral(".")},
         2,
         "",
         "grafelto: --output goes with --digitize (see grafelto --help)\n"},
    };
    // Standard output is compared by its start only, standard error as a whole, so the empty err
    // of --help and --version demands that nothing is written there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramRun r = runProgram(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.startsWith(c.outStart)) << r.out.constData();
        EXPECT_EQ(r.err, QByteArray(c.err));
    }
}

// --digitize with no display: two charts become two CSV files of all their
// curves in the output folder, one line each; a picture without axes fails
// with the reason, and the exit code says that one failed.
TEST(CommandLineProgram, DigitizesChartsWithoutADisplay) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    // The folder has to exist beforehand: the program refuses a missing output folder instead of
    // creating it.
    ASSERT_TRUE(QDir().mkpath(out));
    const plotted::Chart three = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    ASSERT_TRUE(three.draw().save(folder.filePath(QStringLiteral("three.png"))));
    ASSERT_TRUE(plotted::steepStep().draw().save(folder.filePath(QStringLiteral("step.jpg")), "JPEG", 90));
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(folder.filePath(QStringLiteral("blank.png"))));

    const ProgramRun both = runProgram({QStringLiteral("--digitize"), folder.filePath(QStringLiteral("three.png")),
                                        folder.filePath(QStringLiteral("step.jpg")), QStringLiteral("--output"), out});
    EXPECT_EQ(both.exitCode, 0) << both.out.constData() << both.err.constData();
    // Trimming drops the final line break, which would otherwise give split a third, empty
    // element.
    const QList<QByteArray> lines = both.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << both.out.constData();
    EXPECT_TRUE(lines[0].startsWith("three.png: 3 curves, ")) << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("step.jpg: 1 curve, ")) << lines[1].constData();
    QFile csv(QDir(out).filePath(QStringLiteral("three.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_GT(csv.readAll().count('\n'), 300);
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("step.csv"))));

    // Here the command line is in order and the picture is at fault, so the code is 1, not 2. The
    // reason goes to standard output beside the file's name, and no CSV file may be left next to
    // the picture.
    const ProgramRun some = runProgram({QStringLiteral("--digitize"), folder.filePath(QStringLiteral("blank.png"))});
    EXPECT_EQ(some.exitCode, 1);
    EXPECT_EQ(some.out, QByteArray("blank.png: Found no axes: no long straight dark lines with tick marks.\n"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("blank.csv"))));
}

class OpenAtStartTest : public WorkTest {};

// The file named on the command line opens once the event loop runs: a
// picture by its name, a project (resolved from any working folder) as one.
TEST_F(OpenAtStartTest, OpensAPictureOrAProject) {
    const QString chart = writeChart(QStringLiteral("chart.bmp"));
    QDir::setCurrent(QDir::tempPath());
    openAtStart(windows, QStringLiteral("chart.bmp"));
    EXPECT_EQ(st().imageFileName, QStringLiteral("Untitled"));  // not before the loop runs
    // The folder changes between two requests for the same relative name. If names were resolved
    // only when the loop runs, both would find the chart and the message expected below would not
    // appear.
    QDir::setCurrent(folder.path());
    openAtStart(windows, QStringLiteral("chart.bmp"));
    QCoreApplication::processEvents();
    EXPECT_EQ(st().imageFileName, chart);
    // The first request was made from another folder: its file was not there.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));

    calibrateByClicks();
    // With 30 pixels per X unit from 50 and 2 per Y unit up from 250, this click is the point X =
    // (110 - 50) / 30 = 2, Y = (250 - 190) / 2 = 30.
    click(110, 190);
    dialogs->clear();
    dialogs->chooseFile(folder.file(QStringLiteral("run.ppr")));
    form().ProjectSaveAs->trigger();
    // Another picture replaces the saved work on screen, so the checks after opening the project
    // concern what the project file brings back.
    openChart(writeChart(QStringLiteral("other.bmp")));
    dialogs->clear();
    QDir::setCurrent(QDir::tempPath());
    openAtStart(windows, folder.file(QStringLiteral("run.ppr")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));

    dialogs->clear();
    openAtStart(windows, folder.file(QStringLiteral("notes.txt")));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));
}

}  // namespace
