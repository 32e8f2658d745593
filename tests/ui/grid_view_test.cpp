#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "calibration/calibration_table.h"
#include "platform/grid_view.h"
#include "support/qt_printers.h"
#include "table/data_table.h"

namespace {

// A grid view alone in a window, with a line edit beside it to take the
// focus away, driven with QTest mouse and key events.
class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override { makeView(false); }

    void makeView(bool calibrationTable) {
        // The view shows a grid it does not own: the old window goes before
        // the grid it showed.
        window.reset();
        if (calibrationTable) {
            shown = std::make_unique<StringGrid>(CalibrationTable::kColCount,
                                                 CalibrationTable::kRowCount);
            CalibrationTable::configure(*shown);
            CalibrationTable::initialise(*shown);
        } else {
            shown = std::make_unique<StringGrid>(DataTable::kColCount, DataTable::kRowCount);
            DataTable::configure(*shown);
            DataTable::initialise(*shown);
        }
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        view = new GridView(*shown);
        other = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(other);
        window->resize(400, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        view->setFocus();
    }

    StringGrid& grid() { return view->grid(); }
    QPoint cell(int col, int row) const {
        return view->visualRect(view->model()->index(row, col)).center();
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, cell(col, row));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view, k, mods); }
    // Types as a user does: the first key opens the cell editor, which then
    // has the keyboard.
    void type(const QString& text) {
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target != nullptr ? target : view, ch.toLatin1());
        }
    }
    GridRect block(int l, int t, int r, int b) const { return GridRect{l, t, r, b}; }
    bool viewSelects(int col, int row) const {
        return view->selectionModel()->isSelected(view->model()->index(row, col));
    }

    std::unique_ptr<StringGrid> shown;
    std::unique_ptr<QWidget> window;
    GridView* view = nullptr;
    QLineEdit* other = nullptr;
};

void expectSelection(const StringGrid& g, const GridRect& r) {
    const GridRect s = g.Selection();
    EXPECT_TRUE(s == r) << "selection " << s.Left << "," << s.Top << " - " << s.Right << ","
                        << s.Bottom << ", expected " << r.Left << "," << r.Top << " - " << r.Right
                        << "," << r.Bottom;
}

TEST_F(GridViewTest, StartsWithTheFirstNormalCellSelectedAndCurrent) {
    expectSelection(grid(), block(1, 1, 1, 1));
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));
    EXPECT_TRUE(viewSelects(1, 1));
}

TEST_F(GridViewTest, FixedCellsCannotBeSelectedByMouse) {
    click(2, 3);
    for (auto [c, r] : {std::pair{1, 0}, {0, 5}, {0, 0}}) {
        click(c, r);
        expectSelection(grid(), block(2, 3, 2, 3));
    }
    EXPECT_EQ(view->currentIndex(), view->model()->index(3, 2));
}

TEST_F(GridViewTest, DraggingSelectsABlockAndStopsAtTheFixedCells) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell(1, 2));
    QTest::mouseMove(view->viewport(), cell(2, 4));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell(2, 4));
    expectSelection(grid(), block(1, 2, 2, 4));
    EXPECT_EQ(grid().focusCol(), 2);
    EXPECT_EQ(grid().focusRow(), 4);

    // A drag up into the header row and across the number column.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell(2, 3));
    QTest::mouseMove(view->viewport(), cell(1, 1));
    QTest::mouseMove(view->viewport(), cell(0, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell(0, 0));
    expectSelection(grid(), block(1, 1, 2, 3));

    // A drag that shrinks again gives the smaller block.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell(1, 1));
    QTest::mouseMove(view->viewport(), cell(2, 5));
    QTest::mouseMove(view->viewport(), cell(1, 2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell(1, 2));
    expectSelection(grid(), block(1, 1, 1, 2));
}

TEST_F(GridViewTest, ShiftExtendsTheBlockAndCtrlDoesNotSplitIt) {
    click(1, 2);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    expectSelection(grid(), block(1, 2, 2, 4));
    key(Qt::Key_Up, Qt::ShiftModifier);
    expectSelection(grid(), block(1, 2, 2, 3));

    click(2, 6, Qt::ShiftModifier);
    expectSelection(grid(), block(1, 2, 2, 6));

    // Ctrl+click starts a new block rather than adding or removing a cell.
    click(2, 8, Qt::ControlModifier);
    expectSelection(grid(), block(2, 8, 2, 8));
    click(2, 8, Qt::ControlModifier);
    expectSelection(grid(), block(2, 8, 2, 8));
}

TEST_F(GridViewTest, ArrowKeysStopAtTheFixedRowAndColumn) {
    click(1, 1);
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    key(Qt::Key_Home);
    expectSelection(grid(), block(1, 1, 1, 1));
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    expectSelection(grid(), block(1, 1, 1, 1));
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    expectSelection(grid(), block(2, 2, 2, 2));
    key(Qt::Key_A, Qt::ControlModifier);
    expectSelection(grid(), block(1, 1, 2, 100));
}

TEST_F(GridViewTest, ClickingBesideTheCellsKeepsACellSelected) {
    click(2, 2);
    const QPoint beside(view->columnViewportPosition(2) + view->columnWidth(2) + 5, cell(2, 2).y());
    ASSERT_LT(beside.x(), view->viewport()->width());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, beside);
    expectSelection(grid(), block(2, 2, 2, 2));
    EXPECT_TRUE(viewSelects(2, 2));
}

