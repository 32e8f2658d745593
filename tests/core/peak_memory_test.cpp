// What reading a hostile file may cost: at most four times the file's size,
// plus the pictures it describes, plus 64 MiB. Each input is read in a child
// process whose peak resident size is measured, for every file of the fuzz
// corpora and for generated files that once cost far more.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "project/project_file.h"
#include "project/project_set.h"
#include "support/test_env.h"

namespace {

constexpr qint64 kSlack = qint64(64) << 20;

qint64 peakResident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

qint64 pictureBytes(const Bitmap& b) {
    return b.Empty() ? 0 : b.image().sizeInBytes();
}

// Reads `bytes` as a file of `kind`; returns the bytes of the pictures it
// holds when it is accepted.
qint64 readAs(const QString& kind, const QByteArray& bytes) {
    try {
        if (kind == QStringLiteral("bmp")) {
            return pictureBytes(Bitmap::decodeBmp(bytes, QStringLiteral("in.bmp")));
        }
        if (kind == QStringLiteral("jpeg")) {
            return pictureBytes(Bitmap::decodeJpeg(bytes, QStringLiteral("in.jpg")));
        }
        if (kind == QStringLiteral("grid_cell_file")) {
            StringGrid grid(3, 3);
            GridCellFile::decodeInto(grid, bytes, QStringLiteral("in.dat"));
            return 0;
        }
        if (kind == QStringLiteral("project_file")) {
            parseProjectFile(bytes);
            return 0;
        }
        if (kind == QStringLiteral("project_set")) {
            // The pieces of a set, as the fuzz target splits them.
            const QByteArray separator = QByteArrayLiteral("\n--grafelto-next-file--\n");
            const char* const names[] = {"run.ppr",     "run_image.bmp", "run_data.dat",
                                         "run_cal.dat", "run_copy.bmp",  "run_cal.bmp"};
            QTemporaryDir dir;
            qsizetype from = 0;
            for (const char* name : names) {
                if (from > bytes.size()) {
                    break;
                }
                qsizetype to = bytes.indexOf(separator, from);
                to = to < 0 ? bytes.size() : to;
                QFile f(dir.filePath(QString::fromLatin1(name)));
                if (!f.open(QIODevice::WriteOnly)) {
                    std::abort();
                }
                f.write(bytes.mid(from, to - from));
                from = to + separator.size();
            }
            const ProjectOpenResult r = openProjectSet(dir.filePath(QStringLiteral("run.ppr")));
            if (!r.project) {
                return -1;  // refused with a message
            }
            return pictureBytes(r.project->picture) +
                   (r.project->pointStrip ? pictureBytes(*r.project->pointStrip) : 0) +
                   (r.project->calibrationStrip ? pictureBytes(*r.project->calibrationStrip) : 0);
        }
    } catch (const GrafeltoError&) {
        return -1;
    }
    ADD_FAILURE() << "no reader for " << kind.toStdString();
    return -1;
}

struct Measured {
    qint64 growth = 0;
    qint64 pictures = 0;  // -1: refused
};

// Reads the input in a child process and measures how far its peak grew.
Measured measure(const QString& kind, const QByteArray& bytes) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        Measured m;
        const qint64 before = peakResident();
        // The file's bytes as a read of it would hold them.
        const QByteArray read(bytes.constData(), bytes.size());
        m.pictures = readAs(kind, read);
        m.growth = peakResident() - before;
        if (::write(pipeEnds[1], &m, sizeof m) != sizeof m) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    Measured m;
    const bool got = ::read(pipeEnds[0], &m, sizeof m) == sizeof m;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return m;
}

void expectBounded(const QString& kind, const QString& name, const QByteArray& bytes) {
    const Measured m = measure(kind, bytes);
    const qint64 bound = 4 * bytes.size() + std::max<qint64>(m.pictures, 0) + kSlack;
    EXPECT_LE(m.growth, bound) << m.growth << " " << kind.toStdString() << "/" << name.toStdString()
                               << ": " << bytes.size() << " bytes, pictures " << m.pictures;
}

// AddressSanitizer keeps freed memory in quarantine and adds its own, so
// resident sizes say nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define GRAFELTO_SKIP_UNDER_ASAN() GTEST_SKIP() << "resident size is not measured under ASan"
#else
#define GRAFELTO_SKIP_UNDER_ASAN() (void)0
#endif

TEST(PeakMemory, EveryFileOfTheFuzzCorporaStaysWithinItsBound) {
    GRAFELTO_SKIP_UNDER_ASAN();
    const QDir corpora(testDataPath(QStringLiteral("../fuzz/corpus")));
    const QStringList kinds = corpora.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString& kind : kinds) {
        const QDir dir(corpora.filePath(kind));
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            expectBounded(kind, name, bytes);
            if (kind == QStringLiteral("project_set")) {
                // The seeds are sets that open.
                EXPECT_GE(measure(kind, bytes).pictures, 0) << name.toStdString();
            }
        }
    }
}

// A grid file of many records all for one cell: each record replaces the
// last, so the cell costs what one cell costs.
QByteArray repeatedCellFile(qint64 size) {
    StringGrid grid(3, 3);
    QByteArray header = GridCellFile::encode(grid);
    // Bare cell records for (0, 0), the last one holding "x".
    const QByteArray bare = QByteArrayLiteral("TPF0\x0BTGridCellIO\x00"
                                              "\x03"
                                              "Col\x02\x00\x03Row\x02\x00"
                                              "\x07HasProp\x08\x00\x00");
    const QByteArray last = QByteArrayLiteral("TPF0\x0BTGridCellIO\x00"
                                              "\x03"
                                              "Col\x02\x00\x03Row\x02\x00"
                                              "\x04"
                                              "Cell\x06\x01x"
                                              "\x07HasProp\x08\x00\x00");
    QByteArray out = header;
    out.reserve(size);
    while (out.size() + bare.size() + last.size() <= size) {
        out += bare;
    }
    return out + last;
}

TEST(PeakMemory, HostileFilesCostNoMoreThanTheirBound) {
    GRAFELTO_SKIP_UNDER_ASAN();
    const QByteArray repeated = repeatedCellFile(GridCellFile::kMaxFileSize);
    StringGrid grid(3, 3);
    GridCellFile::decodeInto(grid, repeated, QStringLiteral("repeated.dat"));
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("x"));
    expectBounded(QStringLiteral("grid_cell_file"), QStringLiteral("repeated cell"), repeated);

    // A short RLE8 file that claims 65535 x 6103 pixels.
    QFile claim(testDataPath(QStringLiteral("../fuzz/corpus/bmp/rle8-short-claim.bmp")));
    ASSERT_TRUE(claim.open(QIODevice::ReadOnly));
    const QByteArray bytes = claim.readAll();
    EXPECT_THROW(Bitmap::decodeBmp(bytes, QStringLiteral("claim.bmp")), GrafeltoError);
    const Measured m = measure(QStringLiteral("bmp"), bytes);
    EXPECT_EQ(m.pictures, -1);
    EXPECT_LE(m.growth, 4 * bytes.size() + kSlack);
}

}  // namespace
