#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "platform/string_grid.h"

class GridItemDelegate;

// Presents a StringGrid to a QTableView: every cell of the grid, fixed ones
// included, at the same column and row. Fixed cells are shown but neither
// enabled nor selectable, so that the view's mouse and keyboard handling
// keeps the user to normal cells.
class GridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(StringGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isFixed(int col, int row) const {
        return col < grid_.FixedCols() || row < grid_.FixedRows();
    }

private:
    StringGrid& grid_;
};

// The widget of a string grid (the data table, the calibration table). It
// shows a StringGrid it does not own, cell for cell: the fixed row and column as
// headers, the text at the top of its cell with the cell's alignment, and the
// grid's selection, which it keeps in step with what the user selects. Only
// normal cells can be selected by mouse and keyboard; columns cannot be
// resized, moved or sorted. A grid that is editable gets an in-place editor
// and Tab moves from cell to cell; in a read-only grid Tab leaves the grid.
class GridView : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridView)
public:
    // `grid` must outlive the view.
    explicit GridView(StringGrid& grid, QWidget* parent = nullptr);
    ~GridView() override;

    StringGrid& grid() { return grid_; }
    const StringGrid& grid() const { return grid_; }
    GridTableModel& tableModel() { return *model_; }

    // Keyboard focus to the grid and to its window.
    void SetFocus();
    // Makes (col, row) the one selected cell and the current one, and
    // scrolls it into view.
    void setCurrentCell(int col, int row);
    // Closes an open cell editor, handing its text to the grid. Callers that
    // read the grid while the user may be typing (a solve, a save, an
    // export) call this first.
    void commitEdit();
    // Whether a cell editor is open.
    bool isEditing() const;
    // How many cells were drawn straight as a line of text rather than
    // through the style (new texts whose plain drawing looks the same).
    int cellsDrawnStraight() const;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void syncSizes();
    void syncAppearance();
    void afterReset();
    void pushSelectionToView();
    void pullSelectionFromView();

    StringGrid& grid_;
    GridTableModel* model_;
    GridItemDelegate* delegate_;
    // Set while the view's selection is being changed to match the grid's,
    // so that the change does not come back as a user selection.
    bool syncing_ = false;
};
