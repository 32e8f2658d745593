/*
 * Saves and opens project sets in real folders, a set being the project file and up to five
 * companion files beside it. Work builds the grids, pictures and points, its snapshot goes to
 * saveProjectSet, and openProjectSet reads the result back for comparison. Refusals come back as
 * messages, while damaged files and failed writes are thrown as GrafeltoError. The fault tests
 * install a StepLayer through ScopedFileSystem, first to count the steps of a save and then to
 * fail or kill it at each one. The journal tests plant leftover save records and check that the
 * other files keep their bytes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calibration/calibration_table.h"
#include "platform/bitmap.h"
#include "platform/content_hash.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "project/project_set.h"
#include "support/test_env.h"
#include "table/data_table.h"
#include "workspace/working_state.h"

namespace {

// A file that cannot be opened gives a marker instead of no bytes, so that it compares unequal to
// an empty file. Folders give the marker too, which filesIn relies on.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content of an existing file. A failed assertion leaves just this function:
// the test is marked as failed but its caller runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The sizes are compared first, so the two regions copied afterwards cover the same rectangle.
bool samePixels(const Bitmap& a, const Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           a.copyRegion(TRect{0, 0, a.Width(), a.Height()}) ==
               b.copyRegion(TRect{0, 0, b.Width(), b.Height()});
}

// A piece of work as the main window holds it after two captured points and
// three calibration clicks.
struct Work {
    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    StringGrid data;
    StringGrid cal;
    std::int32_t pointCount = 2;
    std::int32_t calclickNo = 3;
    // Must hold as many points as pointCount says, and a test that changes one changes the other.
    // Both points lie inside the 300 x 200 picture made below.
    std::vector<TPoint> points{{120, 88}, {245, 97}};

    // Gives each picture and table content of its own, so that a mix-up between two companions
    // would show in the comparisons.
    Work() {
        picture.SetSize(300, 200);
        picture.canvas().FillRect(TRect{100, 80, 140, 100}, makeColor(10, 200, 30));
        pointStrip.SetSize(kPointStripWidth, kStripHeight);
        // Two markers of 25 pixels each, for the two points: the painted part ends at 50, the
        // marker strip offset of the snapshot.
        pointStrip.canvas().FillRect(TRect{0, 0, 50, 25}, makeColor(1, 2, 3));
        calStrip.SetSize(kCalibrationStripWidth, kStripHeight);
        calStrip.canvas().FillRect(TRect{25, 0, 50, 25}, makeColor(200, 0, 0));
        DataTable::configure(data);
        DataTable::initialise(data);
        // Cells are addressed as column, then row, and the captured values start at row 1.
        data.SetCells(1, 1, QStringLiteral("1.5"));
        data.SetCells(2, 1, QStringLiteral("2"));
        data.SetCells(1, 2, QStringLiteral("3"));
        data.SetCells(2, 2, QStringLiteral("4.25"));
        CalibrationTable::configure(cal);
        CalibrationTable::initialise(cal);
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                // The value tells its place: column 4 of row 3 holds 34, which the tests look for
                // after reading the table back.
                cal.SetCells(c, r, QString::number(r * 10 + c));
            }
        }
    }

    // The strip offset is worked out from the point count and not stored, so tests that change
    // pointCount still get a matching pair: 2 points give 50, 1 gives 25, none gives 0. Opening
    // refuses a file in which the two disagree.
    ProjectSnapshot snapshot() const {
        return ProjectSnapshot{.picture = picture,
                               .pointStrip = pointStrip,
                               .calibrationStrip = calStrip,
                               .dataGrid = data,
                               .calibrationGrid = cal,
                               .pointCount = pointCount,
                               .markerStripOffset = 25 * pointCount,
                               .calclickNo = calclickNo,
                               .points = points,
                               .curves = {}};
    }

    // Deals with refusals that come back as a message. A GrafeltoError from a failed write passes
    // through to the caller, and the tests of failing saves depend on that.
    void save(const QString& path) const {
        const auto message = saveProjectSet(path, snapshot());
        ASSERT_FALSE(message) << message->text.toStdString();
    }
};

const char* const kCompanions[] = {"run_image.bmp", "run_data.dat", "run_cal.dat", "run_copy.bmp",
                                   "run_cal.bmp"};

// For sets that must open. On a refusal it records a failure and returns an empty project, so the
// caller goes on and its own checks may fail as well. Exceptions are not caught here.
OpenedProject openOk(const QString& path) {
    ProjectOpenResult r = openProjectSet(path);
    if (!r.project) {
        ADD_FAILURE() << "not opened: " << (r.message ? r.message->text.toStdString() : "?");
        return OpenedProject{};
    }
    return std::move(*r.project);
}

// For sets that must be refused with a message. If there is no message, an empty one is returned,
// which then fails the caller's comparison and avoids reading an empty optional.
ProjectMessage openRefused(const QString& path) {
    ProjectOpenResult r = openProjectSet(path);
    EXPECT_FALSE(r.project);
    return r.message.value_or(ProjectMessage{});
}

TEST(ProjectSet, SavesAndOpensASet) {
    ScopedWorkingFolder folder;
    Work work;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    work.save(path);

    // Hidden files are listed too, so a temporary file or a save record left by a finished save
    // would break the comparison.
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names.join(u' '), QStringLiteral("run.ppr run_cal.bmp run_cal.dat run_copy.bmp "
                                               "run_data.dat run_image.bmp"));
    EXPECT_EQ(readAll(path),
              QByteArray("run_image.bmp\trun_data.dat\trun_cal.dat\t2\r\n"
                         "run_copy.bmp\t50\r\nrun_cal.bmp\t3\r\n120 245 \r\n88 97 "));
    EXPECT_EQ(readAll(folder.file(QStringLiteral("run_data.dat"))),
              GridCellFile::encode(work.data));
    EXPECT_EQ(readAll(folder.file(QStringLiteral("run_image.bmp"))), work.picture.encodeBmp());

    const OpenedProject p = openOk(path);
    EXPECT_EQ(p.file.pointCount, 2);
    EXPECT_EQ(p.file.markerStripOffset, 50);
    EXPECT_EQ(p.file.calclickNo, 3);
    EXPECT_EQ(p.file.points, work.points);
    EXPECT_TRUE(samePixels(p.picture, work.picture));
    ASSERT_TRUE(p.pointStrip && p.calibrationStrip);
    EXPECT_TRUE(samePixels(*p.pointStrip, work.pointStrip));
    EXPECT_TRUE(samePixels(*p.calibrationStrip, work.calStrip));

    // Starts at one cell to show that apply takes the size of the table from the file when the
    // file holds the full grid.
    StringGrid data(1, 1);
    GridCellFile::apply(p.dataGrid, data, QStringLiteral("run_data.dat"));
    EXPECT_EQ(GridCellFile::encode(data).mid(0, 200), GridCellFile::encode(work.data).mid(0, 200));
    EXPECT_EQ(data.Cells(2, 2), QStringLiteral("4.25"));
    StringGrid cal(1, 1);
    GridCellFile::apply(p.calibrationGrid, cal, QStringLiteral("run_cal.dat"));
    EXPECT_EQ(cal.Cells(4, 3), QStringLiteral("34"));

    WorkingState state;
    // The state is set up before the project's numbers are stored in it, since the values checked
    // below must be those that storeNumbers put there.
    state.FormCreate();
    p.storeNumbers(state);
    EXPECT_EQ(p.file.pointCount, 2);
    EXPECT_EQ(p.file.markerStripOffset, 50);
    EXPECT_EQ(state.calclickNo, 3);
    EXPECT_EQ(p.file.points[1], (TPoint{245, 97}));
    // The state receives the bare name from the project file, without the folder.
    EXPECT_EQ(state.imageFileName, QStringLiteral("run_image.bmp"));
}

// The strips are left empty on purpose: with both counts at 0 a save must neither need them nor
// write their files. The project file still names them, and opening must then not look for them.
TEST(ProjectSet, NeedsNoStripsWithoutPointsOrCalibrationClicks) {
    ScopedWorkingFolder folder;
    Work work;
    work.pointCount = 0;
    work.calclickNo = 0;
    work.points.clear();
    work.pointStrip = Bitmap();
    work.calStrip = Bitmap();
    const QString path = folder.file(QStringLiteral("run.ppr"));
    work.save(path);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("run_copy.bmp"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("run_cal.bmp"))));
    // The calibration line with its 0 is followed by the empty line for the X values, hence the
    // two line ends in a row.
    EXPECT_TRUE(readAll(path).endsWith("run_cal.bmp\t0\r\n\r\n"));
    const OpenedProject p = openOk(path);
    EXPECT_FALSE(p.pointStrip);
    EXPECT_FALSE(p.calibrationStrip);
}

// Companions are found through the names inside the project file, in the folder where that file
// now lies. Renaming run.ppr to renamed.ppr therefore does not change which picture is read.
TEST(ProjectSet, OpensACopiedAndRenamedSet) {
    ScopedWorkingFolder folder;
    Work work;
    work.save(folder.file(QStringLiteral("run.ppr")));
    QDir(folder.path()).mkdir(QStringLiteral("elsewhere"));
    for (const char* name : kCompanions) {
        ASSERT_TRUE(
            QFile::copy(folder.file(QString::fromUtf8(name)),
                        folder.file(QStringLiteral("elsewhere/") + QString::fromUtf8(name))));
    }
    const QString renamed = folder.file(QStringLiteral("elsewhere/renamed.ppr"));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("run.ppr")), renamed));
    // With the originals gone, the set can open only from the copies, so a path remembered from
    // the save would show up as a missing companion.
    for (const char* name : kCompanions) {
        QFile::remove(folder.file(QString::fromUtf8(name)));
    }
    const OpenedProject p = openOk(renamed);
    EXPECT_EQ(p.file.names.image, QStringLiteral("run_image.bmp"));
    EXPECT_TRUE(samePixels(p.picture, work.picture));
}

// Saving accepts each of these names, but opening wants a name that ends in ".ppr" in lower case.
// The companions follow the base name rule: "x.ppr.bak" loses the ".ppr" in its middle and gives
// "x.bak_image.bmp".
TEST(ProjectSet, NamesCompanionsFromTheChosenName) {
    ScopedWorkingFolder folder;
    Work work;
    struct Case {
        const char* file;
        const char* image;
        // Tells whether the saved file can be opened under its name. If not, the exact refusal is
        // compared.
        bool opens;
    } cases[] = {
        {"x.ppr.ppr", "x.ppr_image.bmp", true},
        {"notes.txt", "notes.txt_image.bmp", false},
        {"RUN.PPR", "RUN.PPR_image.bmp", false},
        {"x.ppr.bak", "x.bak_image.bmp", false},
        {"scan 10:15.ppr", "scan 10:15_image.bmp", true},
    };
    for (const Case& c : cases) {
        const QString path = folder.file(QString::fromUtf8(c.file));
        work.save(path);
        EXPECT_TRUE(QFile::exists(folder.file(QString::fromUtf8(c.image)))) << c.file;
        if (c.opens) {
            EXPECT_EQ(openOk(path).file.names.image, QString::fromUtf8(c.image));
        } else {
            EXPECT_EQ(openRefused(path),
                      (ProjectMessage{QStringLiteral("This file is not a project file."),
                                      QStringLiteral("Invalid File Type"), MsgIcon::Stop}))
                << c.file;
        }
    }

    // Companion names close to the longest a folder allows still save: the
    // temporary names do not grow with them.
    const QString base(245 - 10, u'n');
    const QString longPath = folder.file(base + QStringLiteral(".ppr"));
    work.save(longPath);
    EXPECT_EQ(openOk(longPath).file.names.image, base + QStringLiteral("_image.bmp"));
}

TEST(ProjectSet, ReportsMissingCompanionsInOrder) {
    ScopedWorkingFolder folder;
    Work work;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    work.save(path);
    // The message says why the project file cannot be read.
    EXPECT_EQ(openRefused(folder.file(QStringLiteral("none.ppr"))),
              (ProjectMessage{
                  QStringLiteral("Project file could not be opened. No such file or directory."),
                  QStringLiteral("Sorry"), MsgIcon::Stop}));
    // The folder is named like a project so that the check of the name lets it through and the
    // check for a regular file is reached.
    QDir(folder.path()).mkdir(QStringLiteral("folder.ppr"));
    EXPECT_EQ(openRefused(folder.file(QStringLiteral("folder.ppr"))).text,
              QStringLiteral("Project file could not be opened. It is not a regular file."));

    // Each companion put back in turn uncovers the message of the next.
    const char* order[][2] = {
        {"run_copy.bmp", "The 'copyImage' file could not be opened. Cannot load this project."},
        {"run_cal.bmp",
         "The 'calibrationImage' file could not be opened. Cannot load this project."},
        {"run_data.dat", "The project's data file could not be opened. Cannot load this project."},
        {"run_image.bmp",
         "The project's image file could not be opened. Cannot load this project."},
        {"run_cal.dat",
         "The project's calibration file could not be opened. Cannot load this project."},
    };
    // All five are moved away before the first attempt. Each refusal can then name just the first
    // one missed, which reveals the order of the checks.
    for (const auto& step : order) {
        const QString name = QString::fromUtf8(step[0]);
        ASSERT_TRUE(QFile::rename(folder.file(name), folder.file(name + QStringLiteral(".away"))));
    }
    // The rows stand in the order in which opening checks the companions. The refusal is tested
    // before the file is put back, so after each round the next row is the first one missing, and
    // after the last round the set opens.
    for (const auto& step : order) {
        EXPECT_EQ(openRefused(path), (ProjectMessage{QString::fromUtf8(step[1]),
                                                     QStringLiteral("Sorry"), MsgIcon::Stop}));
        const QString name = QString::fromUtf8(step[0]);
        ASSERT_TRUE(QFile::rename(folder.file(name + QStringLiteral(".away")), folder.file(name)));
    }
    openOk(path);
}

// Names that lead out of the folder, and things that are not regular files,
// count as missing companions: nothing outside the project's folder is read
// and nothing blocks.
TEST(ProjectSet, ReadsOnlyRegularFilesInTheProjectFolder) {
    ScopedWorkingFolder folder;
    Work work;
    QDir(folder.path()).mkdir(QStringLiteral("p"));
    const QString path = folder.file(QStringLiteral("p/run.ppr"));
    work.save(path);
    // A real data file outside the project's folder that a hostile name
    // might reach.
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("p/run_data.dat")),
                            folder.file(QStringLiteral("outside_data.dat"))));
    // The same message is expected for each case below, as if the file were absent. The text does
    // not tell that something was found but not accepted.
    const QString dataMessage =
        QStringLiteral("The project's data file could not be opened. Cannot load this project.");
    const QString good = QString::fromLatin1(readAll(path));
    const QString names[] = {
        QStringLiteral("../outside_data.dat"),
        folder.file(QStringLiteral("outside_data.dat")),
        QStringLiteral("sub\\run_data.dat"),
        QStringLiteral("."),
        QStringLiteral(".."),
    };
    // Each round starts again from the good text, so a single companion name is changed at a time.
    // The list covers a relative way out, an absolute path, a backslash and the two names for
    // folders.
    for (const QString& name : names) {
        QString text = good;
        text.replace(QStringLiteral("run_data.dat"), name);
        writeAll(path, text.toUtf8());
        EXPECT_EQ(openRefused(path).text, dataMessage) << name.toStdString();
    }
    // From here on the project file is good again, and what changes is the kind of thing that
    // stands at the data file's name.
    writeAll(path, good.toLatin1());

    const QString data = folder.file(QStringLiteral("p/run_data.dat"));
    ASSERT_TRUE(QFile::remove(data));
    // The link leads to a complete data file, so following it would let the project open. The
    // refusal must come from its being a link.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("outside_data.dat")), data));
    EXPECT_EQ(openRefused(path).text, dataMessage) << "symbolic link";
    ASSERT_TRUE(QFile::remove(data));
    // A pipe without a writer makes an ordinary open for reading wait. If opening did not check
    // the kind of file first, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);
    EXPECT_EQ(openRefused(path).text, dataMessage) << "pipe";
    ASSERT_EQ(::unlink(QFile::encodeName(data).constData()), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("p/run_data.dat")));
    EXPECT_EQ(openRefused(path).text, dataMessage) << "folder";
}

// Saving does not check the shape of the tables, so each case can be saved normally and must be
// refused when it is opened.
TEST(ProjectSet, RefusesCompanionsOfTheWrongShape) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    struct Case {
        const char* what;
        std::function<void(Work&)> change;
        const char* message;
    } cases[] = {
        {"data table shape", [](Work& w) { w.data.SetRowCount(50); },
         "The project's data file \"run_data.dat\" does not hold a table of 3 columns and 101 "
         "rows."},
        {"calibration table shape", [](Work& w) { w.cal.SetColCount(4); },
         "does not hold a table of 5 columns and 4 rows"},
    };
    for (const Case& c : cases) {
        // A new piece of work for each case keeps the changes apart, and its save replaces the set
        // of the case before.
        Work work;
        c.change(work);
        work.save(path);
        const ProjectMessage m = openRefused(path);
        EXPECT_NE(m.text.indexOf(QString::fromUtf8(c.message)), -1)
            << c.what << ": " << m.text.toStdString();
        EXPECT_EQ(m.caption, QStringLiteral("Sorry"));
    }

    // Strips and points checked against the pictures actually read.
    Work work;
    work.save(path);
    Bitmap narrow;
    // The height is right and the width is not, so the refusal depends on the width alone.
    narrow.SetSize(100, 25);
    writeAll(folder.file(QStringLiteral("run_copy.bmp")), narrow.encodeBmp());
    EXPECT_EQ(openRefused(path).text,
              QStringLiteral("The point marker strip \"run_copy.bmp\" is 100 x 25 pixels instead "
                             "of 2500 x 25."));
    // The size is known from the headers: a strip of the wrong size is
    // refused for its size before its pixels are decoded, even when they
    // are missing.
    writeAll(folder.file(QStringLiteral("run_copy.bmp")), narrow.encodeBmp().left(200));
    EXPECT_EQ(openRefused(path).text,
              QStringLiteral("The point marker strip \"run_copy.bmp\" is 100 x 25 pixels instead "
                             "of 2500 x 25."));
    // Saving again puts back the good point strip. Without it the next open would stop at the
    // point strip and not get to the calibration strip.
    work.save(path);
    writeAll(folder.file(QStringLiteral("run_cal.bmp")), narrow.encodeBmp());
    EXPECT_NE(openRefused(path).text.indexOf(QStringLiteral("calibration marker strip")), -1);
    work.save(path);
    Bitmap small;
    // Point 1 at (120, 88) still fits into 200 x 200, but point 2 has an X of 245. The message
    // counts points from 1.
    small.SetSize(200, 200);
    writeAll(folder.file(QStringLiteral("run_image.bmp")), small.encodeBmp());
    EXPECT_EQ(openRefused(path).text,
              QStringLiteral("Point 2 of the project (245, 97) lies outside its picture."));

    // A malformed project file is refused with what is wrong with it.
    work.save(path);
    // Two complete lines and no third: the project file is at fault before any companion matters.
    writeAll(path, "run_image.bmp\trun_data.dat\trun_cal.dat\t2\r\nrun_copy.bmp\t50\r\n");
    EXPECT_EQ(openRefused(path),
              (ProjectMessage{QStringLiteral("The project file is incomplete: line 3 lacks some "
                                             "of its fields."),
                              QStringLiteral("Sorry"), MsgIcon::Stop}));
}

// A grid file's size list with values appended after the last one: column
// (row) k still takes the k-th value, the rest belong to no column.
QByteArray withExtraSizes(QByteArray file, const QByteArray& entry) {
    // A name is stored with its length in front, so "ColWidths" is searched for with a byte of 9
    // before it. This also keeps the search from matching the end of a longer name.
    const QByteArray key = char(entry.size()) + entry;
    const qsizetype at = file.indexOf(key);
    EXPECT_GE(at, 0) << entry.toStdString();
    // The byte after the name tells how the length of the text is stored: 0x06 is followed by one
    // byte, 0x0C by four bytes with the lowest first.
    const qsizetype type = at + key.size();
    const QByteArray extra(",99,98");
    if (file[type] == 0x06) {
        // Read as unsigned, because a length above 127 would otherwise come out negative where
        // char is signed.
        const int length = std::uint8_t(file[type + 1]);
        // The six added characters must still fit a one-byte length. A longer list would need the
        // other form, which this helper does not convert to.
        EXPECT_LE(length + extra.size(), 255);
        file[type + 1] = char(length + extra.size());
        // The text starts two bytes after the type byte, so this position is just behind its last
        // character.
        file.insert(type + 2 + length, extra);
    } else {
        EXPECT_EQ(file[type], 0x0C);
        const qsizetype length = qFromLittleEndian<qint32>(file.constData() + type + 1);
        qToLittleEndian<qint32>(qint32(length + extra.size()), file.data() + type + 1);
        // One type byte and four length bytes come before the text here, hence 5 where the short
        // form has 2.
        file.insert(type + 5 + length, extra);
    }
    return file;
}

// A grid file that does not hold the whole grid, as the "FullGrid" False
// files of other writers are.
QByteArray asPartial(const StringGrid& grid) {
    QByteArray file = GridCellFile::encode(grid);
    // The name is split off from its length byte because F is a hexadecimal digit: written in one
    // piece, the escape would take in the first letter of "FullGrid".
    const QByteArray full = QByteArray("\x08"
                                       "FullGrid") +
                            char(0x09);
    const qsizetype at = file.indexOf(full);
    EXPECT_GE(at, 0);
    // The last byte of the match is the value that follows the name. It is the only one changed.
    file[at + full.size() - 1] = char(0x08);
    return file;
}

TEST(ProjectSet, OpensGridFilesThatTheFormatAllows) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    const QString dataFile = folder.file(QStringLiteral("run_data.dat"));
    const QString calFile = folder.file(QStringLiteral("run_cal.dat"));
    Work work;

    // Size lists longer than the counts.
    work.data.SetColWidths(2, 77);
    work.save(path);
    // The inner call lengthens one list and the outer call the other. Each searches afresh, so the
    // shift caused by the first insertion does not matter.
    writeAll(dataFile,
             withExtraSizes(withExtraSizes(readAll(dataFile), "ColWidths"), "RowHeights"));
    writeAll(calFile, withExtraSizes(withExtraSizes(readAll(calFile), "ColWidths"), "RowHeights"));
    {
        const OpenedProject project = openOk(path);
        StringGrid data;
        DataTable::configure(data);
        GridCellFile::apply(project.dataGrid, data, dataFile);
        EXPECT_EQ(data.ColCount(), DataTable::kColCount);
        EXPECT_EQ(data.RowCount(), DataTable::kRowCount);
        EXPECT_EQ(data.ColWidths(2), 77);
        // Row 100 is the last one and stands just before the added values. A list read from the
        // wrong end or shifted would change its height.
        EXPECT_EQ(data.RowHeights(100), work.data.RowHeights(100));
        EXPECT_EQ(data.Cells(2, 2), QStringLiteral("4.25"));
        StringGrid cal;
        CalibrationTable::configure(cal);
        GridCellFile::apply(project.calibrationGrid, cal, calFile);
        EXPECT_EQ(cal.Cells(4, 3), QStringLiteral("34"));
    }

    // Partial grids: the table keeps its shape and what it holds; the cells
    // are placed relative to the first one the file stores.
    StringGrid part(3, 3);
    // The first stored cell is (1, 1), and it lands at (0, 0). The cell (2, 2) moves by the same
    // distance to (1, 1), which is what the checks below look for.
    part.SetCells(1, 1, QStringLiteral("9.5"));
    part.SetCells(2, 2, QStringLiteral("-3"));
    writeAll(dataFile, asPartial(part));
    writeAll(calFile, asPartial(part));
    {
        const OpenedProject project = openOk(path);
        EXPECT_FALSE(project.dataGrid.fullGrid);
        StringGrid cal;
        CalibrationTable::configure(cal);
        // Fills in the headings first, because a partial file must leave the cells it does not
        // reach as they were. The heading "Data Y" in column 4 is checked for that at the end.
        CalibrationTable::initialise(cal);
        GridCellFile::apply(project.calibrationGrid, cal, calFile);
        EXPECT_EQ(cal.ColCount(), CalibrationTable::kColCount);
        EXPECT_EQ(cal.RowCount(), CalibrationTable::kRowCount);
        EXPECT_EQ(cal.Cells(0, 0), QStringLiteral("9.5"));
        EXPECT_EQ(cal.Cells(1, 1), QStringLiteral("-3"));
        EXPECT_EQ(cal.Cells(4, 0), QStringLiteral("Data Y"));
    }

    // Only a cell past the table's edge is refused, as a malformed grid file.
    StringGrid tall(1, 120);
    // A value in the first cell keeps the distance at zero, so row 101 stays row 101. The table
    // has 101 rows, 0 to 100, which puts the second value one row too low.
    tall.SetCells(0, 0, QStringLiteral("a"));
    tall.SetCells(0, 101, QStringLiteral("b"));
    writeAll(dataFile, asPartial(tall));
    // A malformed grid file is reported by an exception that names the full path, unlike a table
    // of the wrong shape, which comes back as a message.
    try {
        openProjectSet(path);
        ADD_FAILURE() << "opened a data file with a cell past the table";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The file \"%1\" is not a valid grid file: the cell (0, 101) "
                                 "lies outside the grid.")
                      .arg(dataFile));
    }
}

// Damage inside a companion is thrown as a GrafeltoError and does not come back as a refusal. The
// test asks only that the text names the file concerned.
TEST(ProjectSet, DamagedCompanionsRaiseTheReadError) {
    ScopedWorkingFolder folder;
    Work work;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    for (const char* name : {"run_data.dat", "run_image.bmp", "run_copy.bmp"}) {
        // Each round writes a complete set first, so the companion cut to 30 bytes is the only
        // damaged one.
        work.save(path);
        const QString file = folder.file(QString::fromUtf8(name));
        writeAll(file, readAll(file).left(30));
        try {
            openProjectSet(path);
            ADD_FAILURE() << "opened with a damaged " << name;
        } catch (const GrafeltoError& e) {
            EXPECT_NE(e.message().indexOf(QString::fromUtf8(name)), -1)
                << e.message().toStdString();
        }
    }
}

// Each attempt must fail before anything is written. The single check at the end covers them
// together: no file, hidden or not, may be in the folder.
TEST(ProjectSet, RefusesToSaveWhatCannotBeOpenedAgain) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    {
        Work work;
        work.picture = Bitmap();
        EXPECT_EQ(saveProjectSet(path, work.snapshot()),
                  (ProjectMessage{QStringLiteral("There is currently no image open."),
                                  QStringLiteral("Error"), MsgIcon::Stop}));
    }
    {
        Work work;
        // A tab separates the fields of the project file, so a companion name that holds one would
        // be read back as two fields.
        const auto m = saveProjectSet(folder.file(QStringLiteral("a\tb.ppr")), work.snapshot());
        ASSERT_TRUE(m);
        EXPECT_NE(m->text.indexOf(QStringLiteral("tab")), -1);
        EXPECT_EQ(m->caption, QStringLiteral("Error"));
        // Opening does not accept a companion name with a backslash, so saving has to refuse such
        // a name as well. Here it is enough that there is a message with some text.
        EXPECT_FALSE(saveProjectSet(folder.file(QStringLiteral("c\\d.ppr")), work.snapshot())
                         .value_or(ProjectMessage{})
                         .text.isEmpty());
    }
    {
        Work work;
        work.pointStrip = Bitmap();  // two points but no strip behind them
        // A point count without a strip is a contradiction in the snapshot and is thrown, whereas
        // the cases above are answered with a message.
        EXPECT_THROW(saveProjectSet(path, work.snapshot()), GrafeltoError);
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ProjectSet, AFailedSaveLeavesTheEarlierSetUntouched) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    Work first;
    first.save(path);
    // The calibration table is left out because the test replaces it with a folder.
    const QStringList kept = {QStringLiteral("run.ppr"), QStringLiteral("run_image.bmp"),
                              QStringLiteral("run_copy.bmp"), QStringLiteral("run_cal.bmp"),
                              QStringLiteral("run_data.dat")};
    std::vector<QByteArray> before;
    for (const QString& name : kept) {
        before.push_back(readAll(folder.file(name)));
    }

    // Something that is not a file stands where the calibration table goes.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("run_cal.dat"))));
    // The inner folder keeps the obstacle from being empty, so it cannot be cleared away by
    // removing a single empty folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("run_cal.dat/inside")));
    // Differs from the first work in the picture and the project file, so a partial replacement
    // would show in the bytes compared below.
    Work second;
    second.pointCount = 1;
    second.points = {TPoint{5, 6}};
    second.picture.canvas().FillRect(TRect{0, 0, 300, 200}, clBlue);
    try {
        second.save(path);
        ADD_FAILURE() << "saved over a folder";
    } catch (const GrafeltoError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot Create file ") +
                                           folder.file(QStringLiteral("run_cal.dat"))))
            << e.message().toStdString();
    }
    // Whatever the order in which a save replaces its files, the ones before the obstacle must be
    // untouched or put back.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(readAll(folder.file(kept[qsizetype(i)])), before[i])
            << kept[qsizetype(i)].toStdString();
    }
    // Only files are listed, so the folder run_cal.dat does not appear, while a temporary file
    // would.
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("run.ppr run_cal.bmp run_copy.bmp run_data.dat run_image.bmp"))
        << "temporary files left behind";

    // A project file that cannot be created is reported, and nothing of the
    // set is replaced either.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("run_cal.dat/inside")));
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("run_cal.dat")));
    // This time the obstacle stands at the name of the project file itself, and the companions of
    // "taken" have free names.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken.ppr/inside")));
    try {
        second.save(folder.file(QStringLiteral("taken.ppr")));
        ADD_FAILURE() << "saved over a folder";
    } catch (const GrafeltoError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot Create file ") +
                                           folder.file(QStringLiteral("taken.ppr"))))
            << e.message().toStdString();
    }
    // The picture could have been written, so its absence shows that a failed project file also
    // takes back companions that did not exist before.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("taken_image.bmp"))));

    // Into a folder that does not exist: the first file already fails.
    EXPECT_THROW(second.save(folder.file(QStringLiteral("missing/run.ppr"))), GrafeltoError);
}

// The file-system steps of a save, counted; one of them can be made to fail
// with a chosen error or to kill the process.
class StepLayer final : public FileSystem {
public:
    // Counts from 1. As count is at least 1 when it is compared, the default of 0 means that no
    // step fails, and the same holds for killAt.
    int failAt = 0;
    int error = 0;
    int killAt = 0;
    int count = 0;
    // One entry for each step, in order, so entry n - 1 describes the step that failAt = n would
    // hit.
    std::vector<std::string> names;

protected:
    // Called ahead of a step. A value other than 0 is the error number with which that step is to
    // fail, and 0 lets it go ahead.
    int before(Step step, const QByteArray& path) override {
        ++count;
        // Indexed by the value of Step, so the texts must stand in the order of that enumeration
        // and be changed along with it.
        static const char* const kNames[] = {"create", "chmod",  "write",  "fsync",
                                             "close",  "rename", "remove", "fsync folder"};
        // Just the file name is kept, so the lists do not depend on the folder in which a test
        // runs.
        names.push_back(std::string(kNames[int(step)]) + " " +
                        QFileInfo(QString::fromLocal8Bit(path)).fileName().toStdString());
        // The process ends before the step is carried out. SIGKILL cannot be caught, so no handler
        // or destructor tidies up, much as in a sudden stop of the program.
        if (count == killAt) {
            ::raise(SIGKILL);
        }
        return count == failAt ? error : 0;
    }
};

using FileMap = std::map<QString, QByteArray>;

// Every entry of the folder, hidden ones included, with its bytes.
FileMap filesIn(const QString& folder) {
    FileMap files;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // For a folder this stores the marker for a missing file, so a folder still counts as an
        // entry and a comparison notices when one appears or goes.
        files[name] = readAll(folder + u'/' + name);
    }
    return files;
}

// Two pieces of work that differ in every file of the set.
struct TwoSets {
    Work first;
    Work second;
    FileMap oldSet;
    FileMap newSet;

    // Each change below reaches a different file: the count, points and clicks the project file,
    // then the picture, both strips and both tables. If one file were equal in both sets, whichSet
    // could not tell which save it came from.
    TwoSets() {
        second.pointCount = 1;
        second.points = {TPoint{5, 6}};
        second.calclickNo = 2;
        second.picture.canvas().FillRect(TRect{0, 0, 300, 200}, clBlue);
        second.pointStrip.canvas().FillRect(TRect{0, 0, 25, 25}, clRed);
        second.calStrip.canvas().FillRect(TRect{0, 0, 25, 25}, clBlue);
        second.data.SetCells(1, 1, QStringLiteral("9"));
        second.cal.SetCells(1, 1, QStringLiteral("99"));
        // Both sets are saved under the same name in folders of their own, so the two maps have
        // the same keys and differ in the bytes.
        ScopedWorkingFolder a;
        first.save(a.file(QStringLiteral("run.ppr")));
        oldSet = filesIn(a.path());
        ScopedWorkingFolder b;
        second.save(b.file(QStringLiteral("run.ppr")));
        newSet = filesIn(b.path());
    }

    // "old", "new" or what else the folder holds.
    std::string whichSet(const QString& folder) const {
        const FileMap now = filesIn(folder);
        if (now == oldSet) {
            return "old";
        }
        if (now == newSet) {
            return "new";
        }
        std::string names = "mixed:";
        for (const auto& [name, bytes] : now) {
            const auto o = oldSet.find(name);
            const auto n = newSet.find(name);
            names += " " + name.toStdString() +
                     (o != oldSet.end() && o->second == bytes   ? "(old)"
                      : n != newSet.end() && n->second == bytes ? "(new)"
                                                                : "(other)");
        }
        return names;
    }
};

// Steps of a save of the second set over the first, as the layer sees them.
std::vector<std::string> saveSteps(const TwoSets& sets) {
    ScopedWorkingFolder folder;
    sets.first.save(folder.file(QStringLiteral("run.ppr")));
    StepLayer layer;
    {
        // Installed after the first save, so that only the steps of the second one are counted.
        // The block takes the layer away again before its names are returned.
        ScopedFileSystem use(layer);
        sets.second.save(folder.file(QStringLiteral("run.ppr")));
    }
    return layer.names;
}

// Whether the variable is set counts, not its value. It adds printed tables of the outcomes and
// changes none of the checks.
bool reportSteps() {
    return qEnvironmentVariableIsSet("GRAFELTO_REPORT_SAVE_STEPS");
}

TEST(ProjectSetFaults, AFailureAtAnyStepLeavesTheEarlierSetAndIsReportedOnce) {
    const TwoSets sets;
    const std::vector<std::string> steps = saveSteps(sets);
    // Protects the loops below: if the layer saw no steps, they would run no round and the test
    // would pass without having tested anything.
    ASSERT_GT(steps.size(), 30U);
    for (const int error : {ENOSPC, EPERM}) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        for (int n = 1; n <= int(steps.size()); ++n) {
            SCOPED_TRACE("step " + std::to_string(n) + " " + steps[std::size_t(n) - 1] + ": " +
                         reason.toStdString());
            // Each round has its own folder with a fresh earlier set, so a failure cannot build on
            // what the round before left behind.
            ScopedWorkingFolder folder;
            const QString path = folder.file(QStringLiteral("run.ppr"));
            sets.first.save(path);
            StepLayer layer;
            layer.failAt = n;
            layer.error = error;
            QString message;
            {
                // The layer covers the save and nothing else. The open further down works with the
                // real file system and can finish what the failed save had to leave.
                ScopedFileSystem use(layer);
                try {
                    sets.second.save(path);
                } catch (const GrafeltoError& e) {
                    message = e.message();
                }
            }
            // Also catches a save that went through although a step failed, or one that was
            // refused with a message and did not throw.
            ASSERT_FALSE(message.isEmpty()) << "the failure was not reported";
            // The system's reason and the opening words must each occur once. An error that is
            // wrapped again on its way up would repeat them.
            EXPECT_EQ(message.count(reason), 1) << message.toStdString();
            EXPECT_EQ(message.count(QStringLiteral("Cannot Create file ")), 1)
                << message.toStdString();
            EXPECT_TRUE(message.contains(folder.path())) << message.toStdString();
            // Only the tidying up after the set was replaced may fail with the
            // new set in place; it then says so.
            const bool saved = message.startsWith(QStringLiteral("The project was saved"));
            if (saved) {
                // After a failed tidying up, hidden save records may still lie in the folder. They
                // are left out here, so that the six files of the set are compared.
                FileMap set = filesIn(folder.path());
                std::erase_if(set, [](const auto& f) { return f.first.startsWith(u'.'); });
                EXPECT_EQ(set, sets.newSet);
            } else {
                // If the save was not completed, no leftovers are allowed: this compares the whole
                // folder, hidden files included.
                EXPECT_EQ(sets.whichSet(folder.path()), "old");
            }
            const ProjectOpenResult opened = openProjectSet(path);
            ASSERT_TRUE(opened.project);
            // Taken after the open, and again over the whole folder. Opening must therefore have
            // cleared away the records that a failed tidying up had left.
            const std::string afterOpen = sets.whichSet(folder.path());
            EXPECT_EQ(afterOpen, saved ? "new" : "old");
            // One of the two errors is enough for the table, as the steps are the same for both.
            if (reportSteps() && error == ENOSPC) {
                std::printf("failed at %2d %-28s -> %s; next open: %s\n", n,
                            steps[std::size_t(n) - 1].c_str(), saved ? "saved" : "refused",
                            afterOpen.c_str());
            }
        }
    }
}

TEST(ProjectSetFaults, ASaveKilledAtAnyStepOpensAsTheOldOrTheNewSet) {
    const TwoSets sets;
    const std::vector<std::string> steps = saveSteps(sets);
    bool sawOld = false;
    bool sawNew = false;
    // The additional round has a kill number that is not reached, so the save runs to its end and
    // the complete new set is tested in the same way.
    for (int n = 1; n <= int(steps.size()) + 1; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        ScopedWorkingFolder folder;
        const QString path = folder.file(QStringLiteral("run.ppr"));
        sets.first.save(path);
        // Empties the output buffers before the process is doubled, so that the child does not
        // hold text it could print a second time.
        std::fflush(nullptr);
        // The save runs in a child process, because the signal ends the whole process it is raised
        // in.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on each path, so it neither runs the destructor of the
        // folder that the parent still needs nor goes on with the remaining tests. It also calls
        // saveProjectSet directly and makes no test assertions.
        if (child == 0) {
            StepLayer layer;
            layer.killAt = n;
            ScopedFileSystem use(layer);
            try {
                saveProjectSet(path, sets.second.snapshot());
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (n <= int(steps.size())) {
            // Shows that the kill really happened at this step. A child that ended by itself, with
            // 2 after an exception or with 0, fails here.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // This open does the repair: it finds whatever the killed save left and has to bring the
        // folder to one complete set before it reads it.
        const ProjectOpenResult opened = openProjectSet(path);
        ASSERT_TRUE(opened.project) << opened.message->text.toStdString();
        const std::string found = sets.whichSet(folder.path());
        EXPECT_TRUE(found == "old" || found == "new") << found;
        // What was opened must belong to the set found on disk. Otherwise the open could have read
        // the files before it repaired them.
        const Work& expected = found == "new" ? sets.second : sets.first;
        EXPECT_EQ(opened.project->file.pointCount, expected.pointCount);
        EXPECT_TRUE(samePixels(opened.project->picture, expected.picture));
        sawOld = sawOld || found == "old";
        sawNew = sawNew || found == "new";
        if (reportSteps()) {
            std::printf("killed at %2d %-28s -> next open: %s\n", n,
                        n <= int(steps.size()) ? steps[std::size_t(n) - 1].c_str() : "(none)",
                        found.c_str());
        }
    }
    // Both outcomes must occur over the rounds. A save that kept the old set at every kill, or one
    // that already counted as done at the first, would pass the checks inside the loop.
    EXPECT_TRUE(sawOld && sawNew);
}

// A save puts new files in place of the old ones, so the modes have to be carried over on purpose.
TEST(ProjectSetFaults, ResavingKeepsTheModesOfTheReplacedFiles) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    const Work work;
    work.save(path);
    const QStringList names = {QStringLiteral("run.ppr"),      QStringLiteral("run_image.bmp"),
                               QStringLiteral("run_data.dat"), QStringLiteral("run_cal.dat"),
                               QStringLiteral("run_copy.bmp"), QStringLiteral("run_cal.bmp")};
    mode_t mode = 0600;
    // Neighbouring files get different modes, 0600 and 0640 in turn, so a mode taken from another
    // file or from the default would be noticed. The second loop must go through the names in the
    // same order.
    for (const QString& name : names) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(name)).constData(), mode), 0);
        mode = mode == 0600 ? 0640 : 0600;
    }
    work.save(path);
    mode = 0600;
    for (const QString& name : names) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file(name)).constData(), &info), 0);
        // The mask drops the file type and keeps the permission bits along with the set-user,
        // set-group and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, mode) << name.toStdString();
        mode = mode == 0600 ? 0640 : 0600;
    }
}

}  // namespace

namespace {

// One line of a save journal, as a save writes it.
QByteArray journalLine(int index, bool hadOld, const QByteArray& written, const QByteArray& target) {
    ContentHash hash;
    hash.update(written.constData(), written.size());
    return QByteArray::number(index) + '\t' + (hadOld ? '1' : '0') + '\t' +
           QByteArray::number(written.size()) + '\t' +
           QByteArray::number(hash.digest(), 16).rightJustified(16, '0') + '\t' + target + '\n';
}

// The last line marks a journal that was written to its end. The case "no end" leaves it out.
QByteArray journal(const QByteArray& state, const QByteArray& lines) {
    return "grafelto save journal 2\n" + state + '\n' + lines + "end\n";
}

// A leftover journal planted in a folder that holds a saved set of run.ppr,
// another project's set and unrelated files: what it would do if obeyed.
struct HostileJournal {
    const char* name;
    QByteArray journal;
    // Files planted beside it, by name after the prefix (".0.new"), and what
    // they hold; a value of "<dir>" makes a folder, "<link:T>" a link to T.
    std::vector<std::pair<QByteArray, QByteArray>> planted;
};

// The names whose bytes differ between two listings of a folder.
std::string changedNames(const FileMap& before, const FileMap& after) {
    std::string names;
    for (const auto& [name, bytes] : before) {
        const auto a = after.find(name);
        if (a == after.end() || a->second != bytes) {
            names += " " + name.toStdString() + (a == after.end() ? "(gone)" : "(changed)");
        }
    }
    // The first loop sees only names that were there before, so files that were added need this
    // second pass.
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) {
            names += " " + name.toStdString() + "(new)";
        }
    }
    return names;
}

void plant(const QString& path, const QByteArray& what) {
    if (what == "<dir>") {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (what.startsWith("<link:")) {
        // Six characters in front and one behind are cut off: "<link:victim.txt>" has 17, which
        // leaves the 10 of "victim.txt". The target is relative, so the link points into the
        // folder in which it stands.
        ASSERT_EQ(::symlink(what.mid(6, what.size() - 7).constData(),
                            QFile::encodeName(path).constData()),
                  0);
    } else {
        writeAll(path, what);
    }
}

TEST(ProjectSetJournal, AJournalThatDoesNotDescribeTheSetIsSetAsideAndTouchesNothing) {
    const QByteArray evil = "attacker's bytes";
    const QByteArray data = "1\t0\t0\n";  // not what the save wrote into run_data.dat
    // The cases differ in what makes the record unfit: a target outside this set, a name that is a
    // path or holds a NUL, an index or number that is not accepted, a link or folder as a
    // temporary, bytes that do not match, or a wrong form. The name with a NUL is built with an
    // explicit length of 18, since it would otherwise end at the zero byte.
    const HostileJournal cases[] = {
        {"foreign target removed", journal("undo", journalLine(0, false, evil, "victim.txt")), {}},
        {"foreign target replaced",
         journal("commit", journalLine(0, true, evil, "victim.txt")),
         {{".0.new", evil}}},
        {"foreign target restored from a backup",
         journal("undo", journalLine(0, true, evil, "victim.txt")),
         {{".0.old", evil}}},
        {"dot file", journal("commit", journalLine(0, false, evil, ".bashrc")), {{".0.new", evil}}},
        {"another project's files",
         journal("undo", journalLine(0, false, evil, "other_image.bmp") +
                             journalLine(1, false, evil, "other.ppr")),
         {}},
        {"symlink backup",
         journal("undo", journalLine(0, true, evil, "run_image.bmp")),
         {{".0.old", "<link:victim.txt>"}}},
        {"symlink temporary",
         journal("commit", journalLine(0, true, evil, "run_image.bmp")),
         {{".0.new", "<link:victim.txt>"}}},
        {"folder as temporary",
         journal("commit", journalLine(0, true, evil, "run_data.dat")),
         {{".0.new", "<dir>"}}},
        {"NUL in a name",
         journal("undo", journalLine(0, false, evil, QByteArray("victim.txt\0run.ppr", 18))),
         {}},
        {"parent folder", journal("undo", journalLine(0, false, evil, "..")), {}},
        {"a path", journal("undo", journalLine(0, false, evil, "../victim.txt")), {}},
        {"index out of range",
         journal("commit", journalLine(8, true, evil, "run_data.dat")),
         {{".8.new", evil}}},
        {"the same file twice",
         journal("undo", journalLine(0, false, evil, "run_data.dat") +
                             journalLine(1, false, evil, "run_data.dat")),
         {}},
        {"the set's own file with other bytes, replaced",
         journal("commit", journalLine(0, true, data, "run_data.dat")),
         {{".0.new", evil}}},
        {"the set's own file with other bytes, removed",
         journal("undo", journalLine(0, false, data, "run_data.dat")),
         {}},
        {"journal of an older build",
         "grafelto save journal\nundo\n0\t0\tvictim.txt\nend\n",
         {}},
        {"number with a sign",
         journal("undo", "+0\t0\t16\t0000000000000000\trun_data.dat\n"),
         {}},
        {"no end", "grafelto save journal 2\nundo\n", {}},
    };
    const Work work;
    for (const HostileJournal& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkingFolder folder;
        const QString path = folder.file(QStringLiteral("run.ppr"));
        work.save(path);
        // A second complete set in the same folder gives the records real files of another project
        // to aim at.
        work.save(folder.file(QStringLiteral("other.ppr")));
        writeAll(folder.file(QStringLiteral("victim.txt")), "keep me");
        writeAll(folder.file(QStringLiteral(".bashrc")), "keep me too");
        // Taken before anything is planted, so it holds just the files that must keep their bytes.
        const FileMap before = filesIn(folder.path());
        // The name comes from the same function that the project code provides, so the planted
        // journal lies where an open or save of this project looks for it.
        const QString prefix = folder.file(saveRecordPrefix(path));
        writeAll(prefix + QStringLiteral(".journal"), c.journal);
        for (const auto& [suffix, bytes] : c.planted) {
            plant(prefix + QString::fromLatin1(suffix), bytes);
        }

        // The order counts: the open comes first and leaves one journal set aside, and the save
        // then meets a second one in the same folder.
        for (const bool byOpen : {true, false}) {
            SCOPED_TRACE(byOpen ? "open" : "save");
            std::optional<ProjectMessage> notice;
            if (byOpen) {
                const ProjectOpenResult opened = openProjectSet(path);
                ASSERT_TRUE(opened.project) << opened.message->text.toStdString();
                EXPECT_TRUE(samePixels(opened.project->picture, work.picture));
                notice = opened.notice;
            } else {
                // The same journal, met by a save into the folder instead.
                writeAll(prefix + QStringLiteral(".journal"), c.journal);
                for (const auto& [suffix, bytes] : c.planted) {
                    // Puts back only what the first round cleared away. The additional test for a
                    // link is needed because exists() follows links and says no for one whose
                    // target is gone, and creating a link at a name in use fails.
                    if (!QFileInfo::exists(prefix + QString::fromLatin1(suffix)) &&
                        !QFileInfo(prefix + QString::fromLatin1(suffix)).isSymLink()) {
                        plant(prefix + QString::fromLatin1(suffix), bytes);
                    }
                }
                // The save succeeds in spite of the record, and the remark about it comes back
                // through the last argument and not as a refusal.
                ASSERT_FALSE(saveProjectSet(path, work.snapshot(), &notice));
            }
            ASSERT_TRUE(notice);
            EXPECT_TRUE(notice->text.startsWith(
                QStringLiteral("A leftover save record in this folder does not match this "
                               "project and was set aside: ")))
                << notice->text.toStdString();
            // Every file but the save's own records is as it was, and the
            // journal is kept under another name.
            FileMap after = filesIn(folder.path());
            const QString prefixName = saveRecordPrefix(path);
            EXPECT_FALSE(after.count(prefixName + QStringLiteral(".journal")));
            int asideJournals = 0;
            // Counts and removes in one pass: the condition runs once for each entry, adds the
            // journals that were set aside, and then drops whatever carries the prefix of the save
            // records.
            std::erase_if(after, [&](const auto& f) {
                asideJournals += f.first.startsWith(prefixName + QStringLiteral(".journal.aside-"));
                return f.first.startsWith(prefixName);
            });
            // The save wrote the same work again, so the files of the set must also have the bytes
            // they had before.
            EXPECT_EQ(changedNames(before, after), "");
            EXPECT_EQ(asideJournals, byOpen ? 1 : 2);
        }
    }
}

TEST(ProjectSetJournal, ASetAsideJournalLeavesAFolderOfTheSameNameAlone) {
    // A folder where a temporary's name is a leftover is not removed, and
    // the project still opens.
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("run.ppr"));
    const Work work;
    work.save(path);
    const QString temp = folder.file(saveRecordPrefix(path) + QStringLiteral(".3.new"));
    // No journal is planted this time, just a folder at the name of a temporary file. The inner
    // folder makes it one that holds something.
    ASSERT_TRUE(QDir().mkpath(temp + QStringLiteral("/inside")));
    const ProjectOpenResult opened = openProjectSet(path);
    EXPECT_TRUE(opened.project);
    // A notice belongs to a journal that was set aside. A leftover without one is passed over
    // silently.
    EXPECT_FALSE(opened.notice);
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/inside")).isDir());
}

}  // namespace
