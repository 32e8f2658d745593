/*
 * Holds the cells row after row in one vector and keeps sizes, fixed counts, selection and focus
 * in step with the column and row counts. Changes are stored first and then announced by a signal,
 * so a slot that reads the grid back sees the new state. Single text writes and row shifts can be
 * gathered between beginBatch and endBatch into one enclosing block, while the clearing and
 * copying methods signal at once even inside a batch. The clipboard and ASCII exports are built
 * from the same cell texts and change nothing in the grid.
 */
#include "platform/string_grid.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>

#include "platform/durable_file.h"
#include "platform/errors.h"

namespace {

// Space left and right of a cell's text, in pixels, when a column is fitted
// to its text.
constexpr int kCellMargin = 4;

// Ids run 65536, 65552, 65568 and so on. The atomic counter keeps them distinct when grids are
// created on several threads; relaxed order is enough because no other data depends on it.
std::int32_t nextHandleId() {
    static std::atomic<std::int32_t> next{0x10000};
    return next.fetch_add(0x10, std::memory_order_relaxed);
}

void checkCounts(int colCount, int rowCount) {
    // The product is taken in 64 bits because 4096 columns by 1048576 rows is 2^32, too large for
    // an int. The cell limit of 4194304 is the tighter one for wide grids: 4096 columns leave room
    // for 1024 rows.
    if (colCount < 1 || rowCount < 1 || colCount > StringGrid::kMaxColCount ||
        rowCount > StringGrid::kMaxRowCount ||
        std::int64_t(colCount) * rowCount > StringGrid::kMaxCellCount) {
        throw GrafeltoError(QStringLiteral("A grid of %1 columns and %2 rows is not possible.")
                                .arg(colCount)
                                .arg(rowCount));
    }
}

// The part of a cell's text that goes into one line of the ASCII export: up
// to its first line break. A line feed ends the line as a carriage return
// does, so that no break inside a cell splits a line of the file and every
// line keeps the same length.
QString firstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            return text.left(i);
        }
    }
    return text;
}

// Counts code points, not UTF-16 units: the low half of a surrogate pair is skipped, so "a"
// followed by one emoji outside the basic plane is 3 units but 2 characters. A surrogate without
// its partner counts as one.
qsizetype characterCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++n;
        }
    }
    return n;
}

}  // namespace

StringGrid::StringGrid(int colCount, int rowCount, QObject* parent)
    : QObject(parent), handleId_(nextHandleId()) {
    // Starts from 0 by 0, so this takes the full rebuild below and throws for impossible counts.
    // In a grid of one column or one row the initial fixed count of 1 drops to 0.
    resize(colCount, rowCount);
}

StringGrid::~StringGrid() = default;

void StringGrid::resize(int colCount, int rowCount) {
    // Checked before anything is touched, so a refused size leaves the grid as it was.
    checkCounts(colCount, rowCount);
    if (colCount == colCount_ && rowCount == rowCount_) {
        return;
    }
    if (colCount == colCount_ && rowCount_ > 0 && rowCount > 0) {
        // Rows only: they are stored one after another, so the kept ones
        // stay where they are, and a table that grows a row at a time
        // grows in amortised constant time.
        const int oldCount = rowCount_;
        cells_.resize(std::size_t(colCount) * std::size_t(rowCount));
        rowCount_ = rowCount;
        rowHeights_.resize(std::size_t(rowCount), defaultRowHeight_);
        // At least one normal row must remain: with 3 fixed rows, shrinking to 2 leaves 1 fixed.
        // This comes before the next two steps because both use fixedRows_ as their lower bound,
        // and std::clamp needs that bound not to exceed the upper one.
        fixedRows_ = std::clamp(fixedRows_, 0, rowCount_ - 1);
        selection_ = clampToNormal(selection_);
        focusRow_ = std::clamp(focusRow_, fixedRows_, rowCount_ - 1);
        emit rowCountChanged(oldCount, rowCount);
        return;
    }
    // A new column count changes the index of nearly every cell: column 1 of row 2 is at 11 with 5
    // columns but at 13 with 6. The kept cells are therefore moved into a fresh array.
    std::vector<Cell> cells(std::size_t(colCount) * std::size_t(rowCount));
    const int keepCols = std::min(colCount, colCount_);
    const int keepRows = std::min(rowCount, rowCount_);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c) {
            // index() still works with the old colCount_ here, so the new counts may be stored
            // only after this loop. Moving a cell takes its property record along without
            // reallocating it.
            cells[std::size_t(r) * std::size_t(colCount) + std::size_t(c)] =
                std::move(cells_[index(c, r)]);
        }
    }
    cells_ = std::move(cells);
    colCount_ = colCount;
    rowCount_ = rowCount;
    colWidths_.resize(std::size_t(colCount), defaultColWidth_);
    rowHeights_.resize(std::size_t(rowCount), defaultRowHeight_);
    // The fixed counts are settled before the selection and the focus, which are clamped against
    // them.
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    fixedCols_ = std::max(fixedCols_, 0);
    fixedRows_ = std::max(fixedRows_, 0);
    selection_ = clampToNormal(selection_);
    focusCol_ = std::clamp(focusCol_, fixedCols_, colCount_ - 1);
    focusRow_ = std::clamp(focusRow_, fixedRows_, rowCount_ - 1);
    emit layoutChanged();
}

