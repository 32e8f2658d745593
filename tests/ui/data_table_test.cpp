/*
 * Drives the main form's data table with mouse, key and context-menu events and checks what
 * reaches the clipboard, the header row and the column widths. The fixture hands out the view,
 * which takes events and gives pixel positions, and the grid behind it, which holds cell texts and
 * the selection. Headers sit in row 0 and the two data columns are 1 and 2, so the first point is
 * at column 1, row 1. The label dialog blocks its command while it is open, so its tests pass
 * their steps as a callback that runs inside the dialog.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "support/qt_printers.h"
#include "table/column_label_dlg.h"

namespace {

class DataTableTest : public AppTest {
protected:
    GridView& table() { return *form().DataGrid; }
    StringGrid& grid() { return table().grid(); }
    TcolumnLabelDlg& labelDlg() { return form().columnLabelDialog(); }

    void putPoints() {
        // Kept as text, since the copy tests expect the cells back character for character: "4E-5"
        // must not turn into another notation. Array rows count from 0 and grid rows from 1, hence
        // n - 1: n = 1 puts 0.5 and 12.25 into row 1.
        const char* values[][2] = {{"0.5", "12.25"}, {"1.75", "3"}, {"-2", "4E-5"}};
        for (int n = 1; n <= 3; ++n) {
            grid().SetCells(1, n, QString::fromUtf8(values[n - 1][0]));
            grid().SetCells(2, n, QString::fromUtf8(values[n - 1][1]));
        }
    }

    QPoint cell(int col, int row) {
        // The model index takes the row first, while the grid's own calls take the column first.
        // The point is in viewport coordinates, so events that use it have to be sent to the
        // viewport and not to the table.
        return table().visualRect(table().model()->index(row, col)).center();
    }

    // Shows the column-label dialog through its command, runs `whileOpen`
    // once it is up and returns when it has closed again. A dialog the test
    // leaves open is closed and reported.
    void withLabelDialog(const std::function<void(TcolumnLabelDlg&)>& whileOpen) {
        bool ran = false;
        // Queued before the command is triggered, because trigger() returns only after the dialog
        // has closed. The zero timer then fires in the event loop that runs while the dialog is
        // up.
        QTimer::singleShot(0, &labelDlg(), [&] {
            ran = true;
            EXPECT_TRUE(labelDlg().isVisible());
            EXPECT_TRUE(labelDlg().isModal());
            whileOpen(labelDlg());
            if (labelDlg().isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                // Without this the trigger() call below would go on waiting and the test would
                // hang instead of failing.
                labelDlg().reject();
            }
        });
        form().labelColumnsAction->trigger();
        // False here means that the command came back without the callback having run, so none of
        // the checks in it took place.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(labelDlg().isVisible());
    }
};

TEST_F(DataTableTest, CopyAndLabelCommandsAreOfferedWhereTheyBelong) {
    EXPECT_TRUE(form().editCopy->isEnabled());
    EXPECT_TRUE(form().labelColumnsAction->isEnabled());
    EXPECT_TRUE(form().CopyToolButton->isEnabled());
    EXPECT_TRUE(form().LabelToolButton->isEnabled());
    EXPECT_EQ(form().labelColumnsAction->text(), QStringLiteral("&Label Columns"));
    const QList<QAction*> popup = form().GridPopupMenu->actions();
    // Fatal on a mismatch, because the lines below index the list. The context-menu test also
    // relies on this order: it triggers the first entry and expects a copy.
    ASSERT_EQ(popup.size(), 3);
    EXPECT_EQ(popup[0], form().editCopy);
    EXPECT_EQ(popup[1], form().editDeletePoint);
    EXPECT_EQ(popup[2], form().filePrintRows);
    EXPECT_EQ(table().editTriggers(), QAbstractItemView::NoEditTriggers);
    // With tab navigation off, Tab leaves the table instead of walking through its cells.
    EXPECT_FALSE(table().tabKeyNavigation());
}

TEST_F(DataTableTest, CtrlCWithTheTableFocusedCopiesTheSelectionThroughTheCommand) {
    // The clipboard text alone could not tell the form's command from the view's own handling of
    // Ctrl+C, so the triggers of the action are counted as well.
    QSignalSpy copies(form().editCopy, &QAction::triggered);
    table().SetFocus();
    // Window activation arrives as an event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().hasFocus(); }));

    // Right after start: the single empty focused cell.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    // An empty text instead of "old" shows that copying an empty cell still replaces the
    // clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(copies.count(), 1);

    putPoints();
    // Rows 1 to 3 dragged with the mouse, ending on row 1 so that the
    // current cell is not the block's last one.
    QTest::mousePress(table().viewport(), Qt::LeftButton, {}, cell(2, 3));
    QTest::mouseMove(table().viewport(), cell(1, 1));
    QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, cell(1, 1));
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    // Columns are parted by tabs. With several rows each one ends in CR LF, the last included; a
    // selection of one row, as in the cases below, gets no line ending.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0.5\t12.25\r\n1.75\t3\r\n-2\t4E-5\r\n"));
    EXPECT_EQ(copies.count(), 2);

    // One row, by Shift+arrows.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell(1, 2));
    // The click put the anchor on column 1 of row 2; Shift+Right stretches the selection to column
    // 2, which gives 1.75 and 3.
    QTest::keyClick(&table(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1.75\t3"));

    // The header row, as Print Data leaves it selected.
    grid().SelectRange(1, 2, 0, 0);
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X\tY"));
    // Four key presses so far, one trigger for each.
    EXPECT_EQ(copies.count(), 4);
}

TEST_F(DataTableTest, ToolbarButtonAndContextMenuCopyTheSelection) {
    putPoints();
    // Column 2 of row 3 alone, the cell that holds 4E-5.
    grid().SelectRange(2, 2, 3, 3);
    QApplication::clipboard()->clear();
    QTest::mouseClick(form().CopyToolButton, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4E-5"));

    grid().SelectRows(1, 1);
    // Row 5 lies outside the selected row 1, so a menu that moved the selection to the cell under
    // the pointer would be noticed.
    const QPoint at = cell(2, 5);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, table().viewport()->mapToGlobal(at));
    QApplication::sendEvent(table().viewport(), &menuEvent);
    // sendEvent delivers the event before it returns, and the menu has to be up by then without
    // blocking the caller.
    ASSERT_TRUE(form().GridPopupMenu->isVisible());
    form().GridPopupMenu->actions().first()->trigger();
    // Triggering an action from code does not close the menu it belongs to.
    form().GridPopupMenu->hide();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.5\t12.25"));
    // Opening the menu left the selection as it was.
    EXPECT_TRUE(grid().Selection() == (GridRect{1, 1, 2, 1}));
}

TEST_F(DataTableTest, LabelDialogHasItsLayout) {
    const TcolumnLabelDlg& d = labelDlg();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Label Columns"));
    EXPECT_EQ(d.size(), QSize(350, 95));
    // Equal limits fix the size of the dialog, so the absolute positions below cannot be upset by
    // resizing.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.Bevel1->geometry(), QRect(8, 8, 249, 73));
    EXPECT_EQ(d.XEdit->geometry(), QRect(120, 13, 121, 24));
    EXPECT_EQ(d.YEdit->geometry(), QRect(120, 47, 121, 24));
    EXPECT_EQ(d.OKBtn->geometry(), QRect(260, 16, 75, 25));
    EXPECT_EQ(d.CancelBtn->geometry(), QRect(260, 46, 75, 25));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Label X Column"));
    EXPECT_EQ(d.Label2->text(), QStringLiteral("Label Y Column"));
    EXPECT_EQ(d.Label1->pos(), QPoint(16, 14));
    EXPECT_EQ(d.Label2->pos(), QPoint(16, 48));
    for (const QLabel* label : {d.Label1, d.Label2}) {
        EXPECT_EQ(label->font().family(), QStringLiteral("Times New Roman"));
        // A size in pixels does not change with the screen's resolution, as one in points would.
        EXPECT_EQ(label->font().pixelSize(), 16);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // Whatever face stands in for Times New Roman, the text clears the
        // edit box beside it.
        EXPECT_LT(label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  d.XEdit->x());
    }
    for (const QLineEdit* edit : {d.XEdit, d.YEdit}) {
        EXPECT_EQ(edit->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(edit->font().pixelSize(), 13);
    }
    EXPECT_EQ(d.XEdit->nextInFocusChain(), d.YEdit);
    EXPECT_EQ(d.OKBtn->text(), QStringLiteral("OK"));
    // The default button is what lets Enter in either edit box accept the dialog.
    EXPECT_TRUE(d.OKBtn->isDefault());
    EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Close"));
    EXPECT_EQ(d.CancelBtn->toolTip(), QStringLiteral("Close Window"));
}

// The first three ways accept the dialog and the last two reject it. EnterInX sends the main
// Return key and EnterInY the keypad's Enter, so both key codes are covered.
enum class Close { EnterInX, EnterInY, OkButton, CloseButton, Escape };

// One run of the dialog, starting from the headers X and Y. headerX and headerY are what the grid
// must show afterwards: a header changes only if the dialog is accepted and its box is not empty.
struct LabelCase {
    const char* name;
    const char* typeX;  // nullptr: leave the box as shown; "" empties it
    const char* typeY;
    Close close;
    const char* headerX;
    const char* headerY;
};

const LabelCase kLabelCases[] = {
    {"Enter in the X box applies both", "Time", "Volts", Close::EnterInX, "Time", "Volts"},
    {"Enter in the Y box applies both", "t", "U", Close::EnterInY, "t", "U"},
    {"OK with an empty X box changes only Y", "", "Temp. °C", Close::OkButton, "X", "Temp. °C"},
    {"OK with both boxes empty changes nothing", "", "", Close::OkButton, "X", "Y"},
    {"labels are taken as typed", "  mV ", nullptr, Close::OkButton, "  mV ", "Y"},
    {"Close changes nothing", "Time", "Volts", Close::CloseButton, "X", "Y"},
    {"Esc changes nothing", "Time", "Volts", Close::Escape, "X", "Y"},
};

TEST_F(DataTableTest, LabelDialogRelabelsTheColumns) {
    for (const LabelCase& c : kLabelCases) {
        SCOPED_TRACE(c.name);
        // The same form serves the whole loop, so the headers must be put back: the first case
        // leaves Time and Volts behind.
        grid().SetCells(1, 0, QStringLiteral("X"));
        grid().SetCells(2, 0, QStringLiteral("Y"));
        withLabelDialog([&](TcolumnLabelDlg& d) {
            // The boxes show the headers in force, the keyboard is in XEdit
            // and typing replaces what it shows.
            EXPECT_EQ(d.XEdit->text(), QStringLiteral("X"));
            EXPECT_EQ(d.YEdit->text(), QStringLiteral("Y"));
            EXPECT_EQ(d.focusWidget(), d.XEdit);
            for (auto [edit, text] : {std::pair{d.XEdit, c.typeX}, {d.YEdit, c.typeY}}) {
                if (text == nullptr) {
                    continue;
                }
                // The box is emptied by a key of its own because typing "" sends no keys and would
                // leave the old label standing.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, QString::fromUtf8(text));
            }
            switch (c.close) {
            case Close::EnterInX:
                QTest::keyClick(d.XEdit, Qt::Key_Return);
                break;
            case Close::EnterInY:
                QTest::keyClick(d.YEdit, Qt::Key_Enter);
                break;
            case Close::OkButton:
                QTest::mouseClick(d.OKBtn, Qt::LeftButton);
                break;
            case Close::CloseButton:
                QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
                break;
            case Close::Escape:
                // Sent to the box that has the focus, so the key has to find its way from there up
                // to the dialog.
                QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
                break;
            }
        });
        EXPECT_EQ(grid().Cells(1, 0), QString::fromUtf8(c.headerX));
        EXPECT_EQ(grid().Cells(2, 0), QString::fromUtf8(c.headerY));
    }
}

TEST_F(DataTableTest, TypingReplacesTheShownLabelAndReopeningShowsTheLabelsInForce) {
    withLabelDialog([](TcolumnLabelDlg& d) {
        // Nothing is selected here first: getting "Time", with no X before or after it, depends on
        // the dialog opening with the old label selected.
        QTest::keyClicks(d.XEdit, QStringLiteral("Time"));
        EXPECT_EQ(d.XEdit->text(), QStringLiteral("Time"));
        QTest::keyClick(d.XEdit, Qt::Key_Return);
    });
    EXPECT_EQ(grid().Cells(1, 0), QStringLiteral("Time"));
    withLabelDialog([](TcolumnLabelDlg& d) {
        QTest::keyClicks(d.XEdit, QStringLiteral("Discarded"));
        QTest::keyClick(d.XEdit, Qt::Key_Escape);
    });
    // The third opening must show "Time" and not the text typed before Esc, so the boxes are
    // filled from the headers on each opening.
    withLabelDialog([](TcolumnLabelDlg& d) {
        EXPECT_EQ(d.XEdit->text(), QStringLiteral("Time"));
        EXPECT_EQ(d.YEdit->text(), QStringLiteral("Y"));
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
}

TEST_F(DataTableTest, RelabellingFitsTheColumnButNeverBelowSeventyPixels) {
    auto relabel = [&](const QString& x, const QString& y) {
        withLabelDialog([&](TcolumnLabelDlg& d) {
            d.XEdit->setText(x);
            d.YEdit->setText(y);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
    };
    const QString longLabel = QStringLiteral("Pressure at the inlet (kPa)");
    relabel(longLabel, QString());
    // Measured with the grid's own function, so the expected width holds for whatever font is
    // installed.
    EXPECT_EQ(table().columnWidth(1), grid().cellTextWidth(longLabel));
    EXPECT_GT(table().columnWidth(1), 70);
    EXPECT_EQ(table().columnWidth(2), 70);  // an empty box leaves its column alone

    relabel(QStringLiteral("p"), QStringLiteral("q"));
    // The column has to shrink again from the long label's width, so fitting does more than widen.
    EXPECT_EQ(table().columnWidth(1), 70);
    EXPECT_EQ(table().columnWidth(2), 70);

    // A value wider than the label keeps the column that wide.
    const QString wide = QStringLiteral("-1.23456789012345E-300");
    grid().SetCells(2, 1, wide);
    relabel(QString(), QStringLiteral("Flow"));
    EXPECT_EQ(table().columnWidth(2), grid().cellTextWidth(wide));
    // Column 0 stays at 50, below the minimum, which applies to the relabelled columns.
    EXPECT_EQ(table().columnWidth(0), 50);
}

}  // namespace
