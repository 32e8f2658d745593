#pragma once

#include <QPageLayout>
#include <QWidget>

#include <functional>

#include "table/grid_printer.h"
#include "table/print_settings.h"

class QPrinter;
class StringGrid;

// Shows one page of a table print at a time, on a sheet of the printer's
// paper in the settings' orientation. The rows it shows are asked for at every
// paint, so the preview follows the table as it is when it is drawn.
class PrintPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPreview)
public:
    PrintPreview(const StringGrid& grid, const PrintSettings& settings, const QPrinter& printer,
                 std::function<PrintRows()> rows, QWidget* parent = nullptr);

    // The page, its printable area and the resolution they are measured in.
    QPageLayout pageLayout() const;
    int resolution() const;
    // How many pages the print would have.
    int pageCount() const;

    // The page shown, counted from 0. Setting it keeps it within the print's
    // pages and redraws.
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int pageIndex);

    QSize sizeHint() const override { return {260, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageMetrics pageMetrics() const;

    const StringGrid& grid_;
    const PrintSettings& settings_;
    const QPrinter& printer_;
    std::function<PrintRows()> rows_;
    int currentPage_ = 0;
};