TEST_F(GridViewTest, TheRightButtonLeavesTheSelectionAlone) {
    grid().SelectRange(1, 2, 1, 3);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell(2, 7));
    expectSelection(grid(), block(1, 1, 2, 3));
}

TEST_F(GridViewTest, AProgramSelectionShowsInTheViewAndMovesTheCurrentCell) {
    grid().SelectRows(4, 3);
    for (int r = 4; r <= 6; ++r) {
        EXPECT_TRUE(viewSelects(1, r));
        EXPECT_TRUE(viewSelects(2, r));
    }
    EXPECT_FALSE(viewSelects(1, 1));
    EXPECT_EQ(view->currentIndex(), view->model()->index(4, 1));
    // Shift+Down then extends from the new current cell.
    key(Qt::Key_Down, Qt::ShiftModifier);
    expectSelection(grid(), block(1, 4, 1, 5));

    view->setCurrentCell(2, 90);
    expectSelection(grid(), block(2, 90, 2, 90));
    EXPECT_EQ(view->currentIndex(), view->model()->index(90, 2));
    EXPECT_TRUE(view->viewport()->rect().contains(cell(2, 90)));
}

TEST_F(GridViewTest, CtrlCCopiesTheSelectionNotTheCurrentCell) {
    grid().SetCells(1, 1, QStringLiteral("0.5"));
    grid().SetCells(2, 1, QStringLiteral("12.25"));
    grid().SetCells(1, 2, QStringLiteral("1.75"));
    grid().SetCells(2, 2, QStringLiteral("3"));
    click(2, 2);
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(view->currentIndex(), view->model()->index(1, 1));
    QApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.5\t12.25\r\n1.75\t3\r\n"));
}

TEST_F(GridViewTest, FollowsTheGridsSizesAndKeepsTheSelectionWhenAColumnIsFitted) {
    EXPECT_EQ(view->columnWidth(0), 50);
    EXPECT_EQ(view->columnWidth(1), 70);
    EXPECT_EQ(view->rowHeight(0), 21);
    EXPECT_EQ(view->rowHeight(100), 21);
    EXPECT_EQ(view->font().pixelSize(), 11);
    grid().SelectRange(1, 2, 2, 3);
    grid().SetCells(1, 0, QStringLiteral("A label far wider than seventy pixels"));
    grid().AutoSizeCol(1);
    EXPECT_EQ(view->columnWidth(1), grid().ColWidths(1));
    EXPECT_GT(view->columnWidth(1), 70);
    grid().SetRowHeights(5, 40);
    EXPECT_EQ(view->rowHeight(5), 40);
    expectSelection(grid(), block(1, 2, 2, 3));
    EXPECT_TRUE(viewSelects(2, 3));
    // A change of size keeps the view's selection; a new row count keeps the
    // grid's.
    grid().SetRowCount(120);
    EXPECT_EQ(view->model()->rowCount(), 120);
    EXPECT_EQ(view->rowHeight(119), 21);
    EXPECT_EQ(view->columnWidth(1), grid().ColWidths(1));
    EXPECT_TRUE(viewSelects(2, 3));
}

// Cells are drawn once and copied afterwards; a cell whose text, place,
// alignment or selection changed must look exactly as in a view that draws
// the grid for the first time.
TEST_F(GridViewTest, RedrawnCellsMatchAFreshView) {
    window->resize(400, 700);
    view->setFixedSize(300, 300);
    for (int r = 1; r <= 5; ++r) {
        grid().SetCells(1, r, QString::number(r * 1.5));
        grid().SetCells(2, r, QString::number(r * 100));
    }
    grid().SelectRows(2, 1);
    other->setFocus();
    view->viewport()->repaint();
    const QRect moved = view->visualRect(view->model()->index(4, 1));
    const QImage before = view->viewport()->grab(moved).toImage();
    // As a delete of row 2 does: the rows below move up, the last one empties.
    for (int r = 2; r <= 5; ++r) {
        grid().SetCells(1, r, grid().Cells(1, r + 1));
        grid().SetCells(2, r, grid().Cells(2, r + 1));
    }
    grid().SelectRows(3, 1);
    grid().SetAlignments(2, 1, TAlignment::taRightJustify);
    grid().SetCells(1, 0, QStringLiteral("Time"));
    auto* fresh = new GridView(*shown);
    fresh->setFixedSize(300, 300);
    window->layout()->addWidget(fresh);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    view->viewport()->repaint();
    fresh->viewport()->repaint();
    const QImage seen = view->viewport()->grab().toImage();
    const QImage first = fresh->viewport()->grab().toImage();
    ASSERT_EQ(seen.size(), first.size());
    EXPECT_TRUE(seen == first);
    // The cell took the text of the one below it.
    EXPECT_FALSE(view->viewport()->grab(moved).toImage() == before);
}

