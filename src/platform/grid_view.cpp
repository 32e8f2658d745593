#include "platform/grid_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Grid lines are silver and one pixel wide, for fixed and normal cells alike.
const QColor kGridLineColor(0xC0, 0xC0, 0xC0);

bool contains(const GridRect& r, int col, int row) {
    return col >= r.Left && col <= r.Right && row >= r.Top && row <= r.Bottom;
}

}  // namespace

// Paints one cell: the fixed ones on the button face like headers, the
// selected ones (as the grid, not the view's selection model, says) in the
// highlight colours, and every cell ruled on its right and bottom edge. It
// also keeps track of the open cell editor so that the view can commit it.
class GridItemDelegate final : public QStyledItemDelegate {
private:
    // What every cached cell picture was drawn with; a change empties the
    // cache.
    struct CacheContext {
        QColor under;  // the viewport's background beneath the cell
        qint64 palette = 0;
        QFont font;
        qreal ratio = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const CacheContext& o) const {
            return under == o.under && palette == o.palette && font == o.font && ratio == o.ratio &&
                   direction == o.direction;
        }
    };
    // What one cell's picture depends on besides the context.
    struct CellKey {
        QString text;
        QSize size;
        int state = 0;
        int alignment = 0;
        bool fixed = false;
        bool selected = false;
        friend bool operator==(const CellKey&, const CellKey&) = default;
        friend size_t qHash(const CellKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.size.width(), k.size.height(), k.state, k.alignment,
                              k.fixed, k.selected);
        }
    };