void StringGrid::SetColCount(int count) {
    resize(count, rowCount_);
}
void StringGrid::SetRowCount(int count) {
    resize(colCount_, count);
}

// Raising the count pushes the selection and the focus out of the newly fixed columns; lowering it
// leaves a block of normal cells where it was. One column always stays normal.
void StringGrid::SetFixedCols(int count) {
    fixedCols_ = std::clamp(count, 0, colCount_ - 1);
    selection_ = clampToNormal(selection_);
    focusCol_ = std::max(focusCol_, fixedCols_);
    emit layoutChanged();
}

void StringGrid::SetFixedRows(int count) {
    fixedRows_ = std::clamp(count, 0, rowCount_ - 1);
    selection_ = clampToNormal(selection_);
    focusRow_ = std::max(focusRow_, fixedRows_);
    emit layoutChanged();
}

QString StringGrid::Cells(int col, int row) const {
    return inRange(col, row) ? cells_[index(col, row)].text : QString();
}

void StringGrid::SetCells(int col, int row, const QString& text) {
    if (!inRange(col, row)) {
        return;
    }
    Cell& cell = cells_[index(col, row)];
    // Writing the same text again sends no signal and does not mark an open batch as changed.
    if (cell.text == text) {
        return;
    }
    cell.text = text;
    if (batch_ > 0) {
        noteBlock(col, row, col, row);
        return;
    }
    emit cellChanged(col, row);
}

// Outside a batch the block is announced at once. Inside one it only widens the remembered
// rectangle: changes at column 1, row 2 and at column 4, row 9 become columns 1 to 4, rows 2 to 9,
// so the final block can include cells that did not change.
void StringGrid::noteBlock(int left, int top, int right, int bottom) {
    if (batch_ == 0) {
        emit blockChanged(left, top, right, bottom);
        return;
    }
    if (!batchChanged_) {
        batchChanged_ = true;
        batchLeft_ = left;
        batchRight_ = right;
        batchTop_ = top;
        batchBottom_ = bottom;
        return;
    }
    batchLeft_ = std::min(batchLeft_, left);
    batchRight_ = std::max(batchRight_, right);
    batchTop_ = std::min(batchTop_, top);
    batchBottom_ = std::max(batchBottom_, bottom);
}

void StringGrid::shiftUp(int firstCol, int lastCol, int fromRow, int toRow, int by) {
    shiftRows(firstCol, lastCol, fromRow, toRow, by, true);
}

void StringGrid::shiftDown(int firstCol, int lastCol, int fromRow, int toRow, int by) {
    shiftRows(firstCol, lastCol, fromRow, toRow, by, false);
}

