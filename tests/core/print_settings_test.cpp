/*
 * Checks the start values of PrintSettings, how a date is turned into text for printing, and the
 * text file that carries the settings. Settings go out through PrintSettingsFile::toText and come
 * back through fromText, while save and load take the same route by way of a file on disk. One
 * helper supplies a set of unusual values, the other the opening lines that written files and many
 * of the bad examples share. Refusals are expected as a GrafeltoError whose message names the
 * source and the reason. The user guide is read too, so its example and key table have to follow
 * the format.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "table/print_settings.h"
#include "table/print_settings_file.h"

namespace {

// Settings with every value away from its start value.
PrintSettings everythingChanged() {
    // Each call must give equal settings, because the save test writes the result of one call and
    // compares what it loads with the result of another.
    PrintSettings s;
    s.borders = PrintBorders::Horizontal;
    s.borderLine = BorderLine::DashDot;
    s.tableFont = {QStringLiteral("DejaVu Sans Mono"), 13, true, false};
    s.headerFont = {QStringLiteral("DejaVu Sans"), 18, false, true};
    s.footerFont = {QStringLiteral("DejaVu Serif"), 9, true, true};
    // Lengths count tenths of a millimetre: 105 is 10.5 mm and 7 is 0.7 mm. The left margin of
    // 1000 is 100 mm, the most the reader takes, since 100.1 is refused.
    s.topMargin = 105;
    s.leftMargin = 1000;
    s.bottomMargin = 7;
    s.rightMargin = 0;
    // The backslash, the line break and the blank at the end are each easy to lose in a file of
    // one line per key, so the round trip tries all three.
    s.title = QStringLiteral("Run 4 \\ bench\nsecond line ");
    s.titlePosition = PrintPosition::TopCenter;
    s.datePosition = PrintPosition::BottomLeft;
    s.dateFormat = QStringLiteral("yyyy-mm-dd");
    s.timePosition = PrintPosition::BottomRight;
    s.pageNumberPosition = PrintPosition::TopRight;
    s.pageNumberSeparator = QStringLiteral(" of ");
    s.columnSpacing = 12;
    s.rowSpacing = 3;
    s.titleSpacing = 50;
    s.centered = true;
    s.repeatFixedRows = true;
    s.repeatFixedCols = true;
    s.orientation = PrintOrientation::Landscape;
    s.fitToPage = FitToPage::ShrinkToPage;
    s.sizeToText = true;
    return s;
}

QByteArray header() {
    return QByteArrayLiteral("[Grafelto Print Settings]\r\nVersion=1\r\n");
}

// A key left out of a file keeps its start value, so changing one of these also changes what
// shorter, hand-written files load as.
TEST(PrintSettings, StartValues) {
    const PrintSettings s;
    EXPECT_EQ(s.borders, PrintBorders::Single);
    EXPECT_EQ(s.borderLine, BorderLine::Solid);
    EXPECT_EQ(s.tableFont, (PrintFont{QStringLiteral("Times New Roman"), 11}));
    EXPECT_EQ(s.headerFont, (PrintFont{QStringLiteral("Times New Roman"), 11}));
    EXPECT_EQ(s.footerFont, (PrintFont{QStringLiteral("MS Sans Serif"), 11}));
    EXPECT_EQ(s.topMargin, 25);
    EXPECT_EQ(s.leftMargin, 25);
    EXPECT_EQ(s.bottomMargin, 0);
    EXPECT_EQ(s.rightMargin, 0);
    EXPECT_EQ(s.titlePosition, PrintPosition::None);
    EXPECT_EQ(s.datePosition, PrintPosition::None);
    EXPECT_EQ(s.timePosition, PrintPosition::None);
    EXPECT_EQ(s.pageNumberPosition, PrintPosition::None);
    EXPECT_EQ(s.dateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(s.pageNumberSeparator, QStringLiteral("/"));
    EXPECT_EQ(s.columnSpacing + s.rowSpacing + s.titleSpacing, 0);
    EXPECT_FALSE(s.centered || s.repeatFixedRows || s.repeatFixedCols || s.sizeToText);
    EXPECT_EQ(s.orientation, PrintOrientation::Portrait);
    EXPECT_EQ(s.fitToPage, FitToPage::Never);
}

TEST(PrintSettings, DateFormats) {
    // Day and month have one digit each, so that d and dd, or m and mm, give different texts:
    // 7/3/24 against 07/03/2024.
    const QDate date(2024, 3, 7);  // a Thursday
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "07/03/2024"},
        {"d/m/yy", "7/3/24"},
        {"DD.MM.YYYY", "07.03.2024"},
        {"mmm d, yyyy", "Mar 7, 2024"},
        {"dddd d mmmm", "Thursday 7 March"},
        {"yyyy-mm-dd (at)", "2024-03-07 (at)"},
        {"", ""},
    };
    // Here m is the month, in either case, whereas Qt's own date formats use a capital M for it;
    // these formats cannot go to QDate::toString as they stand. Other text, such as (at), comes
    // through unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(formatPrintDate(date, QString::fromLatin1(c.format)), QString::fromUtf8(c.text))
            << c.format;
    }
}

TEST(PrintSettingsFile, RoundTripsEveryValue) {
    for (const PrintSettings& s : {PrintSettings(), everythingChanged()}) {
        const QByteArray text = PrintSettingsFile::toText(s);
        EXPECT_TRUE(text.startsWith(header()));
        EXPECT_FALSE(text.contains("\n\n"));
        // The title of the second settings holds a line break of its own. It has to be escaped on
        // writing, or it would show up here as a bare LF.
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));  // CR LF throughout
        EXPECT_EQ(PrintSettingsFile::fromText(text, QStringLiteral("x")), s);
    }
}

TEST(PrintSettingsFile, WritesLengthsInMillimetresAndEscapesText) {
    const QByteArray text = PrintSettingsFile::toText(everythingChanged());
    // The line ends on both sides are part of the search, so the whole line has to match:
    // MarginTop=10.55 would not pass for 10.5.
    EXPECT_TRUE(text.contains("\r\nMarginTop=10.5\r\n"));
    EXPECT_TRUE(text.contains("\r\nMarginLeft=100.0\r\n"));
    EXPECT_TRUE(text.contains("\r\nMarginBottom=0.7\r\n"));
    // In the file the backslash is doubled and the line break becomes a backslash and an n; the
    // literal doubles each backslash once more for C++. The blank before the line end belongs to
    // the title and must not be trimmed.
    EXPECT_TRUE(text.contains("\r\nTitle=Run 4 \\\\ bench\\nsecond line \r\n"));
    EXPECT_TRUE(text.contains("\r\nFooterFontStyle=BoldItalic\r\n"));
    EXPECT_TRUE(text.contains("\r\nRepeatFixedColumns=Yes\r\n"));
}

TEST(PrintSettingsFile, ControlCharactersInTextsBecomeBlanks) {
    // A pasted tab would make a value the reader refuses; it is written as a
    // blank so that every saved file loads again.
    PrintSettings s;
    s.title = QStringLiteral("a\tb\r\nc");
    const PrintSettings back =
        PrintSettingsFile::fromText(PrintSettingsFile::toText(s), QStringLiteral("x"));
    // The tab turns into a blank, but the CR LF pair comes back as a single line break, with no
    // blank left for the CR.
    EXPECT_EQ(back.title, QStringLiteral("a b\nc"));
}

TEST(PrintSettingsFile, ReadsAHandWrittenFile) {
    // LF line ends, comments, blank lines and keys left out.
    const QByteArray text = "; my settings\n\n[Grafelto Print Settings]\nVersion=1\n"
                            "# margins\nMarginTop=12\nMarginLeft=0.5\nOrientation=Landscape\n"
                            "Title=Ünïcode\nPageNumberPosition=BottomCenter\n";
    const PrintSettings s = PrintSettingsFile::fromText(text, QStringLiteral("x"));
    // Starting from default settings states the rule for missing keys: only the five values set
    // below may differ. MarginTop=12 gives 120 tenths and MarginLeft=0.5 gives 5.
    PrintSettings expected;
    expected.topMargin = 120;
    expected.leftMargin = 5;
    expected.orientation = PrintOrientation::Landscape;
    expected.title = QStringLiteral("Ünïcode");
    expected.pageNumberPosition = PrintPosition::BottomCenter;
    EXPECT_EQ(s, expected);
}

// The user guide describes the file for people who edit it by hand: its
// example must load, and its key table must name every key we write.
TEST(PrintSettingsFile, TheUserGuideDescribesTheFormatWeRead) {
    QFile guide(QStringLiteral(GRAFELTO_DOC_SOURCE_DIR "/user-guide.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("### The print settings file"));
    ASSERT_GE(section, 0);
    // The fence is four characters with its line end, so the example starts at open + 4. A fence
    // with a language name after the backquotes would not be found.
    const qsizetype open = text.indexOf(QStringLiteral("```\n"), section);
    const qsizetype close = text.indexOf(QStringLiteral("```\n"), open + 4);
    ASSERT_GT(close, open);
    const QByteArray example = text.mid(open + 4, close - open - 4).toUtf8();
    const PrintSettings loaded = PrintSettingsFile::fromText(example, QStringLiteral("guide"));
    // These values are those of the guide's example, so editing it there means editing them here.
    // Its top margin is 25 mm, or 250 tenths.
    EXPECT_EQ(loaded.orientation, PrintOrientation::Landscape);
    EXPECT_EQ(loaded.topMargin, 250);
    EXPECT_EQ(loaded.title, QStringLiteral("Run 4\nSecond line"));

    // The key table is looked for between the end of the example and the next second-level
    // heading. A ### heading does not end the stretch, as the search needs a blank right after two
    // hashes.
    const QString keyTable = text.mid(close, text.indexOf(QStringLiteral("\n## "), close) - close);
    for (const QByteArray& line : PrintSettingsFile::toText(PrintSettings{}).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // The section line has no equals sign and neither has the empty piece after the last line
        // end, so indexOf gives -1 and both are passed over.
        if (equals <= 0 || line.startsWith("Version")) {
            continue;
        }
        const QString key = QString::fromLatin1(line.left(equals));
        // The word boundaries keep a key from counting as described when it appears only inside a
        // longer word.
        EXPECT_TRUE(keyTable.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(key))))
            << key.toStdString() << " is not described in the user guide";
    }
}

TEST(PrintSettingsFile, RefusesBadText) {
    // Each text has one thing wrong, and the reason is a piece of the message, not all of it.
    // Several cases sit just past a limit: 100.1 mm, a font height of 0 or 201, a title of 1001
    // characters. The 70000 semicolons would otherwise be one long comment line, so only the size
    // can be the reason. In C:\temp the backslash is followed by a t, which is not an escape the
    // reader knows.
    const struct {
        const char* name;
        QByteArray text;
        const char* reason;  // part of the message
    } cases[] = {
        {"empty file", "", "does not begin with [Grafelto Print Settings]"},
        {"another section", "[Other]\r\nVersion=1\r\n", "line 1: the file does not begin"},
        {"no version", "[Grafelto Print Settings]\r\nBorders=None\r\n", "Version line is missing"},
        {"newer version", "[Grafelto Print Settings]\r\nVersion=2\r\n", "line 2: version 2"},
        {"unknown key", header() + "Colour=Red\r\n", "line 3: \"Colour\" is not a known setting"},
        {"repeated key", header() + "Borders=None\r\nBorders=Single\r\n",
         "line 4: \"Borders\" is given twice"},
        {"no equals sign", header() + "Borders\r\n", "line 3: expected Key=Value"},
        {"space before equals", header() + "Borders =None\r\n", "\"Borders \" is not a known"},
        {"bad enum word", header() + "Borders=single\r\n", "Borders: expected one of None, Single"},
        {"negative length", header() + "MarginTop=-1\r\n", "MarginTop: expected millimetres"},
        {"length beyond 100 mm", header() + "MarginTop=100.1\r\n", "MarginTop: expected"},
        {"huge length", header() + "MarginTop=99999999999999999999\r\n", "MarginTop: expected"},
        {"two decimals", header() + "RowSpacing=1.25\r\n", "RowSpacing: expected"},
        {"exponent", header() + "RowSpacing=1e1\r\n", "RowSpacing: expected"},
        {"not a number", header() + "RowSpacing=nan\r\n", "RowSpacing: expected"},
        {"trailing point", header() + "RowSpacing=1.\r\n", "RowSpacing: expected"},
        {"font height zero", header() + "TableFontHeight=0\r\n",
         "TableFontHeight: expected a height"},
        {"font height too big", header() + "TableFontHeight=201\r\n", "TableFontHeight: expected"},
        {"empty font name", header() + "FooterFontName=\r\n",
         "FooterFontName: expected a font name"},
        {"bad style", header() + "HeaderFontStyle=Bold Italic\r\n",
         "HeaderFontStyle: expected one of"},
        {"bad escape", header() + "Title=C:\\temp\r\n", "Title: expected text"},
        {"escape at the end", header() + "Title=abc\\\r\n", "Title: expected text"},
        {"control character", header() + "Title=a\tb\r\n", "Title: expected text"},
        {"too long a title", header() + "Title=" + QByteArray(1001, 'a') + "\r\n",
         "Title: expected text"},
        {"not UTF-8", header() + "Title=\xff\xfe\r\n", "not UTF-8 text"},
        {"too large", header() + QByteArray(70000, ';'), "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PrintSettingsFile::fromText(c.text, QStringLiteral("bad.ini"));
            // Reached only when fromText returns without throwing. The failure does not end the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const GrafeltoError& e) {
            // The name given to fromText has to appear in the message, so that the user can tell
            // which file was refused.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Cannot load the print settings from bad.ini")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)))
                << e.message().toStdString();
        }
    }
}

TEST(PrintSettingsFile, SavesAndLoadsFiles) {
    // QTemporaryDir removes the folder and what is in it when the test ends, also after a failed
    // check.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    PrintSettingsFile::save(everythingChanged(), path);
    EXPECT_EQ(PrintSettingsFile::load(path), everythingChanged());

    // Saving into a folder that does not exist fails and leaves nothing.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/s.ini"));
    EXPECT_THROW(PrintSettingsFile::save(PrintSettings(), missing), GrafeltoError);
    // A missing file and a folder are refused before anything is read.
    EXPECT_THROW(PrintSettingsFile::load(dir.filePath(QStringLiteral("missing.ini"))),
                 GrafeltoError);
    // This path exists, unlike the one before, so a check for existence alone would not be enough
    // to refuse it.
    EXPECT_THROW(PrintSettingsFile::load(dir.path()), GrafeltoError);
}

}  // namespace
