/*
 * Draws one page of a grid print, shrunk to fit a widget. Page geometry is worked out in printer
 * pixels, and the painter's transform brings it down to widget size. Counting pages and painting
 * each build a new GridPrintLayout from the grid, the settings and the rows callback, so only the
 * chosen page index is kept between paints.
 */
#include "table/print_preview.h"

#include <QDateTime>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Grid, settings and printer are held by reference and must outlive the widget.
PrintPreview::PrintPreview(const StringGrid& grid, const PrintSettings& settings,
                           const QPrinter& printer, std::function<PrintRows()> rows,
                           QWidget* parent)
    : QWidget(parent), grid_(grid), settings_(settings), printer_(printer), rows_(std::move(rows)) {
    setMinimumSize(200, 260);
}

// Works on a copy, so the printer keeps its own orientation.
QPageLayout PrintPreview::pageLayout() const {
    QPageLayout layout = printer_.pageLayout();
    layout.setOrientation(settings_.orientation == PrintOrientation::Landscape
                              ? QPageLayout::Landscape
                              : QPageLayout::Portrait);
    return layout;
}

int PrintPreview::resolution() const {
    const int dpi = printer_.resolution();
    return dpi > 0 ? dpi : 1200;
}

PageMetrics PrintPreview::pageMetrics() const {
    const int dpi = resolution();
    const QRect paint = pageLayout().paintRectPixels(dpi);
    return PageMetrics{QSizeF(paint.size()), double(dpi), double(dpi)};
}

int PrintPreview::pageCount() const {
    return GridPrintLayout(grid_, settings_, pageMetrics(), rows_()).pageCount();
}

void PrintPreview::setCurrentPage(int pageIndex) {
    // The inner max keeps the upper bound at 0 or more, as std::clamp requires; with 5 pages,
    // index 9 becomes 4.
    currentPage_ = std::clamp(pageIndex, 0, std::max(pageCount() - 1, 0));
    update();
}

void PrintPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int dpi = resolution();
    const QPageLayout layout = pageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    if (full.isEmpty()) {
        return;
    }
    // The sheet, as large as the widget allows, centred.
    const double scale = std::min((width() - 8.0) / full.width(), (height() - 8.0) / full.height());
    // A widget 8 pixels or less in either direction leaves no room for the sheet.
    if (!(scale > 0)) {
        return;
    }
    // A 1000 x 2000 sheet in a 208 x 308 widget gets scale 0.15, so it covers 150 x 300 at (29,
    // 4).
    const QSizeF sheet(full.width() * scale, full.height() * scale);
    const QPointF origin((width() - sheet.width()) / 2.0, (height() - sheet.height()) / 2.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(origin + QPointF(2, 2), sheet), Qt::darkGray);
    painter.fillRect(QRectF(origin, sheet), Qt::white);
    // Order matters: the origin is in widget pixels, so it precedes the scaling; the margin offset
    // is in printer pixels, so it follows.
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(paint.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), paint.size()));
    const GridPrintLayout print(grid_, settings_, pageMetrics(), rows_());
    // The table may have lost pages since the page was chosen.
    const int pageIndex = std::min(currentPage_, print.pageCount() - 1);
    print.paintPage(painter, pageIndex, QDateTime::currentDateTime());
}
