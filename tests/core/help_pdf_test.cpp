#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/pdf_reader.h"

// The help documents as the build typesets them, read back with poppler's
// pdfinfo and pdftotext (package poppler-utils).

namespace {

QString builtDocument(const char* name) {
    return QDir(QStringLiteral(GRAFELTO_DOC_OUTPUT_DIR)).filePath(QString::fromLatin1(name));
}

// Runs a poppler tool and returns what it wrote; fails the test when the
// tool is missing or fails.
QString runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run (install poppler-utils): "
                      << process.errorString().toStdString();
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Phrases are compared without white space and hyphens, so that text broken
// across lines or table cells still matches (pdftotext also joins words
// hyphenated at a line end), and with the ligatures the typesetter makes of
// "fi" and "fl" taken apart again.
const QRegularExpression kBreaks(QStringLiteral("[\\s\\-]+"));

QString squeezedText(const QString& pdf) {
    QString text =
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    text = text.normalized(QString::NormalizationForm_KC);
    text.remove(kBreaks);
    return text;
}

void expectContains(const QString& squeezed, const QStringList& phrases) {
    for (QString phrase : phrases) {
        const std::string shown = phrase.toStdString();
        phrase.remove(kBreaks);
        EXPECT_TRUE(squeezed.contains(phrase)) << "missing: " << shown;
    }
}

TEST(HelpPdf, UserGuideCoversTheCommandsAndTheMessages) {
    const QString pdf = builtDocument("grafelto_help.pdf");
    EXPECT_GT(pageCount(pdf), 1);
    const QString text = squeezedText(pdf);
    expectContains(text, {
                             QStringLiteral("Grafelto User Guide"),
                             QStringLiteral("Opening a chart"),
                             QStringLiteral("Pasting a picture"),
                             QStringLiteral("Dropping a file"),
                             QStringLiteral("Starting with a file"),
                             QStringLiteral("Resampled CSV"),
                             QStringLiteral("Calibrating the picture"),
                             QStringLiteral("Plot types"),
                             QStringLiteral("Capturing points"),
                             QStringLiteral("The magnifier"),
                             QStringLiteral("The data table"),
                             QStringLiteral("Exporting the data"),
                             QStringLiteral("Printing"),
                             QStringLiteral("Saving the picture"),
                             QStringLiteral("Projects"),
                             QStringLiteral("Keyboard shortcuts"),
                             QStringLiteral("Messages"),
                         });
    // The messages a user can meet, each quoted as the program shows it.
    expectContains(
        text,
        {
            QStringLiteral("Must open a bitmap or JPEG image."),
            QStringLiteral(
                "Do you wish to use the current calibration on the image you are about to open?"),
            QStringLiteral("No image is currently open to save."),
            QStringLiteral("The clipboard holds no picture."),
            QStringLiteral("The step must be greater than zero."),
            QStringLiteral("This image must 1st be calibrated!"),
            QStringLiteral("The data values at this point are too large to record."),
            QStringLiteral("Data Grid if Full!"),
            QStringLiteral("There's No Room At The Inn."),
            QStringLiteral("Calibration grid is incomplete"),
            QStringLiteral("X-axis data must be positive for a semi-log X-Axis plot!"),
            QStringLiteral("Y axis data must be positive for a semi-log Y-Axis plot!"),
            QStringLiteral("X & Y axis data must be positive for a log-log plot!"),
            QStringLiteral("You cannot calibrate with all 3 points along the same line."),
            QStringLiteral("You have switched plot types. You must now recalibrate your plot."),
            QStringLiteral("is not a valid floating point value"),
            QStringLiteral("is not a valid integer value"),
            QStringLiteral("Floating point division by zero"),
            QStringLiteral("Invalid floating point operation"),
            QStringLiteral(
                "Do you want to include the row and column headers in the exported ASCII File?."),
            QStringLiteral("Cannot Create file"),
            QStringLiteral("There is no data to print!"),
            QStringLiteral("There is no printer to print to."),
            QStringLiteral("There is currently no image open."),
            QStringLiteral("This file is not a project file."),
            QStringLiteral("Project file could not be opened."),
            QStringLiteral("The 'copyImage' file could not be opened. Cannot load this project."),
            QStringLiteral(
                "The 'calibrationImage' file could not be opened. Cannot load this project."),
            QStringLiteral(
                "The project's data file could not be opened. Cannot load this project."),
            QStringLiteral(
                "The project's image file could not be opened. Cannot load this project."),
            QStringLiteral(
                "The project's calibration file could not be opened. Cannot load this project."),
        });
}

// The first page, from `from` on, with a line that reads `line` alone: a
// heading. 0 when there is none. Ligatures are taken apart, as above.
int pageWithLine(const QString& pdf, const QString& line, int from) {
    for (int page = from; page <= PdfReader::pageCount(pdf); ++page) {
        const QString text =
            PdfReader::pageText(pdf, page).normalized(QString::NormalizationForm_KC);
        for (const QString& onPage : text.split(u'\n')) {
            if (onPage.trimmed() == line) {
                return page;
            }
        }
    }
    return 0;
}

// The section on extracting a curve shows the picture of its window, which
// the build draws, whole and lossless, on a page with the picture's caption.
// A build without the windows has no picture to show and leaves it out.
// Each picture the build makes for the guide is in the section that speaks
// of it, with its caption; the window's picture only where the windows are
// built.
TEST(HelpPdf, UserGuideShowsItsPicturesInTheirSections) {
    const QString pdf = builtDocument("grafelto_help.pdf");
    const QList<PdfReader::Image> images = PdfReader::images(pdf);
    const struct {
        const char* file;
        const char* section;
        const char* next;
        const char* caption;
        bool shown;
    } pictures[] = {
        {"extract-curve-dialog.png", "Extracting a curve", "Scatter markers", "a blue curve picked",
         GRAFELTO_GUIDE_PICTURES},
        {"detect-axes.png", "Detect Axes", "The calibration window",
         "the three reference points, marked 1 to 3", true},
        {"find-curves.png", "Find Curves", "Zooming and placing points between pixels",
         "each curve extracted with 41 points", true},
        {"pdf-path.png", "Opening a chart", "Pasting a picture",
         "its curve read from its path with 11 points", true},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        const QString caption = QString::fromUtf8(p.caption).remove(kBreaks);
        if (!p.shown) {
            EXPECT_FALSE(squeezedText(pdf).contains(caption));
            continue;
        }
        const int first = pageWithLine(pdf, QString::fromUtf8(p.section), 1);
        ASSERT_GT(first, 0);
        const int last = pageWithLine(pdf, QString::fromUtf8(p.next), first);
        ASSERT_GE(last, first);
        const QImage picture(builtDocument(p.file));
        ASSERT_FALSE(picture.isNull());
        QList<PdfReader::Image> inSection;
        for (const PdfReader::Image& image : images) {
            if (image.page >= first && image.page <= last && image.width == picture.width() &&
                image.height == picture.height()) {
                inSection.append(image);
            }
        }
        ASSERT_EQ(inSection.size(), 1);
        EXPECT_EQ(inSection.first().encoding, QStringLiteral("image"));
        QString text;
        for (int page = first; page <= last; ++page) {
            text += PdfReader::pageText(pdf, page);
        }
        EXPECT_TRUE(text.remove(kBreaks).contains(caption));
    }
}

TEST(HelpPdf, HowItWorksCoversTheMapsTheMarkersAndTheFiles) {
    const QString pdf = builtDocument("How_Grafelto_Works.pdf");
    EXPECT_GT(pageCount(pdf), 1);
    expectContains(squeezedText(pdf), {
                                          QStringLiteral("How Grafelto Works"),
                                          QStringLiteral("The affine map"),
                                          QStringLiteral("Logarithmic axes"),
                                          QStringLiteral("The calibration solve"),
                                          QStringLiteral("The angles θ and φ"),
                                          QStringLiteral("From a pixel back to data values"),
                                          QStringLiteral("Markers and their strips"),
                                          QStringLiteral("The project file"),
                                          QStringLiteral("The table files"),
                                          QStringLiteral("The picture companions"),
                                          QStringLiteral("The exports"),
                                      });
}

TEST(HelpPdf, DocumentsAreA4PagesWithTheirTitles) {
    const struct {
        const char* file;
        const char* title;
    } documents[] = {
        {"grafelto_help.pdf", "Grafelto User Guide"},
        {"How_Grafelto_Works.pdf", "How Grafelto Works"},
    };
    for (const auto& d : documents) {
        const QString info = runTool(QStringLiteral("pdfinfo"), {builtDocument(d.file)});
        const QRegularExpression title(
            QStringLiteral("^Title:\\s+") +
                QRegularExpression::escape(QString::fromLatin1(d.title)) + QStringLiteral("$"),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(title.match(info).hasMatch()) << d.file;
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << d.file;
    }
}

// Every table comes out as a table: a table row the typesetter did not take
// for one (a blank line splitting a table, say) would show as raw "| ... |"
// text.
TEST(HelpPdf, NoMarkdownTableRowShowsAsText) {
    for (const char* document : {"grafelto_help.pdf", "How_Grafelto_Works.pdf"}) {
        SCOPED_TRACE(document);
        const QString pdf = builtDocument(document);
        ASSERT_TRUE(QFile::exists(pdf));
        const QString text =
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        const QRegularExpression row(QStringLiteral("^\\s*\\|.*\\|\\s*$"),
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = row.match(text);
        EXPECT_FALSE(m.hasMatch()) << m.captured(0).toStdString();
    }
}

}  // namespace
