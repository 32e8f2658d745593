/*
 * Checks what the program makes of its start arguments, how it reaches files whose names are not
 * valid text, and whether its desktop entry agrees with the pictures it can open. Parsing gives
 * back a value holding an action, files and an error text, so it is tested on plain lists. The
 * other tests need real surroundings: files in a temporary folder, the desktop entry in the source
 * tree and the MIME database of the machine.
 */
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "workspace/picture_kind.h"

namespace {

using Action = CommandLine::Action;

// A file name that is not UTF-8 is opened from the bytes given: through a
// link to its folder, or to the picture itself; a project named so is
// refused with a message.
TEST(CommandLineTest, NamesThatAreNotTextAreReachedByTheirBytes) {
    QTemporaryDir dir;
    // Kept as bytes so that odd names can be appended without passing through QString, which would
    // replace the invalid bytes.
    const QByteArray root = QFile::encodeName(dir.path());
    // A single colour, so comparing one pixel is enough to tell that this picture was loaded.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    const QByteArray png = Bitmap::fromImage(image).encodePng();
    ASSERT_EQ(::mkdir(QByteArray(root + "/f\xff").constData(), 0755), 0);
    // Uses POSIX calls because they take the name as raw bytes. The ASSERT macros need a function
    // that returns void, which this lambda does.
    const auto write = [&](const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, png.constData(), std::size_t(png.size())), png.size());
        ::close(fd);
    };
    const QByteArray inOddFolder = QByteArray(root + "/f\xff/chart.png");
    // The byte e9 opens a three-byte UTF-8 sequence, and the r after it cannot continue one. That
    // letter must not be a hex digit, or the compiler would read it as part of the escape.
    const QByteArray oddName = QByteArray(root + "/ch\xe9rt.png");
    write(inOddFolder);
    write(oddName);
    const QString links = dir.filePath(QStringLiteral("links"));
    for (const QByteArray& raw : {inOddFolder, oddName}) {
        const QString name = reachableFileName(raw, links);
        EXPECT_TRUE(name.startsWith(links)) << name.toStdString();
        // A replacement character would mean the bytes were decoded with loss, and such a name no
        // longer finds the file.
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << name.toStdString();
        Bitmap b;
        b.LoadFromPng(name);
        EXPECT_EQ(b.image().pixel(1, 1), qRgb(10, 200, 30));
    }
    // A name that is valid text comes back as it is, with no link. The file was never written, so
    // it need not exist.
    EXPECT_EQ(reachableFileName(QByteArray(root + "/plain.png"), links),
              dir.filePath(QStringLiteral("plain.png")));
    EXPECT_THROW(reachableFileName(QByteArray(root + "/r\xffn.ppr"), links), GrafeltoError);
}