public:
    GridItemDelegate(const StringGrid& grid, const GridTableModel& model, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid), model_(model) {}

    QWidget* openEditor() const { return editor_.data(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor_ = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor_ == editor) {
            editor_.clear();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        opt.rect.adjust(0, 0, -1, -1);
        QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
    }

    // A cell looks the same wherever it stands: its picture depends only on
    // its text, alignment, size, state, font and colours. Deleting or
    // inserting a row moves cells the view has drawn before, so a cell seen
    // again is drawn once into a cached pixmap and copied from there; laying
    // out and shaping its text anew each time costs far more than the copy.
    // A text seen for the first time (a capture's two new values) is drawn
    // straight onto the view, as one line of text where that looks exactly
    // as the style draws it (checked once for the font and colours), so it
    // costs neither a pixmap nor the style's text layouts.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QSize size = option.rect.size();
        if (size.isEmpty()) {
            return;
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // A scaled or rotated painter (a print preview, say) draws the cell
        // itself: a copied picture would be blurred.
        if (view == nullptr || painter->device() == nullptr ||
            painter->transform().type() > QTransform::TxTranslate) {
            paintCell(painter, option, index);
            return;
        }
        const QWidget* viewport = view->viewport();
        const CacheContext context{viewport->palette().color(viewport->backgroundRole()),
                                   option.palette.cacheKey(), option.font,
                                   painter->device()->devicePixelRatio(), option.direction};
        if (!(context == cacheContext_) || cache_.size() >= kMaxCachedCells) {
            if (!(context == cacheContext_)) {
                seen_.clear();
                plainChecked_ = false;
            }
            cache_.clear();
            cacheContext_ = context;
        }
        const int col = index.column();
        const int row = index.row();
        // Cells are drawn in the active colours whatever the window's state
        // (see paintCell), so that state is no part of their picture.
        const CellKey key{index.data(Qt::DisplayRole).toString(),
                          size,
                          int(option.state & ~QStyle::State_Active),
                          index.data(Qt::TextAlignmentRole).toInt(),
                          model_.isFixed(col, row),
                          contains(grid_.Selection(), col, row)};
        auto found = cache_.constFind(key);
        // At a pixel ratio other than 1 a cell drawn straight and one
        // copied from its picture differ at their edges: there every cell
        // is drawn into its picture first.
        if (found == cache_.constEnd() && context.ratio == 1.0 && !seen_.contains(key)) {
            if (seen_.size() >= kMaxCachedCells) {
                seen_.clear();
            }
            seen_.insert(key);
            painter->fillRect(option.rect, context.under);
            if (plainLooksTheSame(option, index, key) && paintPlain(painter, option, key)) {
                ++drawnStraight_;
            } else {
                paintCell(painter, option, index);
            }
            return;
        }
        if (found == cache_.constEnd()) {
            const qreal ratio = context.ratio;
            QPixmap picture(QSizeF(QSizeF(size) * ratio).toSize());
            picture.setDevicePixelRatio(ratio);
            picture.fill(context.under);
            QPainter p(&picture);
            p.setRenderHints(painter->renderHints());
            QStyleOptionViewItem opt = option;
            opt.rect = QRect(QPoint(0, 0), size);
            paintCell(&p, opt, index);
            p.end();
            found = cache_.insert(key, picture);
        }
        const QPixmap& picture = *found;
        painter->drawPixmap(option.rect.topLeft(), picture);
    }

private:
    // Draws the cell of `index` through the style; a probe gives the text,
    // alignment and look in place of the cell's own.
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index, const CellKey* probe = nullptr) const {
        const int col = index.column();
        const int row = index.row();
        const bool fixed = probe != nullptr ? probe->fixed : model_.isFixed(col, row);
        const bool selected = probe != nullptr ? probe->selected : contains(grid_.Selection(), col, row);

        QStyleOptionViewItem opt = option;
        opt.rect.adjust(0, 0, -1, -1);
        opt.state.setFlag(QStyle::State_Selected, selected);
        // Fixed cells are disabled in the model only to keep the user out of
        // them; they are drawn as enabled text. The selection keeps the
        // active highlight colours when the grid does not have the focus.
        opt.state |= QStyle::State_Enabled | QStyle::State_Active;
        opt.palette.setCurrentColorGroup(QPalette::Active);
        if (fixed && !selected) {
            painter->fillRect(opt.rect, opt.palette.brush(QPalette::Active, QPalette::Button));
            opt.palette.setColor(QPalette::Text,
                                 opt.palette.color(QPalette::Active, QPalette::ButtonText));
        }
        initStyleOption(&opt, index);
        if (probe != nullptr) {
            opt.text = probe->text;
            opt.displayAlignment = Qt::Alignment(probe->alignment);
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect& r = option.rect;
        painter->save();
        painter->setPen(QPen(kGridLineColor, 1));
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
    }

    // Draws an unfocused cell whose text fits on one line as the style
    // would: its background, the text at the style's margins and the grid
    // lines. False, drawing nothing, for any other cell.
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option,
                    const CellKey& key) const;
    // Whether paintPlain() draws a cell like `index` exactly as the style
    // does, for the current font and colours: found once by drawing a
    // probe cell both ways.
    bool plainLooksTheSame(const QStyleOptionViewItem& option, const QModelIndex& index,
                           const CellKey& key) const;

    const StringGrid& grid_;
    const GridTableModel& model_;
    mutable QPointer<QWidget> editor_;

    // Several screenfuls of cells, a few megabytes at most.
    static constexpr qsizetype kMaxCachedCells = 1024;
    mutable CacheContext cacheContext_;
    mutable QHash<CellKey, QPixmap> cache_;
    // The cells drawn once, straight onto the view.
    mutable QSet<CellKey> seen_;
    mutable bool plainChecked_ = false;
    mutable int plainState_ = 0;
    mutable bool plainSame_ = false;

public:
    mutable int drawnStraight_ = 0;
};

