/*
 * Exercises the CSV exports from the menu down to the bytes on disk. Each export test puts points
 * straight into the data table, queues the answers for the dialogs it expects, triggers the menu
 * action, and then checks the dialogs asked for and the file written. Answers must be queued
 * before the trigger.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolBar>

#include "app/form1.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"

namespace {

// A file that cannot be opened reads as empty, so an export that wrote nothing fails the
// comparison of contents.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CsvCommandsTest : public AppTest {
protected:
    // Point i goes to grid row i + 1, below the headings, with X in column 1 and Y in column 2.
    // The document's point count is kept apart from the cells and has to be set along with them.
    void setPoints(const QList<std::pair<QString, QString>>& points) {
        StringGrid& table = form().DataGrid->grid();
        for (qsizetype i = 0; i < points.size(); ++i) {
            table.SetCells(1, int(i) + 1, points[i].first);
            table.SetCells(2, int(i) + 1, points[i].second);
        }
        form().document.state.pointCount = int(points.size());
    }
};

TEST_F(CsvCommandsTest, EntriesFollowTheOtherExportsInTheMenuOnly) {
    const QList<QAction*> entries = form().ExportData1->actions();
    // Stops the test here if entries are missing, since the indexes 3 to 5 below would run past
    // the list.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[3]->text(), QStringLiteral("&CSV"));
    EXPECT_EQ(entries[4]->text(), QStringLiteral("CSV (All C&urves)..."));
    EXPECT_EQ(entries[5]->text(), QStringLiteral("&Resampled CSV..."));
    EXPECT_TRUE(entries[3]->isEnabled());
    EXPECT_TRUE(entries[4]->isEnabled());
    EXPECT_TRUE(entries[5]->isEnabled());
    for (QAction* a : form().ToolBar1->actions()) {
        EXPECT_NE(a, form().FileSaveAsCsv);
        EXPECT_NE(a, form().FileSaveAsResampledCsv);
    }
}

TEST_F(CsvCommandsTest, CsvWritesTheTableUnderThePicturesName) {
    // Two dots in the name show that only the last suffix is replaced: chart.v2.png suggests
    // chart.v2.csv.
    putPicture(QImage(10, 10, QImage::Format_RGB32), folder.file(QStringLiteral("chart.v2.png")));
    setPoints({{QStringLiteral("0.5"), QStringLiteral("1,25")}});
    const QString path = folder.file(QStringLiteral("out.csv"));
    dialogs->chooseFile(path);
    form().FileSaveAsCsv->trigger();

    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const FileDialogRequest& r = dialogs->fileRequests.front();
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.filters,
              (QStringList{QStringLiteral("CSV File (*.csv)"), QStringLiteral("*.csv")}));
    EXPECT_EQ(r.fileName, QStringLiteral("chart.v2.csv"));
    EXPECT_TRUE(dialogs->messages.empty());
    // The value 1,25 contains the separator and is therefore quoted; lines end in CR LF.
    EXPECT_EQ(readFile(path), QByteArray("X,Y\r\n0.5,\"1,25\"\r\n"));
}

TEST_F(CsvCommandsTest, ResampledCsvOnALogAxis) {
    form().SemiLogYAxis->trigger();
    setPoints(
        {{QStringLiteral("2"), QStringLiteral("100")}, {QStringLiteral("0"), QStringLiteral("1")}});
    const QString path = folder.file(QStringLiteral("even.csv"));
    dialogs->fillForm({QStringLiteral("-1"), QStringLiteral("3"), QStringLiteral("1"), QString()});
    dialogs->chooseFile(path);
    form().FileSaveAsResampledCsv->trigger();

    ASSERT_EQ(dialogs->formRequests.size(), 1u);
    EXPECT_EQ(
        dialogs->formRequests.front().labels.mid(0, 3),
        (QStringList{QStringLiteral("From X"), QStringLiteral("To X"), QStringLiteral("Step")}));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    // The points, entered in falling X, are put in order. Between Y = 1 and Y = 100 the value at X
    // = 1 is 10, halfway on the log scale, where a linear axis would give 50.5. The requested -1
    // and 3 lie outside the data and get no row.
    EXPECT_EQ(readFile(path), QByteArray("X,Y\r\n0,1\r\n1,10\r\n2,100\r\n"));
}

TEST_F(CsvCommandsTest, ResampledCsvReportsABadCellBeforeAsking) {
    // The second point has a malformed X and an empty Y; the one message names X, and counts rows
    // from 1.
    setPoints({{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("1.5.2"), QString()}});
    form().FileSaveAsResampledCsv->trigger();
    EXPECT_TRUE(dialogs->formRequests.empty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.front().text,
              QStringLiteral("Row 2, column X: '1.5.2' is not a valid floating point value"));
    EXPECT_EQ(dialogs->messages.front().caption, QStringLiteral("Grafelto"));
    EXPECT_TRUE(dialogs->fileRequests.empty());
}

}  // namespace