// A text the view has not drawn before (a capture's new values) is drawn
// straight as one line of text, not through a cached picture; it looks
// exactly as the same cell drawn again from its picture, in every
// alignment, selected or not, in a fixed cell and elided (and at a pixel
// ratio other than 1, where every cell goes through its picture).
TEST_F(GridViewTest, ANewTextLooksAsTheSameCellDrawnAgain) {
    window->resize(400, 700);
    view->setFixedSize(300, 300);
    other->setFocus();
    const TAlignment alignments[] = {TAlignment::taLeftJustify, TAlignment::taRightJustify,
                                     TAlignment::taCenter};
    for (int r = 1; r <= 6; ++r) {
        grid().SetCells(1, r, QString::number(r * 1.37391, 'g', 6));
        grid().SetCells(2, r, QString::number(-r * 1024.173, 'g', 6));
        grid().SetAlignments(1, r, alignments[r % 3]);
        grid().SetAlignments(2, r, alignments[(r + 1) % 3]);
    }
    grid().SetCells(1, 7, QStringLiteral("3599.514731234567890123"));  // wider than its column
    grid().SetCells(1, 0, QStringLiteral("Time (s)"));
    grid().SelectRows(3, 1);
    const int before = view->cellsDrawnStraight();
    const QImage first = view->viewport()->grab().toImage();
    // At a pixel ratio other than 1 every cell goes through its picture.
    if (view->viewport()->devicePixelRatioF() == 1.0) {
        EXPECT_GE(view->cellsDrawnStraight(), before + 12);
    } else {
        EXPECT_EQ(view->cellsDrawnStraight(), before);
    }
    const QImage again = view->viewport()->grab().toImage();
    const QImage third = view->viewport()->grab().toImage();
    ASSERT_EQ(first.size(), again.size());
    int wrong = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (first.pixel(x, y) != again.pixel(x, y) && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(again == third);
}

// The cells keep the active colours when the window loses the keyboard, so
// a change of the window's state repaints none of them: at start the window
// manager activates the window just after its first paint.
TEST_F(GridViewTest, LooksTheSameWhetherItsWindowIsActiveOrNotAndIsNotRepaintedForIt) {
    grid().SetCells(1, 1, QStringLiteral("1.5"));
    grid().SetCells(2, 1, QStringLiteral("-2"));
    grid().SetCells(1, 0, QStringLiteral("X"));
    grid().SelectRows(2, 1);
    other->setFocus();  // the focused cell's frame does change with the window
    QApplication::processEvents();
    const QImage active = view->viewport()->grab().toImage();

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } count;
    view->viewport()->installEventFilter(&count);
    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent change(type);
        QCoreApplication::sendEvent(view->viewport(), &change);
        QApplication::processEvents();
    }
    EXPECT_EQ(count.paints, 0);
    view->viewport()->removeEventFilter(&count);

    // A style whose selection goes pale in an inactive window.
    QPalette pale = view->palette();
    pale.setColor(QPalette::Inactive, QPalette::Highlight, QColor(230, 230, 230));
    pale.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    view->setPalette(pale);
    QApplication::processEvents();
    const QImage paleActive = view->viewport()->grab().toImage();
    EXPECT_TRUE(paleActive == active);
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_TRUE(view->viewport()->grab().toImage() == active);
}

