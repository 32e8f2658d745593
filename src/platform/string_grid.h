#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/types.h"

// A string grid with no widget in it: every cell holds text and may carry a
// set of cell properties. Columns and rows count from 0 with the fixed ones
// included. GridView shows one of these; the hidden grids (the cancel copy of
// the calibration table, the ASCII staging grid) have no view at all.

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TVAlignment : std::uint8_t { vtaTop, vtaCenter, vtaBottom };
enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum class TEditorType : std::uint8_t {
    edNormal,
    edSpinEdit,
    edComboEdit,
    edComboList,
    edEditBtn,
    edCheckBox,
    edDateEdit,
    edDateEditUpDown,
    edTimeEdit,
    edButton,
    edDataCheckBox,
    edNumeric,
    edPositiveNumeric,
    edFloat,
    edCapital,
    edMixedCase,
    edPassword,
    edUnitEditBtn,
    edLowerCase,
    edUpperCase,
    edFloatSpinEdit,
    edTimeSpinEdit,
    edDateSpinEdit,
    edNumericEditBtn,
    edFloatEditBtn,
    edCustom,
    edRichEdit
};

// Font style set members, as bits.
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// "No colour of its own": the cell uses the grid's colour.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The nineteen stored values of a cell's properties, with the values a cell
// gets when its properties are first created.
struct CellProperties {
    bool IsBaseCell = true;
    std::int32_t CellSpanX = -1;
    std::int32_t CellSpanY = -1;
    std::int32_t OwnerCol = 0;
    std::int32_t OwnerRow = 0;
    TAlignment Alignment = TAlignment::taLeftJustify;
    TColor BorderColor = clBlack;
    std::int32_t BorderWidth = 0;
    TColor BrushColor = clNone;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    TColor FontColor = clNone;
    QString FontName;
    std::int32_t FontSize = 0;
    std::uint8_t FontStyle = 0;  // TFontStyle bits
    TEditorType Editor = TEditorType::edNormal;
    bool ReadOnly = false;
    TVAlignment VAlignment = TVAlignment::vtaTop;
    bool WordWrap = false;
    std::int32_t NodeLevel = 0;
    bool HasGraphic = false;

    friend bool operator==(const CellProperties&, const CellProperties&) = default;
};

// A block of cells, all four edges included.
struct GridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

class StringGrid : public QObject {
    Q_OBJECT
public:
    // Bounds that keep a grid (and a grid read from a file) sane.
    static constexpr int kMaxColCount = 4096;
    static constexpr int kMaxRowCount = 1 << 20;
    static constexpr std::int64_t kMaxCellCount = 4 << 20;
    // A column or row is at most as large as Qt's 16-bit widget coordinates
    // reach, and all of them together at most 2^27 pixels: that keeps the
    // grid's whole length in a view's 32-bit coordinates, and in the .doc
    // export's twips (15 to a pixel), with room to spare.
    static constexpr int kMaxSectionSize = 32767;
    static constexpr std::int64_t kMaxGridLength = std::int64_t(1) << 27;

    explicit StringGrid(int colCount = 5, int rowCount = 5, QObject* parent = nullptr);
    ~StringGrid() override;

    // Counts include the fixed rows and columns. Resizing keeps the cells that
    // stay inside; new columns and rows get the default width and height.
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    // A cell never written reads "". Out-of-range cells read "" and ignore
    // writes.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // Between these, texts set tell the views once, at the end, which block
    // of cells changed, rather than once a cell: for rewriting thousands of
    // rows. They nest.
    void beginBatch();
    void endBatch();
    // The texts of columns `firstCol` to `lastCol`, rows `fromRow + by` to
    // `toRow`, move up by `by` rows, and the `by` rows at the bottom of the
    // range become "": what taking rows out of a list does, without
    // comparing or copying a text. Cell properties stay where they are. The
    // views hear of the block at once, or at the end of a batch.
    void shiftUp(int firstCol, int lastCol, int fromRow, int toRow, int by);
    // The reverse: the texts of rows `fromRow` to `toRow - by` move down by
    // `by` rows (those below `toRow` fall out), and the `by` rows from
    // `fromRow` become "", for rows put back into a list.
    void shiftDown(int firstCol, int lastCol, int fromRow, int toRow, int by);
    // Asks the views showing the grid to hand over text still being typed
    // in a cell editor (commitEditRequested). Call it before reading cells
    // the user may be editing.
    void commitPendingEdit() { emit commitEditRequested(); }

    // Every non-fixed cell becomes ""; the fixed row and column keep theirs.
    void ClearNormalCells();
    // Every cell becomes "", fixed ones too; cell properties stay.
    void Clear();
    // Every cell loses its text and its properties (used before reading a
    // whole grid from a file).
    void ClearAll();

    // Per-cell horizontal alignment; setting one creates the cell's
    // properties. A cell without properties is left-aligned.
    TAlignment Alignments(int col, int row) const;
    void SetAlignments(int col, int row, TAlignment alignment);
    // The alignment of a column's cells that have no properties of their
    // own (left at start): long columns need no record per cell for it.
    void SetColAlignment(int col, TAlignment alignment);