// Moving up by 2 within rows 2 to 6, rows 2, 3 and 4 take the texts of 4, 5 and 6, and rows 5 and
// 6 become empty. The range is first cut to the grid, and `by` to the height of the range, so a
// larger shift simply empties the block and the row arithmetic cannot overflow.
void StringGrid::shiftRows(int firstCol, int lastCol, int fromRow, int toRow, int by, bool up) {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, colCount_ - 1);
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, rowCount_ - 1);
    if (firstCol > lastCol || fromRow > toRow || by <= 0) {
        return;
    }
    by = std::min(by, toRow - fromRow + 1);
    // The rows are visited the way the texts move, so that each text is
    // taken before its row is written.
    for (int k = 0; k <= toRow - fromRow; ++k) {
        const int row = up ? fromRow + k : toRow - k;
        const int source = up ? row + by : row - by;
        for (int col = firstCol; col <= lastCol; ++col) {
            QString& text = cells_[index(col, row)].text;
            // The source is tested against the range, not the grid, so texts of rows outside the
            // range are never drawn in.
            if (source >= fromRow && source <= toRow) {
                text = std::move(cells_[index(col, source)].text);
            } else {
                // A moved-from text has no content to rely on, so the vacated rows are emptied
                // explicitly.
                text.clear();
            }
        }
    }
    noteBlock(firstCol, fromRow, lastCol, toRow);
}

void StringGrid::ClearNormalCells() {
    for (int r = fixedRows_; r < rowCount_; ++r) {
        for (int c = fixedCols_; c < colCount_; ++c) {
            cells_[index(c, r)].text.clear();
        }
    }
    emit cellsChanged();
}

void StringGrid::Clear() {
    for (Cell& cell : cells_) {
        cell.text.clear();
    }
    emit cellsChanged();
}

void StringGrid::beginBatch() {
    ++batch_;
}

// Must pair with an earlier beginBatch. Only the outermost call announces the block, and only if
// something changed.
void StringGrid::endBatch() {
    if (--batch_ == 0 && batchChanged_) {
        // Reset before the signal, so that a slot which opens a batch of its own starts with an
        // empty block.
        batchChanged_ = false;
        emit blockChanged(batchLeft_, batchTop_, batchRight_, batchBottom_);
    }
}

void StringGrid::ClearAll() {
    for (Cell& cell : cells_) {
        cell.text.clear();
        cell.props.reset();
    }
    // Column alignments go too; counts, widths, heights and fixed counts stay.
    colAlignments_.clear();
    emit cellsChanged();
}

TAlignment StringGrid::Alignments(int col, int row) const {
    // A cell's own record wins outright, even when it was created for something else, such as a
    // colour: its default left alignment then hides the column's.
    if (const CellProperties* p = cellProperties(col, row)) {
        return p->Alignment;
    }
    return col >= 0 && std::size_t(col) < colAlignments_.size() ? colAlignments_[std::size_t(col)]
                                                                : TAlignment::taLeftJustify;
}

void StringGrid::SetColAlignment(int col, TAlignment alignment) {
    if (col < 0 || col >= colCount_) {
        return;
    }
    // The list reaches only as far as the highest column set so far: setting column 3 first makes
    // four entries, the first three left-aligned. Alignments() treats columns past its end as
    // left-aligned.
    if (colAlignments_.size() <= std::size_t(col)) {
        colAlignments_.resize(std::size_t(col) + 1, TAlignment::taLeftJustify);
    }
    colAlignments_[std::size_t(col)] = alignment;
    emit cellsChanged();
}

void StringGrid::SetAlignments(int col, int row, TAlignment alignment) {
    if (!inRange(col, row)) {
        return;
    }
    ensureCellProperties(col, row).Alignment = alignment;
    emit cellChanged(col, row);
}

// The pointer stays good while the cell is kept, even across a resize, since the record is
// allocated apart from the cell. ClearAll or setCellProperties on the cell ends its life.
const CellProperties* StringGrid::cellProperties(int col, int row) const {
    if (!inRange(col, row)) {
        return nullptr;
    }
    const auto& props = cells_[index(col, row)].props;
    return props ? &*props : nullptr;
}

CellProperties& StringGrid::ensureCellProperties(int col, int row) {
    // The index of a cell outside the grid may still fall inside the cell
    // array (column ColCount of one row is column 0 of the next), so the
    // column and row are checked themselves.
    if (!inRange(col, row)) {
        throw std::out_of_range("StringGrid::ensureCellProperties: cell outside the grid");
    }
    auto& props = cells_[index(col, row)].props;
    if (!props) {
        // Only a missing record is created, so repeated calls return the same one with earlier
        // changes intact.
        props = std::make_unique<CellProperties>();
        props->OwnerCol = col;
        props->OwnerRow = row;
    }
    return *props;
}

