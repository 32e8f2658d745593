/*
 * Runs the program's file writers against a file system that fails at a chosen step, and checks
 * the error text and what is left on disk. FailingLayer first counts the steps of a good save,
 * then the save is repeated once per step with that step failing. A second test covers the mode of
 * a replaced file and the refusal to write over a device.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

#include "platform/bitmap.h"
#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "support/test_env.h"
#include "table/print_settings.h"
#include "table/print_settings_file.h"
#include "table/rtf_writer.h"
#include "table/xls_writer.h"

namespace {

// The marker text tells a file that cannot be opened from one that is empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Fails the n-th file-system step with a chosen error and counts the steps.
class FailingLayer final : public FileSystem {
public:
    int failAt = 0;
    int error = 0;
    int count = 0;

protected:
    // Steps are numbered from 1, so the default failAt of 0 matches none and the layer only
    // counts. A nonzero result makes the step fail with that errno value.
    int before(Step, const QByteArray&) override { return ++count == failAt ? error : 0; }
};

struct Writer {
    const char* name;
    std::function<void(const QString&)> save;
};

std::vector<Writer> writers() {
    // Static because the captureless lambdas below use the picture and grid after this function
    // has returned.
    static Bitmap picture = [] {
        Bitmap b;
        b.SetSize(700, 300);  // more than one buffer's worth of bytes
        b.canvas().FillRect(TRect{10, 10, 60, 60}, clRed);
        return b;
    }();
    static StringGrid grid(3, 4);
    grid.SetCells(1, 1, QStringLiteral("1.5"));
    grid.SetCells(2, 3, QStringLiteral("x"));
    return {
        {"bmp picture", [](const QString& p) { picture.SaveToFile(p); }},
        {"jpeg picture", [](const QString& p) { picture.SaveToJpeg(p, 90); }},
        {"text export", [](const QString& p) { grid.SaveToASCII(p); }},
        {"xls export", [](const QString& p) { XlsWriter::save(grid, p); }},
        {"doc export", [](const QString& p) { RtfWriter::save(grid, p); }},
        {"grid cell file", [](const QString& p) { SaveToBinFile(grid, p); }},
        {"print settings", [](const QString& p) { PrintSettingsFile::save(PrintSettings{}, p); }},
    };
}

// Every writer names the file and the system's reason once, at whichever step
// the disk fills up, and leaves the earlier file and nothing else.
TEST(DurableFile, AFullDiskAtAnyStepIsReportedWithItsReasonAndKeepsTheOldFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        ScopedWorkingFolder folder;
        const QString path = folder.file(QStringLiteral("out.file"));
        // Run before each attempt, because a save whose last step fails has already replaced the
        // file.
        auto writeOld = [&] {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old contents");
        };
        writeOld();
        FailingLayer counter;
        {
            // The inner block limits the layer to the save itself.
            ScopedFileSystem use(counter);
            w.save(path);
        }
        ASSERT_GE(counter.count, 7);  // create, chmod, write, sync, close, rename, sync folder
        for (int n = 1; n <= counter.count; ++n) {
            SCOPED_TRACE(n);
            writeOld();
            FailingLayer layer;
            layer.failAt = n;
            layer.error = ENOSPC;
            QString message;
            {
                ScopedFileSystem use(layer);
                try {
                    w.save(path);
                } catch (const GrafeltoError& e) {
                    message = e.message();
                }
            }
            if (n == counter.count) {
                // The folder flush after the move: the new file is in place.
                EXPECT_NE(readAll(path), QByteArray("old contents"));
            } else {
                // Any failure before the final step must leave the old bytes untouched.
                EXPECT_EQ(readAll(path), QByteArray("old contents"));
            }
            EXPECT_EQ(message, QStringLiteral("Cannot Create file ") + path +
                                   QStringLiteral(": No space left on device."));
            // Hidden files are listed too, so a temporary file left behind would fail the test.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("out.file")});
        }
    }
}

TEST(DurableFile, KeepsTheModeOfTheFileItReplacesAndNeverReplacesADevice) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("out.txt"));
    writeWholeFile(path, "first");
    // A usual umask does not give a new file mode 0604, so finding it afterwards shows it was
    // carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    writeWholeFile(path, "second");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0604U);
    EXPECT_EQ(readAll(path), QByteArray("second"));

    // Writes to /dev/full fail with ENOSPC on Linux, yet the expected reason is the file's type:
    // the refusal comes before any write.
    try {
        writeWholeFile(QStringLiteral("/dev/full"), "bytes");
        ADD_FAILURE() << "replaced a device";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot Create file /dev/full: It is not a regular file."));
    }
    // The path must still be a character device, not a regular file moved over it.
    struct stat device {};
    ASSERT_EQ(::stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

}  // namespace