bool GridItemDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& option,
                                  const CellKey& key) const {
    if (option.state.testFlag(QStyle::State_HasFocus) || key.text.contains(QLatin1Char('\n'))) {
        return false;
    }
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect inner = option.rect.adjusted(0, 0, -1, -1);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = inner.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(option.font);
    if (metrics.horizontalAdvance(key.text) > textRect.width()) {
        return false;  // elided by the style
    }
    const QPalette& palette = option.palette;
    QColor text = palette.color(QPalette::Active, QPalette::Text);
    if (key.selected) {
        painter->fillRect(inner, palette.brush(QPalette::Active, QPalette::Highlight));
        text = palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (key.fixed) {
        painter->fillRect(inner, palette.brush(QPalette::Active, QPalette::Button));
        text = palette.color(QPalette::Active, QPalette::ButtonText);
    }
    painter->save();
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(textRect, key.alignment | Qt::TextSingleLine, key.text);
    painter->setPen(QPen(kGridLineColor, 1));
    const QRect& r = option.rect;
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
    return true;
}

bool GridItemDelegate::plainLooksTheSame(const QStyleOptionViewItem& option,
                                         const QModelIndex& index, const CellKey& key) const {
    // The selection and the focus are drawn from the grid's own state; any
    // other state (a style that draws the cell under the pointer, say) is
    // probed for itself.
    const int state = int(
        option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Active));
    if (plainChecked_ && plainState_ == state) {
        return plainSame_;
    }
    plainChecked_ = true;
    plainState_ = state;
    plainSame_ = false;
    // A probe of digits, a point and a sign in each alignment and look,
    // drawn by the style and the plain way.
    QStyleOptionViewItem opt = option;
    opt.rect = QRect(QPoint(0, 0), QSize(std::max(option.rect.width(), 90), option.rect.height()));
    const QString probe = QStringLiteral("-0.123457");
    for (const int alignment : {int(Qt::AlignLeft | Qt::AlignTop), int(Qt::AlignRight | Qt::AlignTop),
                                int(Qt::AlignHCenter | Qt::AlignTop)}) {
        for (const int look : {0, 1, 2}) {
            CellKey probeKey = key;
            probeKey.text = probe;
            probeKey.alignment = alignment;
            probeKey.fixed = look == 1;
            probeKey.selected = look == 2;
            QImage styled(opt.rect.size(), QImage::Format_RGB32);
            styled.fill(cacheContext_.under);
            QImage plain = styled;
            {
                QPainter p(&styled);
                paintCell(&p, opt, index, &probeKey);
            }
            {
                QPainter p(&plain);
                if (!paintPlain(&p, opt, probeKey)) {
                    return false;
                }
            }
            if (styled != plain) {
                return false;
            }
        }
    }
    plainSame_ = true;
    return true;
}

