#include "platform/grid_view.h"

#include <QHeaderView>

// FIXME: a first view of the grid; fonts, selection rules, grid lines and
// keyboard handling follow.

GridTableModel::GridTableModel(StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    connect(&grid_, &StringGrid::cellChanged, this, [this](int c, int r) {
        const QModelIndex i = index(r, c);
        emit dataChanged(i, i);
    });
    connect(&grid_, &StringGrid::layoutChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int c = index.column();
    const int r = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return grid_.Cells(c, r);
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = Qt::AlignLeft;
        switch (grid_.Alignments(c, r)) {
        case TAlignment::taCenter:
            h = Qt::AlignHCenter;
            break;
        case TAlignment::taRightJustify:
            h = Qt::AlignRight;
            break;
        case TAlignment::taLeftJustify:
            break;
        }
        return QVariant::fromValue(h | Qt::AlignTop);
    }
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    grid_.SetCells(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (isFixed(index.column(), index.row())) {
        return Qt::ItemIsEnabled;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_.editable()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

GridView::GridView(int colCount, int rowCount, QWidget* parent)
    : QTableView(parent), grid_(colCount, rowCount), model_(new GridTableModel(grid_, this)) {
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    connect(&grid_, &StringGrid::layoutChanged, this, &GridView::syncLayout);
    syncLayout();
}

GridView::~GridView() = default;

void GridView::syncLayout() {
    for (int c = 0; c < grid_.ColCount(); ++c) {
        setColumnWidth(c, grid_.ColWidths(c));
    }
    for (int r = 0; r < grid_.RowCount(); ++r) {
        setRowHeight(r, grid_.RowHeights(r));
    }
}

void GridView::SetFocus() {
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void GridView::commitEdit() {
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    } else if (state() == QAbstractItemView::EditingState) {
        // The delegate's editor is not an index widget; close it through focus.
        setFocus();
    }
}
