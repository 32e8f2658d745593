#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "platform/string_grid.h"

// Presents a StringGrid to a QTableView: every cell of the grid, fixed ones
// included, at the same column and row.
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
// owns its StringGrid; the fixed row and column are drawn as headers and only
// normal cells can be selected.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(int colCount, int rowCount, QWidget* parent = nullptr);
    ~GridView() override;

    StringGrid& grid() { return grid_; }
    const StringGrid& grid() const { return grid_; }
    GridTableModel& tableModel() { return *model_; }

    // Keyboard focus to the grid.
    void SetFocus();
    // Closes an open cell editor, handing its text to the grid.
    void commitEdit();

private:
    void syncLayout();

    StringGrid grid_;
    GridTableModel* model_;
};