GridTableModel::GridTableModel(StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    connect(&grid_, &StringGrid::cellChanged, this, [this](int c, int r) {
        const QModelIndex i = index(r, c);
        emit dataChanged(i, i);
    });
    connect(&grid_, &StringGrid::cellsChanged, this, [this] {
        emit dataChanged(index(0, 0), index(grid_.RowCount() - 1, grid_.ColCount() - 1));
    });
    // The view repaints only the part of the block it shows.
    connect(&grid_, &StringGrid::blockChanged, this, [this](int left, int top, int right, int bottom) {
        emit dataChanged(index(top, left), index(bottom, right));
    });
    connect(&grid_, &StringGrid::layoutChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&grid_, &StringGrid::rowCountChanged, this, [this](int oldCount, int newCount) {
        // The model already has the grid's new count when this is told:
        // the view is told the rows came or went, which costs the rows
        // that changed rather than a reset of all of them.
        if (newCount > oldCount) {
            beginInsertRows({}, oldCount, newCount - 1);
            endInsertRows();
        } else {
            beginRemoveRows({}, newCount, oldCount - 1);
            endRemoveRows();
        }
    });
    // Whether cells are editable shows in their flags.
    connect(&grid_, &StringGrid::appearanceChanged, this, [this] {
        emit dataChanged(index(0, 0), index(grid_.RowCount() - 1, grid_.ColCount() - 1));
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
        // As an int: the item delegate reads the alignment with toInt().
        return int((h | Qt::AlignTop).toInt());
    }
    case Qt::ToolTipRole: {
        // A text wider than its column ("3599.51473...") shows whole here.
        const QString text = grid_.Cells(c, r);
        if (!text.isEmpty() &&
            QFontMetrics(grid_.font()).horizontalAdvance(text) + 6 > grid_.ColWidths(c)) {
            return text;
        }
        return {};
    }
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    grid_.SetCells(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || isFixed(index.column(), index.row())) {
        return Qt::ItemNeverHasChildren;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (grid_.editable()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

GridView::GridView(StringGrid& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new GridTableModel(grid_, this)),
      delegate_(new GridItemDelegate(grid_, *model_, this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsMovable(false);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
    }
    horizontalHeader()->setStretchLastSection(false);
    setShowGrid(false);  // the delegate rules every cell itself
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);  // long text is cut at the cell's edge
    setFocusPolicy(Qt::StrongFocus);

    connect(&grid_, &StringGrid::commitEditRequested, this, &GridView::commitEdit);
    connect(&grid_, &StringGrid::layoutChanged, this, &GridView::afterReset);
    connect(&grid_, &StringGrid::rowCountChanged, this, [this](int oldCount, int newCount) {
        for (int r = oldCount; r < newCount; ++r) {
            if (rowHeight(r) != grid_.RowHeights(r)) {
                setRowHeight(r, grid_.RowHeights(r));
            }
        }
        pushSelectionToView();
    });
    connect(&grid_, &StringGrid::sizesChanged, this, &GridView::syncSizes);
    connect(&grid_, &StringGrid::appearanceChanged, this, &GridView::syncAppearance);
    connect(&grid_, &StringGrid::selectionChanged, this, [this] {
        if (!syncing_) {
            pushSelectionToView();
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::pullSelectionFromView);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridView::pullSelectionFromView);

    syncAppearance();
    syncSizes();
    pushSelectionToView();
}

GridView::~GridView() = default;

void GridView::syncSizes() {
    // Rows of the grid's default height need no section of their own.
    verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    for (int c = 0; c < grid_.ColCount(); ++c) {
        if (columnWidth(c) != grid_.ColWidths(c)) {
            setColumnWidth(c, grid_.ColWidths(c));
        }
    }
    for (int r = 0; r < grid_.RowCount(); ++r) {
        if (rowHeight(r) != grid_.RowHeights(r)) {
            setRowHeight(r, grid_.RowHeights(r));
        }
    }
}

void GridView::syncAppearance() {
    setFont(grid_.font());
    const bool editable = grid_.editable();
    setTabKeyNavigation(editable);
    setEditTriggers(editable
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    if (!editable) {
        commitEdit();
    }
    viewport()->update();
}

void GridView::afterReset() {
    // A reset gives every section the default size and empties the view's
    // selection; both come back from the grid.
    syncSizes();
    pushSelectionToView();
}

void GridView::pushSelectionToView() {
    QItemSelectionModel* sm = selectionModel();
    if (sm == nullptr) {
        return;
    }
    const bool wasSyncing = syncing_;
    syncing_ = true;
    const GridRect s = grid_.Selection();
    // The view's selection holds only the normal part of the block; a
    // program may have selected fixed cells, which the delegate still draws
    // as selected.
    const int left = std::max(s.Left, grid_.FixedCols());
    const int top = std::max(s.Top, grid_.FixedRows());
    QItemSelection selection;
    if (left <= s.Right && top <= s.Bottom) {
        selection.select(model_->index(top, left), model_->index(s.Bottom, s.Right));
    }
    if (!model_->isFixed(grid_.focusCol(), grid_.focusRow())) {
        // The view's own setCurrentIndex, so that Shift+arrows extend the
        // block from this cell. It also commits an editor open elsewhere.
        QTableView::setCurrentIndex(model_->index(grid_.focusRow(), grid_.focusCol()));
    }
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_ = wasSyncing;
    viewport()->update();
}

void GridView::pullSelectionFromView() {
    if (syncing_) {
        return;
    }
    const int firstCol = grid_.FixedCols();
    const int firstRow = grid_.FixedRows();
    const int lastCol = grid_.ColCount() - 1;
    const int lastRow = grid_.RowCount() - 1;

    // The grid's selection is the block that covers what the view selected,
    // less any fixed cells a drag passed over.
    bool any = false;
    GridRect block;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        const GridRect part{std::max(range.left(), firstCol), std::max(range.top(), firstRow),
                            std::min(range.right(), lastCol), std::min(range.bottom(), lastRow)};
        if (part.Left > part.Right || part.Top > part.Bottom) {
            continue;
        }
        if (!any) {
            block = part;
            any = true;
        } else {
            block =
                GridRect{std::min(block.Left, part.Left), std::min(block.Top, part.Top),
                         std::max(block.Right, part.Right), std::max(block.Bottom, part.Bottom)};
        }
    }
    const QModelIndex current = currentIndex();
    const bool currentIsNormal =
        current.isValid() && !model_->isFixed(current.column(), current.row());
    if (!any) {
        if (!currentIsNormal) {
            // Nothing the grid could take: show the grid's selection again.
            pushSelectionToView();
            return;
        }
        // A click beside the cells empties the view's selection; the grid
        // keeps the current cell selected, as a selection is never empty.
        block = GridRect{current.column(), current.row(), current.column(), current.row()};
    }

    syncing_ = true;
    if (currentIsNormal) {
        grid_.setFocusCell(current.column(), current.row());
    }
    grid_.setSelection(block);
    syncing_ = false;
    if (!any) {
        pushSelectionToView();
    }
    viewport()->update();
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // The selection is one block: Ctrl neither adds cells to it nor takes
    // cells out, and without Shift it does not extend it either; it starts
    // a new block as a plain click does.
    const auto* input = dynamic_cast<const QInputEvent*>(event);
    const bool ctrlAlone = input != nullptr && input->modifiers().testFlag(Qt::ControlModifier) &&
                           !input->modifiers().testFlag(Qt::ShiftModifier);
    constexpr QItemSelectionModel::SelectionFlags kExtending =
        QItemSelectionModel::Toggle | QItemSelectionModel::Deselect | QItemSelectionModel::Current;
    if (ctrlAlone && (flags & kExtending)) {
        return QItemSelectionModel::ClearAndSelect;
    }
    return flags;
}

bool GridView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Leave Ctrl+C to the window's copy command, which copies the whole
        // selection. Taking the key here would copy the current cell alone.
        event->ignore();
        return true;
    }
    return QTableView::event(event);
}

bool GridView::viewportEvent(QEvent* event) {
    // The item view repaints every cell it shows when its window gains or
    // loses the keyboard, for styles that draw the selection paler in an
    // inactive window. The cells here keep the active colours either way,
    // so that repaint would redraw the same pixels; at start it cost the
    // first screenful of the data table twice.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // Past the item view on purpose: its handling is the repaint.
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        return QAbstractScrollArea::viewportEvent(event);
    }
    return QTableView::viewportEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // Reached when the window has no copy command of its own.
        grid_.CopySelectionToClipboard();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The right button opens the context menu on the selection as it is;
        // it must not replace the selection by the cell under the pointer.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::keyboardSearch(const QString&) {
    // Typing in a read-only grid does not jump to a cell that starts with
    // the typed text.
}

void GridView::SetFocus() {
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void GridView::setCurrentCell(int col, int row) {
    grid_.setFocusCell(col, row);
    grid_.setSelection(GridRect{col, row, col, row});
    pushSelectionToView();
    scrollTo(model_->index(grid_.focusRow(), grid_.focusCol()));
}

int GridView::cellsDrawnStraight() const {
    return delegate_->drawnStraight_;
}

bool GridView::isEditing() const {
    return delegate_->openEditor() != nullptr;
}

void GridView::commitEdit() {
    if (QWidget* editor = delegate_->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