void StringGrid::setCellProperties(int col, int row, const CellProperties& props) {
    if (!inRange(col, row)) {
        return;
    }
    // Replaces the whole record, including OwnerCol and OwnerRow, which are taken from `props` and
    // not set to this cell. References to the former record become invalid.
    cells_[index(col, row)].props = std::make_unique<CellProperties>(props);
    emit cellChanged(col, row);
}

int StringGrid::ColWidths(int col) const {
    return col >= 0 && col < colCount_ ? colWidths_[std::size_t(col)] : 0;
}

void StringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_) {
        return;
    }
    colWidths_[std::size_t(col)] = std::max(width, 0);
    emit sizesChanged();
}

int StringGrid::RowHeights(int row) const {
    return row >= 0 && row < rowCount_ ? rowHeights_[std::size_t(row)] : 0;
}

void StringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_) {
        return;
    }
    rowHeights_[std::size_t(row)] = std::max(height, 0);
    emit sizesChanged();
}

void StringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(width, 0);
    // Overrides widths set column by column; the stored default then serves columns added later.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    emit sizesChanged();
}

void StringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, 0);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    emit sizesChanged();
}

void StringGrid::setFont(const QFont& font) {
    font_ = font;
    emit appearanceChanged();
}

void StringGrid::setEditable(bool on) {
    if (on == editable_) {
        return;
    }
    editable_ = on;
    emit appearanceChanged();
}

// The margin counts once on each side, so a text 40 pixels wide needs 48.
int StringGrid::cellTextWidth(const QString& text) const {
    return QFontMetrics(font_).horizontalAdvance(text) + 2 * kCellMargin;
}

void StringGrid::AutoSizeCol(int col) {
    if (col < 0 || col >= colCount_) {
        return;
    }
    // Starting from the minimum gives an empty column exactly that width. Empty texts are skipped
    // below, since their margins alone would otherwise ask for 8 pixels.
    int width = minAutoColWidth_;
    for (int r = 0; r < rowCount_; ++r) {
        const QString& text = cells_[index(col, r)].text;
        if (!text.isEmpty()) {
            width = std::max(width, cellTextWidth(text));
        }
    }
    SetColWidths(col, width);
}

// Puts the corners in order and moves them into the normal cells. A block wholly inside the fixed
// columns shrinks to the first normal one: with 1 fixed column, columns 0 to 0 become 1 to 1. The
// same holds for rows, so the result always has at least one cell.
GridRect StringGrid::clampToNormal(GridRect r) const {
    const int minCol = std::min(fixedCols_, colCount_ - 1);
    const int minRow = std::min(fixedRows_, rowCount_ - 1);
    auto clampCol = [&](int c) { return std::clamp(c, minCol, colCount_ - 1); };
    auto clampRow = [&](int v) { return std::clamp(v, minRow, rowCount_ - 1); };
    GridRect out{clampCol(std::min(r.Left, r.Right)), clampRow(std::min(r.Top, r.Bottom)),
                 clampCol(std::max(r.Left, r.Right)), clampRow(std::max(r.Top, r.Bottom))};
    return out;
}

