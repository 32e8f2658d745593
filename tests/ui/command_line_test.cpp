#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "support/work_fixture.h"

namespace {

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
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRAFELTO_PROGRAM), arguments);
    ProgramRun r;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramRun r = runProgram(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.startsWith(c.outStart)) << r.out.constData();
        EXPECT_EQ(r.err, QByteArray(c.err));
    }
}

class OpenAtStartTest : public WorkTest {};

// The file named on the command line opens once the event loop runs: a
// picture by its name, a project (resolved from any working folder) as one.
TEST_F(OpenAtStartTest, OpensAPictureOrAProject) {
    const QString chart = writeChart(QStringLiteral("chart.bmp"));
    QDir::setCurrent(QDir::tempPath());
    openAtStart(windows, QStringLiteral("chart.bmp"));
    EXPECT_EQ(st().imageFileName, QStringLiteral("Untitled"));  // not before the loop runs
    QDir::setCurrent(folder.path());
    openAtStart(windows, QStringLiteral("chart.bmp"));
    QCoreApplication::processEvents();
    EXPECT_EQ(st().imageFileName, chart);
    // The first request was made from another folder: its file was not there.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));

    calibrateByClicks();
    click(110, 190);
    dialogs->clear();
    dialogs->chooseFile(folder.file(QStringLiteral("run.ppr")));
    form().ProjectSaveAs->trigger();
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
