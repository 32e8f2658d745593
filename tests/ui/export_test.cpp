/*
 * Runs the ASCII, spreadsheet and document exports of the data table through the main form and
 * checks the files, dialogs and pointer shapes that result. A test fills the grid and the point
 * count, queues the replies to the coming dialogs, starts the command, then reads back the file
 * and the recorded requests. The replies have to be queued first, because the command asks its
 * questions before it returns. ASCII output is compared byte for byte, while the other two formats
 * are read back through helper tools.
 */
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QToolButton>

#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "support/external_tool.h"

namespace {

const QString kQuestion = QStringLiteral(
    "Do you want to include the row and column headers in the exported ASCII File?.");

// Records the pointer shapes a window is given, each change once.
class CursorLog final : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a log on a test's stack
    // needs no removal. Only the pointer is kept, so the window must outlive the log.
    explicit CursorLog(QWidget* window) : window_(window) { window->installEventFilter(this); }
    std::vector<Qt::CursorShape> shapes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::CursorChange) {
            const Qt::CursorShape shape = window_->cursor().shape();
            // Setting the same shape twice in a row is logged once: wait, wait, arrow gives {wait,
            // arrow}.
            if (shapes.empty() || shapes.back() != shape) {
                shapes.push_back(shape);
            }
        }
        // False passes the event on, so logging does not change how the window behaves.
        return false;
    }

private:
    QWidget* window_;
};

