#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "support/pdf_reader.h"

// The typesetter of the help documents, run on small documents of its own:
// the pictures it sets, where it finds them, and how it keeps each with its
// caption. The PDFs are read back with poppler.

namespace {

// The pages are A4 with 20 mm side margins, 18 mm above, 14 mm below and
// 9 mm kept for the footer; a picture may take 70% of the rest.
constexpr double kTextWidthInches = 170.0 / 25.4;
constexpr double kPictureMaxHeightInches = 0.7 * (297.0 - 18.0 - 14.0 - 9.0) / 25.4;

struct Typeset {
    int exitCode = -1;
    QString errors;
};

Typeset typeset(const QString& markdownPath, const QString& pdf, const QStringList& options = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRAFELTO_MD2PDF),
                  options + QStringList{markdownPath, pdf, QStringLiteral("Test")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the typesetter did not run: " << process.errorString().toStdString();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

// A picture of `width` × `height` pixels that says it has `dpi` dots to
// the inch.
void writePicture(const QString& path, int width, int height, double dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x60, 0xa0));
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QString squeezed(QString text) {
    static const QRegularExpression breaks(QStringLiteral("\\s+"));
    return text.remove(breaks);
}

// Each picture at its own size when it fits (a sharper one smaller), shrunk
// to the text width when wider and to the height a picture may take when
// taller, in the order of the document and without lossy compression.
TEST(Md2Pdf, PicturesTakeTheirOwnSizeOrShrinkToFit) {
    const struct {
        const char* file;
        int width;
        int height;
        double dpi;
        double ppi;  // as drawn on the page
    } cases[] = {
        {"small.png", 200, 100, 96, 96},
        {"wide.png", 3000, 200, 96, 3000 / kTextWidthInches},
        {"tall.png", 100, 4000, 96, 4000 / kPictureMaxHeightInches},
        {"sharp.png", 400, 200, 192, 192},
        {"no-resolution.png", 250, 100, 0, 96},
    };
    QTemporaryDir dir;
    QString markdown = QStringLiteral("# Pictures\n\n");
    for (const auto& c : cases) {
        writePicture(dir.filePath(QString::fromLatin1(c.file)), c.width, c.height, c.dpi);
        markdown += QStringLiteral("![The picture %1.](%1)\n\n").arg(QString::fromLatin1(c.file));
    }
    writeText(dir.filePath(QStringLiteral("doc.md")), markdown);
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    const Typeset run = typeset(dir.filePath(QStringLiteral("doc.md")), pdf);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QList<PdfReader::Image> images = PdfReader::images(pdf);
    ASSERT_EQ(images.size(), std::size(cases));
    const QString text = squeezed(PdfReader::text(pdf));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.file);
        const PdfReader::Image& image = images.at(qsizetype(i));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_NEAR(image.xPpi, c.ppi, 2);
        EXPECT_NEAR(image.yPpi, c.ppi, 2);
        EXPECT_EQ(image.encoding, QStringLiteral("image"));
        EXPECT_TRUE(text.contains(
            squeezed(QStringLiteral("The picture %1.").arg(QString::fromLatin1(c.file)))));
    }
}

// Pictures among paragraphs of many lengths, so that some of them reach a
// page end: each stands on the page that holds its caption.
TEST(Md2Pdf, PictureStaysOnThePageOfItsCaption) {
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("p.png")), 300, 300, 96);  // 79 mm square
    constexpr int kPictures = 12;
    QString markdown;
    for (int i = 0; i < kPictures; ++i) {
        for (int line = 0; line < 1 + (i * 7) % 13; ++line) {
            markdown +=
                QStringLiteral("Paragraph %1.%2 before the next picture.\n\n").arg(i).arg(line);
        }
        markdown += QStringLiteral("![Caption number %1.](p.png)\n\n").arg(i);
    }
    writeText(dir.filePath(QStringLiteral("doc.md")), markdown);
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    const Typeset run = typeset(dir.filePath(QStringLiteral("doc.md")), pdf);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QList<PdfReader::Image> images = PdfReader::images(pdf);
    ASSERT_EQ(images.size(), kPictures);
    for (int i = 0; i < kPictures; ++i) {
        const int page = images.at(i).page;
        EXPECT_TRUE(
            PdfReader::pageText(pdf, page).contains(QStringLiteral("Caption number %1.").arg(i)))
            << "picture " << i << " is on page " << page << " without its caption";
    }
}