TEST_F(GridViewTest, DrawsHeadersGridLinesAndTheSelection) {
    grid().SetCells(2, 3, QStringLiteral("1"));
    grid().SelectRange(1, 2, 0, 0);  // as Print Data leaves it: the header row
    view->viewport()->repaint();
    const QImage image = view->viewport()->grab().toImage();
    const QPalette pal = view->palette();
    auto pixel = [&](QPoint p) { return QColor(image.pixel(p)); };
    const QRect header = view->visualRect(view->model()->index(0, 1));
    const QRect number = view->visualRect(view->model()->index(4, 0));
    const QRect normal = view->visualRect(view->model()->index(4, 1));
    // Silver one-pixel lines on the right and bottom of every cell.
    EXPECT_EQ(pixel({normal.right(), normal.center().y()}), QColor(192, 192, 192));
    EXPECT_EQ(pixel({normal.center().x(), normal.bottom()}), QColor(192, 192, 192));
    EXPECT_EQ(pixel({number.right(), number.center().y()}), QColor(192, 192, 192));
    EXPECT_NE(pixel({normal.right() - 1, normal.center().y()}), QColor(192, 192, 192));
    // The number column on the button face, a normal cell on the base colour.
    EXPECT_EQ(pixel(number.topLeft() + QPoint(1, 1)),
              pal.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(pixel(normal.topLeft() + QPoint(1, 1)), pal.color(QPalette::Active, QPalette::Base));
    // Row numbers in the button text colour, not greyed out like disabled
    // text: the darkest pixel of the number is as dark as that colour.
    int darkest = 255;
    for (int y = number.top(); y < number.bottom(); ++y) {
        for (int x = number.left(); x < number.right(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_LE(darkest, qGray(pal.color(QPalette::Active, QPalette::ButtonText).rgb()) + 40);
    // The header cells a program selected are drawn in the highlight colour.
    EXPECT_EQ(pixel(header.topLeft() + QPoint(1, 1)),
              pal.color(QPalette::Active, QPalette::Highlight));
    // Also when another widget has the focus.
    other->setFocus();
    grid().SelectRange(1, 1, 4, 4);
    view->viewport()->repaint();
    const QImage unfocused = view->viewport()->grab().toImage();
    EXPECT_EQ(QColor(unfocused.pixel(normal.topLeft() + QPoint(1, 1))),
              pal.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(GridViewTest, TheWheelScrolls) {
    ASSERT_EQ(view->verticalScrollBar()->value(), 0);
    const QPoint at = cell(1, 3);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

TEST_F(GridViewTest, AReadOnlyGridIgnoresTypingAndTabLeavesIt) {
    grid().SetCells(1, 4, QStringLiteral("42"));
    click(1, 1);
    // Typing neither edits nor jumps to a cell that starts with the text.
    QTest::keyClicks(view, QStringLiteral("42"));
    key(Qt::Key_F2);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(grid().Cells(1, 1), QString());
    expectSelection(grid(), block(1, 1, 1, 1));
    ASSERT_TRUE(view->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    expectSelection(grid(), block(1, 1, 1, 1));
}

TEST_F(GridViewTest, TabMovesFromCellToCellInAnEditableGridAndCommitsTheText) {
    makeView(true);
    view->setCurrentCell(3, 1);
    type(QStringLiteral("12"));
    ASSERT_TRUE(view->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid().Cells(3, 1), QStringLiteral("12"));
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 4));
    expectSelection(grid(), block(4, 1, 4, 1));
    // Tab at the end of a row goes on to the next row's first normal cell.
    type(QStringLiteral("7.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid().Cells(4, 1), QStringLiteral("7.5"));
    EXPECT_EQ(view->currentIndex(), view->model()->index(2, 1));
    // Shift+Tab goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 4));
    // Fixed cells take no text.
    EXPECT_FALSE(view->model()->setData(view->model()->index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(grid().Cells(1, 0), QStringLiteral("Pixel X"));
}

TEST_F(GridViewTest, CommitEditHandsTheTypedTextToTheGrid) {
    makeView(true);
    view->setCurrentCell(3, 2);
    type(QStringLiteral("-0.25"));
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(grid().Cells(3, 2), QString());
    view->commitEdit();
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(grid().Cells(3, 2), QStringLiteral("-0.25"));
    view->commitEdit();  // nothing open: nothing happens
    EXPECT_EQ(grid().Cells(3, 2), QStringLiteral("-0.25"));

    // Making another cell current also commits the open editor.
    type(QStringLiteral("8"));
    ASSERT_TRUE(view->isEditing());
    view->setCurrentCell(3, 3);
    EXPECT_EQ(grid().Cells(3, 2), QStringLiteral("8"));
}

TEST_F(GridViewTest, SetFocusGivesTheGridTheKeyboard) {
    other->setFocus();
    ASSERT_FALSE(view->hasFocus());
    view->SetFocus();
    EXPECT_TRUE(view->hasFocus());
}

}  // namespace

namespace {

// A text wider than its column shows whole as the cell's tooltip; one that
// fits needs none.
TEST_F(GridViewTest, ATextWiderThanItsColumnShowsWholeAsTheTooltip) {
    grid().SetCells(1, 1, QStringLiteral("3599.514732861"));
    grid().SetCells(2, 1, QStringLiteral("7"));
    grid().SetColWidths(1, 40);
    const QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->data(model->index(1, 1), Qt::ToolTipRole).toString(),
              QStringLiteral("3599.514732861"));
    EXPECT_FALSE(model->data(model->index(1, 2), Qt::ToolTipRole).isValid());
}

}  // namespace
