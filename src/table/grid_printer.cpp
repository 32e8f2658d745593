/*
 * Lays a string grid out on paper and paints it page by page. Constructing a GridPrintLayout does
 * all the measuring and cutting; afterwards its const methods answer questions about a page or
 * paint it. PrintSelectedRows drives this for a paged device: it sets the orientation, builds the
 * layout, then paints the pages in order. Lengths are doubles in device units, and sizes given in
 * screen pixels are converted at 96 pixels to the inch. Column widths and row heights are stored
 * by grid number, while the pages refer to positions in the lists of columns and rows to print.
 */
#include "table/grid_printer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/errors.h"
#include "platform/string_grid.h"

namespace {

// Room between a cell's edge and its text, in screen pixels.
constexpr double kCellPaddingX = 2.0;
constexpr double kCellPaddingY = 1.0;
// Keeps a fitted table readable and its fonts within what a font can be.
constexpr double kMinFitScale = 0.01;
constexpr double kMaxFitScale = 100.0;
// Sizes are sums of doubles; this much overshoot still counts as fitting.
constexpr double kFitSlack = 1e-6;

// Tenths of a millimetre to device units, 254 of them to the inch: a margin of 127 at 300 dpi
// gives 150 units.
double tenthsToUnits(int tenths, double dpi) {
    return double(tenths) * dpi / 254.0;
}

bool atTop(PrintPosition p) {
    return p == PrintPosition::TopLeft || p == PrintPosition::TopCenter ||
           p == PrintPosition::TopRight;
}

// The default also takes None, as atTop counts it among the bottom places. That does no harm
// because headerItems leaves out whatever is placed at None.
Qt::Alignment horizontalAlignment(PrintPosition p) {
    switch (p) {
    case PrintPosition::TopCenter:
    case PrintPosition::BottomCenter:
        return Qt::AlignHCenter;
    case PrintPosition::TopRight:
    case PrintPosition::BottomRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment cellAlignment(TAlignment a) {
    switch (a) {
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

Qt::PenStyle penStyle(BorderLine line) {
    switch (line) {
    case BorderLine::Dash:
        return Qt::DashLine;
    case BorderLine::Dot:
        return Qt::DotLine;
    case BorderLine::DashDot:
        return Qt::DashDotLine;
    case BorderLine::Solid:
        break;
    }
    return Qt::SolidLine;
}

// `items` holds grid row or column numbers, which index `sizes` directly; the position within
// `items` plays no part.
double sumOf(const std::vector<int>& items, const std::vector<double>& sizes) {
    double total = 0.0;
    for (int i : items) {
        total += sizes[std::size_t(i)];
    }
    return total;
}

}  // namespace

// A snapshot of the device as it is now, so the page orientation has to be set before this is
// called.
PageMetrics PageMetrics::of(const QPaintDevice& device) {
    return PageMetrics{QSizeF(device.width(), device.height()), double(device.logicalDpiX()),
                       double(device.logicalDpiY())};
}

// A selection may have its Top below its Bottom, hence the ordering.
PrintRows PrintRows::selectedIn(const StringGrid& grid) {
    const GridRect sel = grid.Selection();
    return PrintRows{std::min(sel.Top, sel.Bottom), std::max(sel.Top, sel.Bottom)};
}

// Row 0 is the header and point n is in row n, so 12 points give rows 0 to 12. A count of zero or
// less leaves the header row alone.
PrintRows PrintRows::printData(int pointCount) {
    return PrintRows{0, std::max(pointCount, 0)};
}

GridPrintLayout::GridPrintLayout(const StringGrid& grid, const PrintSettings& settings,
                                 const PageMetrics& page)
    : GridPrintLayout(grid, settings, page, PrintRows::selectedIn(grid)) {}

GridPrintLayout::GridPrintLayout(const StringGrid& grid, const PrintSettings& settings,
                                 const PageMetrics& page, PrintRows rows)
    : grid_(grid), settings_(settings), page_(page) {
    // The order matters. The bands need the page's units, the cells are measured for the chosen
    // rows, fitToPage scales those sizes, and cutIntoPages must see the scaled ones.
    measurePage();
    chooseRows(rows);
    chooseCols();
    measureCells();
    fitToPage();
    cutIntoPages();
}

void GridPrintLayout::measurePage() {
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // later code multiplies and divides by these figures.
    if (!(page_.dpiX > 0)) {
        page_.dpiX = 96.0;
    }
    if (!(page_.dpiY > 0)) {
        page_.dpiY = 96.0;
    }
    // Device units per screen pixel: 1 at 96 dpi, 6.25 at 600 dpi.
    unitX_ = page_.dpiX / 96.0;
    unitY_ = page_.dpiY / 96.0;

    const double left = tenthsToUnits(settings_.leftMargin, page_.dpiX);
    const double top = tenthsToUnits(settings_.topMargin, page_.dpiY);
    const double right = tenthsToUnits(settings_.rightMargin, page_.dpiX);
    const double bottom = tenthsToUnits(settings_.bottomMargin, page_.dpiY);
    // Margins wider than the page make this size negative, which is why fitToPage checks the room
    // before dividing it up.
    content_ = QRectF(left, top, page_.printable.width() - left - right,
                      page_.printable.height() - top - bottom);

    const double titleGap = tenthsToUnits(settings_.titleSpacing, page_.dpiY);
    // bandHeight builds its fonts with unitY_, so that must be set by now.
    const double headerHeight = bandHeight(true);
    const double footerHeight = bandHeight(false);
    // The gap belongs to the band: without header lines the table starts right at the top margin,
    // and likewise at the foot.
    tableTop_ = content_.top() + headerHeight + (headerHeight > 0 ? titleGap : 0.0);
    tableBottom_ = content_.bottom() - footerHeight - (footerHeight > 0 ? titleGap : 0.0);
}

void GridPrintLayout::chooseRows(PrintRows rows) {
    // The rows asked for, clamped to the grid, and the fixed rows when they
    // repeat (then they are not printed a second time from the rows).
    const int lastRow = std::max(grid_.RowCount() - 1, 0);
    // The two ends may come in either order. In a grid of 101 rows, 150 and 90 become rows 90 to
    // 100.
    const int first = std::clamp(std::min(rows.first, rows.last), 0, lastRow);
    const int last = std::clamp(std::max(rows.first, rows.last), 0, lastRow);
    int bodyFrom = first;
    if (settings_.repeatFixedRows) {
        for (int r = 0; r < std::min(grid_.FixedRows(), grid_.RowCount()); ++r) {
            headerRows_.push_back(r);
        }
        // With one fixed row, a request for rows 0 to 5 gives header row 0 and body rows 1 to 5. A
        // request for row 0 alone leaves the body empty, and the header still prints.
        bodyFrom = std::max(bodyFrom, grid_.FixedRows());
    }
    // In a grid without rows the clamping above still yields row 0, which must not be listed.
    if (grid_.RowCount() > 0) {
        for (int r = bodyFrom; r <= last; ++r) {
            bodyRows_.push_back(r);
        }
    }
}

void GridPrintLayout::chooseCols() {
    // Every column prints; the fixed ones lead every page when they repeat.
    for (int c = 0; c < grid_.ColCount(); ++c) {
        // This split is provisional: cutIntoPages moves the repeated columns back into the body
        // when repeating them is of no use.
        if (settings_.repeatFixedCols && c < grid_.FixedCols()) {
            repeatCols_.push_back(c);
        } else {
            bodyCols_.push_back(c);
        }
    }
}

std::vector<int> GridPrintLayout::printedRows() const {
    std::vector<int> rows = headerRows_;
    rows.insert(rows.end(), bodyRows_.begin(), bodyRows_.end());
    return rows;
}

void GridPrintLayout::measureCells() {
    // Natural sizes in device units.
    const QFont tableFont = settings_.tableFont.toFont(unitY_);
    const QFontMetricsF metrics(tableFont);
    const std::vector<int> rows = printedRows();
    // One entry per grid column, and below one per grid row. Rows that are not printed keep height
    // 0.
    colWidths_.assign(std::size_t(grid_.ColCount()), 0.0);
    for (int c = 0; c < grid_.ColCount(); ++c) {
        double width = double(grid_.ColWidths(c)) * unitX_;
        if (settings_.sizeToText) {
            // Just the printed rows are measured, so a long text elsewhere in the grid does not
            // widen the column.
            double widest = 0.0;
            for (int r : rows) {
                widest = std::max(widest, metrics.horizontalAdvance(grid_.Cells(c, r)));
            }
            width = widest + 2.0 * kCellPaddingX * unitX_;
        }
        // The spacing is part of the column's width; paintPage later leaves half of it free on
        // either side of the text.
        colWidths_[std::size_t(c)] =
            std::max(width, 0.0) + tenthsToUnits(settings_.columnSpacing, page_.dpiX);
    }
    rowHeights_.assign(std::size_t(std::max(grid_.RowCount(), 0)), 0.0);
    for (int r : rows) {
        const double height = settings_.sizeToText ? metrics.height() + 2.0 * kCellPaddingY * unitY_
                                                   : double(grid_.RowHeights(r)) * unitY_;
        rowHeights_[std::size_t(r)] =
            std::max(height, 0.0) + tenthsToUnits(settings_.rowSpacing, page_.dpiY);
    }
}

void GridPrintLayout::fitToPage() {
    // Fitting scales the whole table, its fonts included.
    const double tableWidth = std::accumulate(colWidths_.begin(), colWidths_.end(), 0.0);
    // Header rows count once here, since ShrinkToPage aims at a single page.
    const double tableHeight = sumOf(printedRows(), rowHeights_);
    const double availableWidth = content_.width();
    const double availableHeight = tableBottom_ - tableTop_;
    double f = 1.0;
    const bool canFitWidth = tableWidth > 0 && availableWidth > 0;
    const bool canFitHeight = tableHeight > 0 && availableHeight > 0;
    switch (settings_.fitToPage) {
    case FitToPage::Never:
        break;
    case FitToPage::ShrinkToWidth:
        if (canFitWidth) {
            // Shrinking stops at 1 where FitToWidth may also enlarge: a table 400 wide with 600
            // available gets 1.0 here and 1.5 there.
            f = std::min(1.0, availableWidth / tableWidth);
        }
        break;
    case FitToPage::FitToWidth:
        if (canFitWidth) {
            f = availableWidth / tableWidth;
        }
        break;
    case FitToPage::ShrinkToPage:
        if (canFitWidth) {
            // The smaller ratio wins. With 600 available for a width of 800 and 900 for a height
            // of 1500, the ratios are 0.75 and 0.6, so f ends at 0.6.
            f = std::min(f, availableWidth / tableWidth);
        }
        if (canFitHeight) {
            f = std::min(f, availableHeight / tableHeight);
        }
        break;
    }
    // A table held at the lower limit can still be larger than the page; it is then cut like an
    // unfitted one.
    fitScale_ = std::clamp(f, kMinFitScale, kMaxFitScale);
    // The scaled sizes replace the natural ones, so this step must run once per layout. Spacing is
    // scaled with them.
    for (double& w : colWidths_) {
        w *= fitScale_;
    }
    for (double& h : rowHeights_) {
        h *= fitScale_;
    }
}

void GridPrintLayout::cutIntoPages() {
    const double availableWidth = content_.width();
    const double availableHeight = tableBottom_ - tableTop_;
    const double tableWidth = std::accumulate(colWidths_.begin(), colWidths_.end(), 0.0);

    // Repeated columns only help when the table is cut across pages and they
    // leave room for at least part of the rest.
    const double repeatWidth = sumOf(repeatCols_, colWidths_);
    const bool fitsAcross = tableWidth <= availableWidth + kFitSlack;
    // When the repeated columns alone fill the width, repeating them would leave no room for the
    // others, so they print once as ordinary columns.
    repeatColsUsed_ = !repeatCols_.empty() && !fitsAcross && repeatWidth < availableWidth;
    if (!repeatColsUsed_ && !repeatCols_.empty()) {
        // Fixed columns have the lowest numbers, so putting them in front restores the grid's
        // order.
        bodyCols_.insert(bodyCols_.begin(), repeatCols_.begin(), repeatCols_.end());
        repeatCols_.clear();
    }

    const std::vector<Band> colBands =
        cutIntoBands(bodyCols_, colWidths_, repeatColsUsed_ ? repeatWidth : 0.0, availableWidth);
    // Header rows take their height from each page, so it is charged to every band.
    const std::vector<Band> rowBands =
        cutIntoBands(bodyRows_, rowHeights_, sumOf(headerRows_, rowHeights_), availableHeight);
    // The rows run through completely before the next group of columns starts: with 2 column bands
    // and 3 row bands, pages 0 to 2 show the left columns and pages 3 to 5 the right ones.
    for (const Band& cols : colBands) {
        for (const Band& rows : rowBands) {
            pages_.push_back(Page{cols, rows});
        }
    }
}

// Greedy cutting into half-open ranges of positions in `items`. With sizes 40, 40, 40, a repeated
// size of 10 and 100 available, the first band reaches 90 and stops, since a third item would make
// 130. The bands are {0, 2} and {2, 3}.
std::vector<GridPrintLayout::Band> GridPrintLayout::cutIntoBands(const std::vector<int>& items,
                                                                 const std::vector<double>& sizes,
                                                                 double repeatedSize,
                                                                 double available) const {
    std::vector<Band> bands;
    const int count = int(items.size());
    int i = 0;
    // The body runs once even for an empty list, giving the band {0, 0}. So there is at least one
    // page, which can still carry the header rows and the page header.
    do {
        // Every band takes at least one item, so that cutting always ends.
        Band band{i, std::min(i + 1, count)};
        double used = repeatedSize + (i < count ? sizes[std::size_t(items[std::size_t(i)])] : 0.0);
        while (band.end < count) {
            const double next = sizes[std::size_t(items[std::size_t(band.end)])];
            // An item larger than the page has already been taken as the first of its band; this
            // test then keeps others from joining it.
            if (used + next > available + kFitSlack) {
                break;
            }
            used += next;
            ++band.end;
        }
        bands.push_back(band);
        i = band.end;
    } while (i < count);
    return bands;
}

std::vector<int> GridPrintLayout::pageRows(int pageIndex) const {
    std::vector<int> rows = headerRows_;
    const Band& b = pages_.at(std::size_t(pageIndex)).rows;
    // The band counts positions in bodyRows_, not grid rows. With header row 0 and a body starting
    // at row 1, the band {20, 40} gives row 0 and then rows 21 to 40.
    rows.insert(rows.end(), bodyRows_.begin() + b.begin, bodyRows_.begin() + b.end);
    return rows;
}

std::vector<int> GridPrintLayout::pageCols(int pageIndex) const {
    std::vector<int> cols = repeatCols_;
    const Band& b = pages_.at(std::size_t(pageIndex)).cols;
    cols.insert(cols.end(), bodyCols_.begin() + b.begin, bodyCols_.begin() + b.end);
    return cols;
}

// A number outside the grid measures 0, here and in rowHeight, instead of indexing past the sizes.
double GridPrintLayout::colWidth(int col) const {
    return col >= 0 && col < int(colWidths_.size()) ? colWidths_[std::size_t(col)] : 0.0;
}

double GridPrintLayout::rowHeight(int row) const {
    return row >= 0 && row < int(rowHeights_.size()) ? rowHeights_[std::size_t(row)] : 0.0;
}

QRectF GridPrintLayout::tableRect(int pageIndex) const {
    const double width = sumOf(pageCols(pageIndex), colWidths_);
    const double height = sumOf(pageRows(pageIndex), rowHeights_);
    double left = content_.left();
    // The width is this page's own, so a last page with fewer columns is centred by itself. A
    // table wider than the content area starts at the left margin.
    if (settings_.centered && width < content_.width()) {
        left += (content_.width() - width) / 2.0;
    }
    return QRectF(left, tableTop_, width, height);
}

// `pageIndex` counts from 0: index 0 of 3 pages with the separator "/" reads "1/3". During
// measurePage the pages are not cut yet, so the total is not final then; bandHeight uses just the
// number of lines.
QString GridPrintLayout::pageNumberText(int pageIndex) const {
    return QString::number(pageIndex + 1) + settings_.pageNumberSeparator +
           QString::number(pageCount());
}

std::vector<GridPrintLayout::HeaderItem>
GridPrintLayout::headerItems(int pageIndex, const QDateTime& printedAt) const {
    // The order of the entries is the order from top to bottom when several share one place:
    // title, date, time, page number.
    std::vector<HeaderItem> items;
    if (settings_.titlePosition != PrintPosition::None && !settings_.title.isEmpty()) {
        items.push_back({settings_.titlePosition, settings_.title.split(u'\n')});
    }
    if (settings_.datePosition != PrintPosition::None) {
        items.push_back(
            {settings_.datePosition, {formatPrintDate(printedAt.date(), settings_.dateFormat)}});
    }
    if (settings_.timePosition != PrintPosition::None) {
        items.push_back(
            {settings_.timePosition, {printedAt.time().toString(QStringLiteral("HH:mm:ss"))}});
    }
    if (settings_.pageNumberPosition != PrintPosition::None) {
        items.push_back({settings_.pageNumberPosition, {pageNumberText(pageIndex)}});
    }
    return items;
}

double GridPrintLayout::bandHeight(bool top) const {
    // The tallest stack of lines among the three places of the band. The
    // texts do not matter here, only how many lines each place holds.
    const QFont font = (top ? settings_.headerFont : settings_.footerFont).toFont(unitY_);
    const double lineHeight = QFontMetricsF(font).height();
    const std::vector<HeaderItem> items = headerItems(0, QDateTime());
    // With a two-line title and the date both at TopCenter and the page number at TopRight, the
    // places hold 3 lines and 1 line, so the band is 3 lines high.
    int most = 0;
    for (Qt::Alignment slot : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        int lines = 0;
        for (const HeaderItem& item : items) {
            if (atTop(item.position) == top && horizontalAlignment(item.position) == slot) {
                lines += int(item.lines.size());
            }
        }
        most = std::max(most, lines);
    }
    return most * lineHeight;
}

void GridPrintLayout::paintHeaderAndFooter(QPainter& painter, int pageIndex,
                                           const QDateTime& printedAt) const {
    const std::vector<HeaderItem> items = headerItems(pageIndex, printedAt);
    for (const bool top : {true, false}) {
        const QFont font = (top ? settings_.headerFont : settings_.footerFont).toFont(unitY_);
        const double lineHeight = QFontMetricsF(font).height();
        // The footer band ends at the bottom margin. Its stacks all start at the top of the band,
        // so a shorter one leaves its free space below.
        const double bandTop = top ? content_.top() : content_.bottom() - bandHeight(false);
        painter.setFont(font);
        for (Qt::Alignment slot : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
            double y = bandTop;
            for (const HeaderItem& item : items) {
                // The same test as in bandHeight. The two must agree, or lines would be drawn
                // outside the room that was reserved for them.
                if (atTop(item.position) != top || horizontalAlignment(item.position) != slot) {
                    continue;
                }
                for (const QString& line : item.lines) {
                    // The rectangle spans the whole content width, and the alignment alone moves
                    // the line to the left, centre or right.
                    painter.drawText(QRectF(content_.left(), y, content_.width(), lineHeight),
                                     int(slot | Qt::AlignTop) | Qt::TextSingleLine, line);
                    y += lineHeight;
                }
            }
        }
    }
}

void GridPrintLayout::paintBorders(QPainter& painter, const std::vector<double>& xs,
                                   const std::vector<double>& ys) const {
    // `xs` and `ys` are edges, one more than there are columns or rows, so fewer than two means
    // there is nothing to enclose.
    if (settings_.borders == PrintBorders::None || xs.size() < 2 || ys.size() < 2) {
        return;
    }
    // One screen pixel wide, and never thinner than one pixel of the surface
    // drawn on, so that lines stay visible in a small preview.
    const double surfaceScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    // The root of the determinant is the mean scale of the two axes. A preview at a quarter size
    // has determinant 0.0625 and scale 0.25, so one of its pixels is 4 units wide. A degenerate
    // transform falls back to 1.
    const double onePixel = surfaceScale > 0 ? 1.0 / surfaceScale : 1.0;
    QPen pen(Qt::black);
    pen.setWidthF(std::max({1.0, unitX_, onePixel}));
    pen.setStyle(penStyle(settings_.borderLine));
    // Flat caps end the lines exactly at the table's edge.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double left = xs.front();
    const double right = xs.back();
    const double top = ys.front();
    const double bottom = ys.back();
    const bool vertical =
        settings_.borders == PrintBorders::Single || settings_.borders == PrintBorders::Vertical;
    const bool horizontal =
        settings_.borders == PrintBorders::Single || settings_.borders == PrintBorders::Horizontal;
    if (settings_.borders == PrintBorders::Outline) {
        painter.drawRect(QRectF(left, top, right - left, bottom - top));
        return;
    }
    // The outer edges are among `xs` and `ys`, so Single draws the frame too, whereas Vertical
    // alone has no line at top or bottom.
    if (vertical) {
        for (double x : xs) {
            painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
    }
    if (horizontal) {
        for (double y : ys) {
            painter.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
}

void GridPrintLayout::paintPage(QPainter& painter, int pageIndex,
                                const QDateTime& printedAt) const {
    if (pageIndex < 0 || pageIndex >= pageCount()) {
        return;
    }
    // Paired with the restore at the end, so the caller's pen, brush and font survive the page.
    painter.save();
    painter.setPen(Qt::black);
    paintHeaderAndFooter(painter, pageIndex, printedAt);

    const std::vector<int> rows = pageRows(pageIndex);
    const std::vector<int> cols = pageCols(pageIndex);
    const QRectF table = tableRect(pageIndex);
    // Running edges: a left of 100 with widths 50 and 70 gives 100, 150, 220. The extra last entry
    // is what makes the index ci + 1 below valid.
    std::vector<double> xs{table.left()};
    for (int c : cols) {
        xs.push_back(xs.back() + colWidth(c));
    }
    std::vector<double> ys{table.top()};
    for (int r : rows) {
        ys.push_back(ys.back() + rowHeight(r));
    }

    // The table font follows the fit scale as the cells do. Header and footer fonts do not,
    // because their bands were measured before the scale was known.
    painter.setFont(settings_.tableFont.toFont(unitY_ * fitScale_));
    const double padX = kCellPaddingX * unitX_ * fitScale_;
    const double padY = kCellPaddingY * unitY_ * fitScale_;
    // Half the spacing for each side, scaled because the stored column widths already contain it
    // scaled.
    const double spaceX = tenthsToUnits(settings_.columnSpacing, page_.dpiX) * fitScale_ / 2.0;
    const double spaceY = tenthsToUnits(settings_.rowSpacing, page_.dpiY) * fitScale_ / 2.0;
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const QString text = grid_.Cells(cols[ci], rows[ri]);
            if (text.isEmpty()) {
                continue;
            }
            const QRectF cell(xs[ci] + padX + spaceX, ys[ri] + padY + spaceY,
                              xs[ci + 1] - xs[ci] - 2 * (padX + spaceX),
                              ys[ri + 1] - ys[ri] - 2 * (padY + spaceY));
            // Padding and spacing can use up a narrow cell entirely; its text is then left out.
            if (cell.width() <= 0 || cell.height() <= 0) {
                continue;
            }
            // Text sits at the top of its cell and is clipped to it.
            painter.drawText(
                cell,
                int(cellAlignment(grid_.Alignments(cols[ci], rows[ri])) | Qt::AlignTop) |
                    Qt::TextSingleLine,
                text);
        }
    }
    // Drawn after the texts, so the lines lie on top and the pen set for them does not affect the
    // text.
    paintBorders(painter, xs, ys);
    painter.restore();
}

void PrintSelectedRows(const StringGrid& grid, const PrintSettings& settings,
                       QPagedPaintDevice& device, const QDateTime& printedAt) {
    // The settings choose the orientation of a table print; the device keeps
    // its own for whatever it prints next.
    const QPageLayout::Orientation previous = device.pageLayout().orientation();
    // Set before the layout is built and the painter begins, so the page is measured in the
    // orientation it prints in.
    device.setPageOrientation(settings.orientation == PrintOrientation::Landscape
                                  ? QPageLayout::Landscape
                                  : QPageLayout::Portrait);
    // Its destructor puts the orientation back on every way out, the throws included. Being
    // declared before the painter, it is destroyed after it, when painting has ended.
    struct RestoreOrientation {
        QPagedPaintDevice& device;
        QPageLayout::Orientation orientation;
        ~RestoreOrientation() { device.setPageOrientation(orientation); }
    } restore{device, previous};

    const GridPrintLayout layout(grid, settings, PageMetrics::of(device));
    QPainter painter;
    if (!painter.begin(&device)) {
        throw GrafeltoError(kPrintStartFailed);
    }
    for (int i = 0; i < layout.pageCount(); ++i) {
        // Beginning the painter has already opened the first page, so a new one is asked for from
        // the second on.
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw GrafeltoError(kPrintFailed);
        }
        layout.paintPage(painter, i, printedAt);
    }
    // Ending can fail too, when the device finishes its output, so success is reported by
    // returning from here without a throw.
    if (!painter.end()) {
        throw GrafeltoError(kPrintFailed);
    }
}