// Where pictures are looked for, which can be left out, and which lines are
// not pictures. The Markdown file's folder holds pics/beside.png and
// both.png; the folder passed with --image-dir holds passed.png and another
// both.png; bad.png beside the Markdown is not a picture.
TEST(Md2Pdf, PicturesAreFoundBesideTheMarkdownThenInTheFoldersPassed) {
    const struct {
        const char* what;
        const char* picture;  // a Markdown line
        const char* omit;     // passed with --omit-image, if not empty
        bool typesets;
        int imageWidth;  // of the one image set; 0: no image
        const char* shown;
        const char* notShown;
    } cases[] = {
        {"a path relative to the Markdown file", "![Here.](pics/beside.png)", "", true, 110,
         "Here.", ""},
        {"a picture in a folder passed in", "![There.](passed.png)", "", true, 120, "There.", ""},
        {"the Markdown file's folder comes first", "![Both.](both.png)", "", true, 130, "Both.",
         ""},
        {"a picture found nowhere", "![Lost.](lost.png)", "", false, 0, "", ""},
        {"a file that is not a picture", "![Bad.](bad.png)", "", false, 0, "", ""},
        {"a picture left out goes with its caption", "![Left out.](lost.png)", "lost.png", true, 0,
         "", "Left out."},
        {"a picture line in a code block stays text", "```\n![Code.](lost.png)\n```", "", true, 0,
         "![Code.](lost.png)", ""},
        {"a picture inside a paragraph is refused", "Some ![Inline.](passed.png) text.", "", false,
         0, "", ""},
    };
    QTemporaryDir dir;
    QTemporaryDir passed;
    writePicture(dir.filePath(QStringLiteral("pics/beside.png")), 110, 40, 96);
    writePicture(dir.filePath(QStringLiteral("both.png")), 130, 40, 96);
    writePicture(passed.filePath(QStringLiteral("passed.png")), 120, 40, 96);
    writePicture(passed.filePath(QStringLiteral("both.png")), 140, 40, 96);
    writeText(dir.filePath(QStringLiteral("bad.png")), QStringLiteral("not a picture"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString markdown = dir.filePath(QStringLiteral("doc.md"));
        const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
        QFile::remove(pdf);
        writeText(markdown,
                  QStringLiteral("Before.\n\n%1\n\nAfter.\n").arg(QString::fromUtf8(c.picture)));
        QStringList options{QStringLiteral("--image-dir"), passed.path()};
        if (*c.omit != 0) {
            options << QStringLiteral("--omit-image") << QString::fromLatin1(c.omit);
        }
        const Typeset run = typeset(markdown, pdf, options);
        if (!c.typesets) {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_FALSE(run.errors.isEmpty());
            EXPECT_FALSE(QFile::exists(pdf)) << "a refused document leaves no PDF";
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QList<PdfReader::Image> images = PdfReader::images(pdf);
        if (c.imageWidth == 0) {
            EXPECT_TRUE(images.isEmpty());
        } else {
            ASSERT_EQ(images.size(), 1);
            EXPECT_EQ(images.first().width, c.imageWidth);
        }
        const QString text = squeezed(PdfReader::text(pdf));
        for (const char* phrase : {"Before.", "After.", c.shown}) {
            EXPECT_TRUE(text.contains(squeezed(QString::fromUtf8(phrase)))) << "missing " << phrase;
        }
        if (*c.notShown != 0) {
            EXPECT_FALSE(text.contains(squeezed(QString::fromUtf8(c.notShown))));
        }
    }
}

}  // namespace