// An option with a separate value uses up the next argument: after -platform, offscreen is skipped
// and x.jpg becomes the file. An unknown option is refused even when --help follows. An empty
// argument is refused as well, while no argument at all simply runs the program.
TEST(CommandLineTest, Arguments) {
    struct Case {
        QStringList arguments;
        Action action;
        QString file;
        QString error;
    };
    const Case cases[] = {
        {{}, Action::Run, {}, {}},
        {{QStringLiteral("chart.png")}, Action::Run, QStringLiteral("chart.png"), {}},
        {{QStringLiteral("run.ppr")}, Action::Run, QStringLiteral("run.ppr"), {}},
        {{QStringLiteral("--help")}, Action::Help, {}, {}},
        {{QStringLiteral("-h")}, Action::Help, {}, {}},
        {{QStringLiteral("--version")}, Action::Version, {}, {}},
        // Help wins over the version and a file.
        {{QStringLiteral("a.bmp"), QStringLiteral("--version"), QStringLiteral("--help")},
         Action::Help,
         QStringLiteral("a.bmp"),
         {}},
        // A lone dash is a file name; "--" makes the rest file names.
        {{QStringLiteral("-")}, Action::Run, QStringLiteral("-"), {}},
        {{QStringLiteral("--"), QStringLiteral("--odd.bmp")},
         Action::Run,
         QStringLiteral("--odd.bmp"),
         {}},
        // Qt's own options and their values are left to Qt.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("x.jpg")},
         Action::Run,
         QStringLiteral("x.jpg"),
         {}},
        {{QStringLiteral("--style=Fusion"), QStringLiteral("-reverse")}, Action::Run, {}, {}},
        {{QStringLiteral("--open")},
         Action::Refuse,
         {},
         QStringLiteral("grafelto: unknown option '--open' (see grafelto --help)\n")},
        {{QStringLiteral("-x"), QStringLiteral("--help")},
         Action::Refuse,
         {},
         QStringLiteral("grafelto: unknown option '-x' (see grafelto --help)\n")},
        {{QStringLiteral("a.png"), QStringLiteral("b.png")},
         Action::Refuse,
         {},
         QStringLiteral("grafelto: one file at a time: 'b.png' is a second file (see grafelto "
                        "--help)\n")},
        {{QStringLiteral("-style")},
         Action::Refuse,
         {},
         QStringLiteral("grafelto: the option '-style' needs a value (see grafelto --help)\n")},
        {{QString()},
         Action::Refuse,
         {},
         QStringLiteral("grafelto: the file name is empty (see grafelto --help)\n")},
        // --digitize takes many files, before or after it.
        {{QStringLiteral("a.png"), QStringLiteral("--digitize"), QStringLiteral("b.png")},
         Action::Digitize,
         QStringLiteral("a.png"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine parsed = CommandLine::parse(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        // The file is left unchecked on a refusal, since a name may have been read before the
        // error: a.png comes before the second file that is refused.
        if (c.action != Action::Refuse) {
            EXPECT_EQ(parsed.file, c.file);
        }
        // The files keep their order on both sides of the option, and the first is also the single
        // file. No output folder was given, so it stays empty.
        if (c.action == Action::Digitize) {
            EXPECT_EQ(parsed.files, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
            EXPECT_TRUE(parsed.outputDir.isEmpty());
        }
        // Compared for accepted arguments too, which must leave the error empty.
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Only the start of the usage text is fixed, so options can be added to it. The version line is
// compared whole and has to change with each new version.
TEST(CommandLineTest, UsageAndVersion) {
    EXPECT_TRUE(CommandLine::usage().startsWith(QStringLiteral("Usage: grafelto [FILE]\n")));
    EXPECT_EQ(CommandLine::versionLine(), QStringLiteral("grafelto 1.9\n"));
}

// A file manager offers the program for the files whose types its desktop
// entry lists, and hands the file over in place of %f: every type listed must
// open, and every picture kind the program reads must be listed.
TEST(DesktopEntry, PassesTheFileAndListsThePicturesItOpens) {
    // The macro must be a string literal, as it is joined to the path at compile time.
    QFile entry(QStringLiteral(GRAFELTO_DOC_SOURCE_DIR "/../src/app/desktop/grafelto.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList types;
    QString exec;
    // Section headings are ignored, so a later line with the same key replaces an earlier one. The
    // numbers 9 and 5 are the lengths of the two keys with their equals signs. A list ending in a
    // semicolon would otherwise yield an empty last type.
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("MimeType="))) {
            types = line.mid(9).split(u';', Qt::SkipEmptyParts);
        } else if (line.startsWith(QLatin1String("Exec="))) {
            exec = line.mid(5);
        }
    }
    EXPECT_EQ(exec, QStringLiteral("grafelto %f"));
    const QMimeDatabase db;
    // Goes from type to suffix: image/png gives png, and x.png must be a known kind. An empty list
    // would pass here, but fails in the next loop.
    for (const QString& type : types) {
        const QMimeType mime = db.mimeTypeForName(type);
        ASSERT_TRUE(mime.isValid()) << type.toStdString();
        EXPECT_NE(classifyPictureName(QStringLiteral("x.") + mime.preferredSuffix()),
                  PictureKind::Unknown)
            << type.toStdString();
    }
    // Goes the other way, from suffix to type, by name alone, so no file is needed. The suffixes
    // are written out by hand: a new picture kind must be added here to be checked.
    for (const char* suffix : {"bmp", "jpg", "png", "tif", "gif", "webp", "pdf", "svg"}) {
        const QString name = QStringLiteral("x.") + QLatin1String(suffix);
        EXPECT_TRUE(types.contains(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name()))
            << suffix;
    }
}

}  // namespace