void StringGrid::setSelection(const GridRect& rect) {
    // Only programs select fixed cells (Print Data selects the header row);
    // the view keeps the user to normal cells.
    GridRect r{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
               std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
    r.Left = std::clamp(r.Left, 0, colCount_ - 1);
    r.Right = std::clamp(r.Right, 0, colCount_ - 1);
    r.Top = std::clamp(r.Top, 0, rowCount_ - 1);
    r.Bottom = std::clamp(r.Bottom, 0, rowCount_ - 1);
    const bool focusInside =
        focusCol_ >= r.Left && focusCol_ <= r.Right && focusRow_ >= r.Top && focusRow_ <= r.Bottom;
    // An equal block is not enough to stop here: setFocusCell can have moved the focus out of the
    // selection, and then it must be brought back.
    if (r == selection_ && focusInside) {
        return;
    }
    selection_ = r;
    // A focus already inside the block stays put, so selecting around the current cell does not
    // move it.
    if (!focusInside) {
        focusCol_ = r.Left;
        focusRow_ = r.Top;
    }
    emit selectionChanged();
}

void StringGrid::SelectRows(int firstRow, int rowCount) {
    // Computed in 64 bits: a first row near INT_MAX plus a count would
    // overflow, and a count below 1 would turn the block upside down.
    const std::int64_t last = std::int64_t(firstRow) + std::max(rowCount, 1) - 1;
    // SelectRows(3, 4) ends at row 6. The end is cut to the last row before it is narrowed to int.
    // A first row past the end still works: in 10 rows, first row 20 gives corners 20 and 9, which
    // setSelection orders and clamps to row 9 alone.
    setSelection(GridRect{fixedCols_, firstRow, colCount_ - 1,
                          int(std::min<std::int64_t>(last, rowCount_ - 1))});
}

void StringGrid::SelectRange(int fromCol, int toCol, int fromRow, int toRow) {
    setSelection(GridRect{fromCol, fromRow, toCol, toRow});
}

// Leaves the selected block alone, so the focus may end up outside it. The limits are those of the
// whole grid, which lets a program focus a fixed cell too.
void StringGrid::setFocusCell(int col, int row) {
    col = std::clamp(col, 0, colCount_ - 1);
    row = std::clamp(row, 0, rowCount_ - 1);
    if (col == focusCol_ && row == focusRow_) {
        return;
    }
    focusCol_ = col;
    focusRow_ = row;
    emit selectionChanged();
}

// One row gives "A<tab>B" with no line end, so a single cell is copied as its bare text; with two
// rows, both end in CR LF. Tabs and line breaks inside a cell are passed on unquoted.
QString StringGrid::selectionText() const {
    const GridRect s = selection_;
    const bool multiRow = s.Bottom > s.Top;
    QString out;
    for (int r = s.Top; r <= s.Bottom; ++r) {
        for (int c = s.Left; c <= s.Right; ++c) {
            out += Cells(c, r);
            if (c < s.Right) {
                out += u'\t';
            }
        }
        if (multiRow) {
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

void StringGrid::CopySelectionToClipboard() const {
    // The clipboard belongs to the application object, so a QGuiApplication must exist by now.
    QGuiApplication::clipboard()->setText(selectionText());
}

QByteArray StringGrid::asciiText() const {
    // Two passes are needed: a column's width is known only after all its rows, fixed ones
    // included, have been measured.
    std::vector<qsizetype> widths(std::size_t(colCount_), 0);
    for (int c = 0; c < colCount_; ++c) {
        for (int r = 0; r < rowCount_; ++r) {
            widths[std::size_t(c)] =
                std::max(widths[std::size_t(c)], characterCount(firstLine(Cells(c, r))));
        }
    }
    QByteArray out;
    for (int r = 0; r < rowCount_; ++r) {
        QString line;
        for (int c = 0; c < colCount_; ++c) {
            const QString text = firstLine(Cells(c, r));
            line += text;
            // With "ab" and "abcd" in a column the width is 4, so "ab" gets 3 spaces and "abcd"
            // gets 1. The width is the column's maximum, so at least one space always separates
            // the fields. Measuring must use the same firstLine and characterCount as the first
            // pass, or the count could turn negative.
            line += QString(widths[std::size_t(c)] + 1 - characterCount(text), u' ');
        }
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

void StringGrid::SaveToASCII(const QString& path) const {
    // The text is complete in memory before the file is touched.
    const QByteArray text = asciiText();
    // A failed write or a failed rename leaves any earlier file as it was.
    writeWholeFile(path, text);
}

void StringGrid::copyCellsFrom(const StringGrid& other) {
    const int cols = std::min(colCount_, other.colCount_);
    const int rows = std::min(rowCount_, other.rowCount_);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Each grid computes its own index because their column counts may differ. Only the
            // text is copied; this grid's properties, and its texts beyond the shared area, stay.
            cells_[index(c, r)].text = other.cells_[other.index(c, r)].text;
        }
    }
    emit cellsChanged();
}