    // Cell properties: nullptr when the cell has none.
    const CellProperties* cellProperties(int col, int row) const;
    // Creates the cell's properties (OwnerCol and OwnerRow set to the cell)
    // when it has none, and returns them for changing. Throws
    // std::out_of_range for a cell outside the grid. Changing the returned
    // record does not notify a view; call notifyCellChanged() afterwards.
    CellProperties& ensureCellProperties(int col, int row);
    void notifyCellChanged(int col, int row) { emit cellChanged(col, row); }
    void setCellProperties(int col, int row, const CellProperties& props);
    bool hasCellProperties(int col, int row) const { return cellProperties(col, row) != nullptr; }

    // Sizes in pixels.
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);  // also gives every column that width
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);  // also gives every row that height

    // Lower bound of AutoSizeCol.
    int minAutoColWidth() const { return minAutoColWidth_; }
    void setMinAutoColWidth(int width) { minAutoColWidth_ = width; }

    // The font cells are drawn and measured with.
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    // Width of `text` in the grid's font plus the cell margins.
    int cellTextWidth(const QString& text) const;
    // The column becomes as wide as its widest text (header included) plus
    // the cell margins, never narrower than minAutoColWidth().
    void AutoSizeCol(int col);

    // Whether the user may type into normal cells (the view reads this).
    bool editable() const { return editable_; }
    void setEditable(bool on);

    // The selected block. The user selects normal cells only; a program may
    // select fixed ones too (Print Data leaves the header row selected). At
    // start it is the first normal cell, which has the focus. The selection
    // is never empty: a block always holds at least one cell.
    GridRect Selection() const { return selection_; }
    // Takes the block with its corners in any order, clamped to the grid.
    // When the focused cell lies outside it, the focus moves to its top-left
    // cell.
    void setSelection(const GridRect& rect);
    // Those rows across all non-fixed columns; a count below 1 selects the
    // first row alone.
    void SelectRows(int firstRow, int rowCount);
    void SelectRange(int fromCol, int toCol, int fromRow, int toRow);
    // The focused cell (the view's current cell).
    int focusCol() const { return focusCol_; }
    int focusRow() const { return focusRow_; }
    void setFocusCell(int col, int row);

    // The text CopySelectionToClipboard puts on the clipboard: the selected
    // cells of each row joined by tabs; CR LF after every row when more than
    // one row is selected.
    QString selectionText() const;
    void CopySelectionToClipboard() const;

    // Writes the grid as aligned text: one line per row, one field per cell,
    // the cell's first line of text padded with spaces to one more than the
    // longest such text of its column, CR LF after every line, the last one
    // included. Widths are counted in characters and have no upper bound.
    // The text is UTF-8, the 8-bit character set of the desktops this runs
    // on. Written whole or not at all; throws GrafeltoError ("Cannot Create
    // file <path>") when the file cannot be written.
    void SaveToASCII(const QString& path) const;
    // The same text, for tests and for callers that write it themselves.
    QByteArray asciiText() const;

    // Copies every cell's text from `other` (same shape assumed; cells
    // outside either grid are skipped).
    void copyCellsFrom(const StringGrid& other);

    // Print job title, used by every print of this grid.
    QString JobName;

    // A stable number that stands for this grid in the grid cell file.
    std::int32_t handleId() const { return handleId_; }

signals:
    // The text or the properties of one cell changed.
    void cellChanged(int col, int row);
    // The text or the properties of many cells changed at once.
    void cellsChanged();
    // The texts of cells inside this block changed, in one batch.
    void blockChanged(int left, int top, int right, int bottom);
    // Column or row counts, or the fixed counts, changed.
    void layoutChanged();
    // Only the row count changed, from `oldCount` to `newCount`: rows were
    // added at the end or taken from it, the others kept as they were.
    void rowCountChanged(int oldCount, int newCount);
    // Column widths or row heights changed.
    void sizesChanged();
    // The font or the editable flag changed.
    void appearanceChanged();
    // The selected block or the focused cell changed.
    void selectionChanged();
    // Whoever reads the grid asks every view showing it to close an open
    // cell editor first, so that text being typed belongs to the grid.
    void commitEditRequested();

private:
    // Properties are rare (the data table's cells have none), so a cell
    // holds them apart: a grid of a million rows is its texts, not a
    // hundred bytes a cell of unused slots.
    struct Cell {
        QString text;
        std::unique_ptr<CellProperties> props;
    };

    bool inRange(int col, int row) const {
        return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_;
    }
    std::size_t index(int col, int row) const {
        return std::size_t(row) * std::size_t(colCount_) + std::size_t(col);
    }
    void resize(int colCount, int rowCount);
    // Cells of this block changed: told now, or at the end of a batch.
    void noteBlock(int left, int top, int right, int bottom);
    // shiftUp (`up`) or shiftDown.
    void shiftRows(int firstCol, int lastCol, int fromRow, int toRow, int by, bool up);
    GridRect clampToNormal(GridRect r) const;

    int colCount_ = 0;
    int rowCount_ = 0;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    std::vector<Cell> cells_;
    std::vector<int> colWidths_;
    std::vector<TAlignment> colAlignments_;
    int batch_ = 0;
    bool batchChanged_ = false;
    // The block the batch's changed cells lie in.
    int batchLeft_ = 0;
    int batchTop_ = 0;
    int batchRight_ = 0;
    int batchBottom_ = 0;
    std::vector<int> rowHeights_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int minAutoColWidth_ = 0;
    QFont font_;
    bool editable_ = false;
    GridRect selection_{1, 1, 1, 1};
    int focusCol_ = 1;
    int focusRow_ = 1;
    std::int32_t handleId_;
};
