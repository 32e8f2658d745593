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
#include "platform/point_limits.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "workspace/page_picture.h"
#include "project/project_file.h"
#include "project/curve_file.h"
#include "project/project_set.h"
#include "support/external_tool.h"
#include "support/test_env.h"

namespace {

constexpr qint64 kSlack = qint64(64) << 20;
// What readAs gives for a kind it has no reader for: the child cannot fail
// the test itself, so the parent does.
constexpr qint64 kNoReader = -2;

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
        if (kind == QStringLiteral("png")) {
            return pictureBytes(Bitmap::decodePng(bytes, QStringLiteral("in.png")));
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
        if (kind == QStringLiteral("page")) {
            // A PDF or an SVG (the first byte says which), drawn at the
            // least resolution with its paths recorded, as the fuzz target
            // does; larger pages are inspected only.
            if (bytes.isEmpty()) {
                return -1;
            }
            const PictureKind page = bytes[0] % 2 == 0 ? PictureKind::Pdf : PictureKind::Svg;
            QTemporaryDir dir;
            const QString path = dir.filePath(page == PictureKind::Pdf ? QStringLiteral("page.pdf")
                                                                       : QStringLiteral("page.svg"));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) {
                std::abort();
            }
            f.write(bytes.mid(1));
            f.close();
            const PagePicture::Info info = PagePicture::inspect(path, page);
            const QSize size = PagePicture::pixelSize(info.pageSize, PagePicture::kMinResolution);
            if (size.isEmpty() || qint64(size.width()) * size.height() > 1'000'000) {
                return 0;
            }
            const Bitmap picture = PagePicture::render(path, page, 1, PagePicture::kMinResolution);
            const VectorContent paths =
                PagePicture::recordVectors(path, page, 1, PagePicture::kMinResolution);
            // The drawn page as 32 bits before it is held, and as held.
            return qint64(size.width()) * size.height() * 4 + pictureBytes(picture) +
                   qint64(paths.memoryBytes());
        }
        if (kind == QStringLiteral("curve_file")) {
            CurveFile::parse(bytes, QStringLiteral("corpus_curves.txt"), PointLimits::kMaxPoints);
            return 0;
        }
        if (kind == QStringLiteral("save_journal")) {
            // A leftover journal (the first piece of the fuzz input) met by
            // an open of a project that is not there.
            QTemporaryDir dir;
            const QString project = dir.filePath(QStringLiteral("run.ppr"));
            QFile f(dir.filePath(saveRecordPrefix(project) + QStringLiteral(".journal")));
            if (!f.open(QIODevice::WriteOnly)) {
                std::abort();
            }
            const qsizetype end = bytes.indexOf(QByteArrayLiteral("\n--grafelto-next-file--\n"));
            f.write(end < 0 ? bytes : bytes.left(end));
            f.close();
            openProjectSet(project);
            return -1;
        }
    } catch (const GrafeltoError&) {
        return -1;
    }
    return kNoReader;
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
    EXPECT_NE(m.pictures, kNoReader) << "no reader for " << kind.toStdString();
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

// A PNG decodes into its picture with little beside it, interlaced and
// 16-bit ones with alpha included: one picture and a row, not a second
// picture with alpha that is then composed over white.
TEST(PeakMemory, APngNeedsLittleMoreThanItsPicture) {
    GRAFELTO_SKIP_UNDER_ASAN();
    QTemporaryDir dir;
    const struct {
        const char* what;
        int colourType;
        int depth;
        int interlace;
    } cases[] = {
        {"interlaced RGBA", 6, 8, 1},
        {"interlaced 16-bit RGBA", 6, 16, 1},
        {"16-bit RGBA", 6, 16, 0},
        {"interlaced 16-bit RGB", 2, 16, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("big.png"));
        ASSERT_TRUE(runTool(QStringLiteral("python3"),
                            {testDataPath(QStringLiteral("write_png.py")), path,
                             QStringLiteral("6000"), QStringLiteral("4000"),
                             QString::number(c.colourType), QString::number(c.depth),
                             QString::number(c.interlace)},
                            "python3")
                        .ok);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Measured m = measure(QStringLiteral("png"), bytes);
        ASSERT_EQ(m.pictures, qint64(6000) * 4000 * 3);
        EXPECT_LE(double(m.growth), 1.3 * double(m.pictures)) << m.growth;
    }
    // The colour comes out as composed over white.
    Bitmap b;
    b.LoadFromPng(dir.filePath(QStringLiteral("big.png")));
    EXPECT_EQ(b.image().pixel(5999, 3999), qRgb(250, 180, 90));
}

}  // namespace