// A file that is missing or cannot be opened reads as empty, so a failed export shows up as a text
// mismatch in the calling test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportTest : public AppTest {
protected:
    StringGrid& table() { return form().DataGrid->grid(); }

    // Puts points into the data table as point capture leaves them.
    void setPoints(const QList<std::pair<QString, QString>>& points) {
        // Cells are addressed column first, then row. Row 0 holds the headers and column 0 the row
        // numbers, so point i goes to row i + 1, columns 1 and 2. Rows beyond the list keep their
        // old text; clear the table first when going from more points to fewer.
        for (qsizetype i = 0; i < points.size(); ++i) {
            table().SetCells(1, int(i) + 1, points[i].first);
            table().SetCells(2, int(i) + 1, points[i].second);
        }
        // The count is kept apart from the cells and has to be set with them: the ASCII export's
        // number of rows follows it.
        form().document.state.pointCount = int(points.size());
    }
    void setPointCount(int n) {
        QList<std::pair<QString, QString>> points;
        for (int i = 1; i <= n; ++i) {
            // The steps are exact in binary and short enough for QString::number to print in full:
            // row 1 is 0.5 and 1.25, row 2 is 1 and 2.5, row 99 is 49.5 and 123.75.
            points.append({QString::number(i * 0.5), QString::number(i * 1.25)});
        }
        setPoints(points);
    }

    // Runs the ASCII export, answering the header question with `answer`
    // and choosing `name` in the working folder; returns the file written.
    QByteArray exportAscii(MsgResult answer, const QString& name = QStringLiteral("out.txt")) {
        dialogs->answer(answer);
        dialogs->chooseFile(folder.file(name));
        form().ASCIIToolButtonClick();
        return readFile(folder.file(name));
    }

    // Hidden entries and folders are listed too, so a leftover partial file counts even if its
    // name starts with a dot.
    QStringList filesInFolder() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(ExportTest, AsciiWorkedExampleWithHeaders) {
    setPoints({{QStringLiteral("0.5"), QStringLiteral("12.25")},
               {QStringLiteral("1.75"), QStringLiteral("3")}});
    QFile old(folder.file(QStringLiteral("out.txt")));  // a file that gets replaced
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The new text is only 45 bytes, three lines of 15, so any of these 500 bytes left behind
    // would break the comparison.
    old.write(QByteArray(500, 'z'));
    old.close();

    CursorLog cursor(&form());
    // Each column is as wide as its longest text plus one space: 2 for the row numbers, 5 for
    // "1.75" and 6 for "12.25", which makes 13 characters before the line end. The corner cell is
    // empty and so comes out as two spaces.
    EXPECT_EQ(exportAscii(MsgResult::Yes), QByteArray("  X    Y     \r\n"
                                                      "1 0.5  12.25 \r\n"
                                                      "2 1.75 3     \r\n"));
    EXPECT_EQ(cursor.shapes, (std::vector{Qt::WaitCursor, Qt::ArrowCursor}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const auto& q = dialogs->messages.front();
    EXPECT_EQ(q.text, kQuestion);
    EXPECT_EQ(q.caption, QStringLiteral("Include Headers?"));
    EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(q.icon, MsgIcon::Information);
}

TEST_F(ExportTest, AsciiLayoutsWithAndWithoutHeaders) {
    struct Case {
        const char* what;
        MsgResult answer;
        int points;
        QByteArray text;  // empty: check the line count only
        int lines;
    };
    // Without headers the number column goes as well as the header row. With no points, the two
    // remaining empty cells still give one space each, hence "  "; with headers, the header row
    // stands alone and no empty row follows. A full table has 100 points, so headers make it 101
    // lines.
    const Case cases[] = {
        {"headers, no points: the header row alone", MsgResult::Yes, 0, " X Y \r\n", 1},
        {"no headers, no points: one empty row", MsgResult::No, 0, "  \r\n", 1},
        {"no headers, two points", MsgResult::No, 2, "0.5 1.25 \r\n1   2.5  \r\n", 2},
        {"no headers, a full table", MsgResult::No, 100, {}, 100},
        {"headers, a full table", MsgResult::Yes, 100, {}, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // setPoints overwrites only the rows it is given, so text from the case before has to be
        // cleared.
        table().ClearNormalCells();
        setPointCount(c.points);
        const QByteArray text = exportAscii(c.answer);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text);
        }
        const QList<QByteArray> lines = text.split('\n');
        // The last line ends in a line feed too, so split() gives one empty piece more than there
        // are lines. Stopping on a wrong count keeps the indexes below in range.
        ASSERT_EQ(lines.size(), c.lines + 1);
        for (int i = 0; i < c.lines; ++i) {
            // The split removed the line feed but not the carriage return, and the space before it
            // is the last column's padding. Equal lengths show that all rows were padded to the
            // same widths.
            EXPECT_TRUE(lines[i].endsWith(" \r")) << i;
            EXPECT_EQ(lines[i].size(), lines[0].size()) << i;
        }
    }
}

TEST_F(ExportTest, AsciiLongHeaderLabelWidensItsColumnOnlyWithHeaders) {
    setPoints({{QStringLiteral("0.5"), QStringLiteral("12.25")},
               {QStringLiteral("1.75"), QStringLiteral("3")}});
    table().SetCells(1, 0, QStringLiteral("Pressure (kPa)"));

    // The label has 14 characters, so its column is 15 wide and "0.5" is followed by 12 spaces.
    // Without headers the label does not count, and "1.75" sets the width to 5.
    EXPECT_EQ(exportAscii(MsgResult::Yes), QByteArray("  Pressure (kPa) Y     \r\n"
                                                      "1 0.5            12.25 \r\n"
                                                      "2 1.75           3     \r\n"));
    EXPECT_EQ(exportAscii(MsgResult::No), QByteArray("0.5  12.25 \r\n"
                                                     "1.75 3     \r\n"));
}

TEST_F(ExportTest, AsciiCancelAtEitherStepWritesNothing) {
    setPointCount(2);
    dialogs->answer(MsgResult::Cancel);
    dialogs->chooseFile(folder.file(QStringLiteral("out.txt")));  // never asked for
    form().ASCIIToolButtonClick();
    EXPECT_TRUE(dialogs->fileRequests.empty());

    // The file choice queued above was not used; left in place, it could answer the next file
    // dialog instead of the cancel.
    dialogs->clear();
    dialogs->answer(MsgResult::Yes);
    dialogs->cancelFile();
    form().ASCIIToolButtonClick();
    EXPECT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(ExportTest, SaveDialogsOfTheThreeExports) {
    struct Case {
        QAction* action;
        QStringList filters;
        QString defaultExt;
        bool confirmOverwrite;
    };
    // The filters alternate a label with its pattern, so four strings make two choices. Only the
    // spreadsheet export leaves out the overwrite confirmation.
    const Case cases[] = {
        {form().ASCII1,
         {QStringLiteral("ASCII Files"), QStringLiteral("*.txt"), QStringLiteral("All Files"),
          QStringLiteral("*.*")},
         QStringLiteral("txt"),
         true},
        {form().FileSaveAsExcel,
         {QStringLiteral("Excel Files"), QStringLiteral("*.xls"), QStringLiteral("All Files"),
          QStringLiteral("*.*")},
         QStringLiteral("xls"),
         false},
        {form().FileSaveAsWord,
         {QStringLiteral("MS Word Files"), QStringLiteral("*.doc"), QStringLiteral("All Files"),
          QStringLiteral("*.*")},
         QStringLiteral("doc"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultExt.toStdString());
        dialogs->clear();
        dialogs->answer(MsgResult::No);  // the ASCII export's header question
        c.action->trigger();             // the dialog is cancelled
        ASSERT_EQ(dialogs->fileRequests.size(), 1u);
        const FileDialogRequest& r = dialogs->fileRequests.front();
        EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(r.title, QString());
        EXPECT_EQ(r.filters, c.filters);
        EXPECT_EQ(r.filterIndex, 1);
        EXPECT_EQ(r.defaultExt, c.defaultExt);
        EXPECT_EQ(r.confirmOverwrite, c.confirmOverwrite);
    }
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(ExportTest, CommandsAreEnabledWithTheirHints) {
    struct Case {
        QAction* action;
        QToolButton* button;
        QString hint;
        // Kept apart from `hint` because the two ASCII texts differ: the button has "Data  To"
        // with two spaces, the action "Data to".
        QString buttonTip;
    };
    const Case cases[] = {
        {form().ASCII1, form().ASCIIToolButton, QStringLiteral("Export Data to ASCII File"),
         QStringLiteral("Export Data  To ASCII File")},
        {form().FileSaveAsExcel, form().ExcelToolButton,
         QStringLiteral("Export Data To Excel File"), QStringLiteral("Export Data To Excel File")},
        {form().FileSaveAsWord, form().WordToolButton, QStringLiteral("Export Data To Word File"),
         QStringLiteral("Export Data To Word File")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.action->isEnabled());
        EXPECT_EQ(c.action->statusTip(), c.hint);
        EXPECT_EQ(c.action->toolTip(), c.hint);
        EXPECT_TRUE(c.button->isEnabled());
        EXPECT_EQ(c.button->toolTip(), c.buttonTip);
    }
}

// The spreadsheet and document exports take the whole table, all 101 rows,
// whatever the point count; the ASCII and document exports show the
// hourglass while they write, the spreadsheet export leaves the pointer.
TEST_F(ExportTest, SpreadsheetAndDocumentTakeTheWholeTable) {
    // Only two points are set, so output of 101 rows cannot come from the point count. The "x"
    // checks that a cell that is no number is exported as text.
    setPoints({{QStringLiteral("0.5"), QStringLiteral("12.25")},
               {QStringLiteral("1.75"), QStringLiteral("x")}});
    // Braces delimit groups in RTF and the degree sign is outside ASCII, so this label shows
    // whether the document export escapes them.
    table().SetCells(2, 0, QStringLiteral("Y {\u00B0}"));
    QStringList before;
    for (int r = 0; r < table().RowCount(); ++r) {
        for (int c = 0; c < table().ColCount(); ++c) {
            before << table().Cells(c, r);
        }
    }

    CursorLog excelCursor(&form());
    dialogs->chooseFile(folder.file(QStringLiteral("data.xls")));
    QTest::mouseClick(form().ExcelToolButton, Qt::LeftButton);
    EXPECT_TRUE(excelCursor.shapes.empty());
    const QJsonObject book = readXls(folder.file(QStringLiteral("data.xls")));
    const QJsonObject sheet = book.value(QStringLiteral("sheets")).toArray().at(0).toObject();
    EXPECT_EQ(sheet.value(QStringLiteral("nrows")).toInt(), 101);
    const QJsonArray rows = sheet.value(QStringLiteral("cells")).toArray();
    ASSERT_EQ(rows.size(), 101);
    EXPECT_EQ(rows[0].toArray()[2].toArray()[1].toString(), QStringLiteral("Y {\u00B0}"));
    EXPECT_EQ(rows[2].toArray()[1].toArray()[1].toDouble(), 1.75);
    EXPECT_EQ(rows[2].toArray()[2].toArray()[1].toString(), QStringLiteral("x"));
    EXPECT_EQ(rows[100].toArray()[0].toArray()[1].toDouble(), 100.0);

    // A new log starts empty, so the shapes checked below belong to the document export alone.
    CursorLog wordCursor(&form());
    dialogs->chooseFile(folder.file(QStringLiteral("data.doc")));
    QTest::mouseClick(form().WordToolButton, Qt::LeftButton);
    EXPECT_EQ(wordCursor.shapes, (std::vector{Qt::WaitCursor, Qt::ArrowCursor}));
    const QByteArray text = rtfAsText(folder.file(QStringLiteral("data.doc")));
    EXPECT_EQ(text.count('\t'), 3 * 101);  // unrtf puts a tab before every cell
    // The text is compared as single bytes, where 0xB0 is the degree sign in Latin-1.
    EXPECT_TRUE(text.contains("\tY {\xB0}"));
    EXPECT_TRUE(text.contains("2\t1.75\tx"));

    EXPECT_TRUE(dialogs->messages.empty());
    QStringList after;
    for (int r = 0; r < table().RowCount(); ++r) {
        for (int c = 0; c < table().ColCount(); ++c) {
            after << table().Cells(c, r);
        }
    }
    // Exporting must only read the table: every cell, headers and row numbers included, is as it
    // was.
    EXPECT_EQ(after, before);
}

// A file that cannot be created is reported with its name by the error
// report; the pointer is the normal arrow again and no file, whole or
// partial, is left behind.
TEST_F(ExportTest, FileThatCannotBeCreatedIsReportedAndLeavesNothing) {
    setPointCount(3);
    // A folder holding the chosen name makes the path exist and yet impossible to open as a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.txt")));
    struct Case {
        const char* what;
        QToolButton* button;
        bool asksHeaders;
        QString path;
    };
    const Case cases[] = {
        {"ASCII into a missing folder", form().ASCIIToolButton, true,
         folder.file(QStringLiteral("missing/out.txt"))},
        {"ASCII onto a folder", form().ASCIIToolButton, true,
         folder.file(QStringLiteral("taken.txt"))},
        {"Excel into a missing folder", form().ExcelToolButton, false,
         folder.file(QStringLiteral("missing/out.xls"))},
        {"Excel onto a folder", form().ExcelToolButton, false,
         folder.file(QStringLiteral("taken.txt"))},
        {"Word into a missing folder", form().WordToolButton, false,
         folder.file(QStringLiteral("missing/out.doc"))},
        {"Word onto a folder", form().WordToolButton, false,
         folder.file(QStringLiteral("taken.txt"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        if (c.asksHeaders) {
            dialogs->answer(MsgResult::Yes);
        }
        dialogs->chooseFile(c.path);
        // The click goes through the button's own connection, unlike exportAscii, which calls the
        // command directly.
        QTest::mouseClick(c.button, Qt::LeftButton);

        // For ASCII the header question is recorded before the error, which makes two messages
        // with the error last.
        ASSERT_EQ(dialogs->messages.size(), c.asksHeaders ? 2u : 1u);
        const auto& error = dialogs->messages.back();
        EXPECT_TRUE(error.text.startsWith(QStringLiteral("Cannot Create file ") + c.path))
            << error.text.toStdString();
        EXPECT_EQ(error.caption, QStringLiteral("Grafelto"));
        EXPECT_EQ(error.icon, MsgIcon::Error);
        EXPECT_EQ(form().cursor().shape(), Qt::ArrowCursor);
        // The folder made above must be the only entry left, and the next check makes sure that
        // nothing was written inside it.
        EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("taken.txt")});
        EXPECT_TRUE(QDir(folder.file(QStringLiteral("taken.txt"))).isEmpty());
    }
}

}  // namespace
