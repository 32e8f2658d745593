#pragma once

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

#include "table/print_settings.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class StringGrid;

// The printable area of a page: its size in device units, with the painter's
// origin at its top-left corner, and the device's resolution.
struct PageMetrics {
    QSizeF printable;
    double dpiX = 96.0;
    double dpiY = 96.0;

    static PageMetrics of(const QPaintDevice& device);
};

// The rows a table print covers, first to last, both included, in grid rows
// (the fixed ones counted). Rows past the grid's edges are clamped to it.
struct PrintRows {
    int first = 0;
    int last = 0;

    // The rows of the grid's current selection, as PrintSelectedRows prints.
    static PrintRows selectedIn(const StringGrid& grid);
    // The rows the print data command prints: the header row and every point.
    static PrintRows printData(int pointCount);
};

// How the rows of a grid's selection, or rows given outright, fall onto pages
// under a set of print settings. Every row lying in them is printed, across
// all columns, the fixed ones included; a fixed row outside them is printed
// only when the settings repeat the fixed rows, and then on top of every page.
//
// Pages are cut first by rows and then by columns: when the columns do not
// fit across one page, every band of rows is printed for the first columns,
// then again for the next ones. A row or column larger than the page gets a
// page of its own and is cut at the page's edge.
//
// The layout refers to the grid; it is meant to live while one print or one
// preview is drawn.
class GridPrintLayout final {
public:
    // The rows of the grid's selection.
    GridPrintLayout(const StringGrid& grid, const PrintSettings& settings, const PageMetrics& page);
    // The given rows, whatever the selection.
    GridPrintLayout(const StringGrid& grid, const PrintSettings& settings, const PageMetrics& page,
                    PrintRows rows);

    int pageCount() const { return int(pages_.size()); }

    // The grid rows and columns printed on a page, in print order; repeated
    // fixed rows and columns come first.
    std::vector<int> pageRows(int pageIndex) const;
    std::vector<int> pageCols(int pageIndex) const;

    // The factor the table is scaled by to fit the page (1 unless the
    // settings fit it).
    double fitScale() const { return fitScale_; }
    // Printed sizes in device units, scaling and spacing included.
    double colWidth(int col) const;
    double rowHeight(int row) const;
    // Where the table of a page is drawn, in device units.
    QRectF tableRect(int pageIndex) const;

    // Draws one page, counted from 0: the page header, the table, the footer.
    void paintPage(QPainter& painter, int pageIndex, const QDateTime& printedAt) const;

    // The page number text of a page: "2/5" with the default separator.
    QString pageNumberText(int pageIndex) const;

private:
    struct Band {
        int begin;  // first index into the body rows or columns
        int end;    // one past the last
    };
    struct Page {
        Band cols;
        Band rows;
    };
    struct HeaderItem {
        PrintPosition position;
        QStringList lines;
    };

    // The steps of the layout, in the order the constructor takes them.
    void measurePage();               // units, margins, the table's top and bottom
    void chooseRows(PrintRows rows);  // repeated and body rows
    void chooseCols();                // repeated and body columns
    void measureCells();              // natural column widths and row heights
    void fitToPage();                 // the fit scale, applied to the sizes
    void cutIntoPages();              // bands of rows and columns, then pages

    std::vector<int> printedRows() const;  // repeated rows, then body rows
    std::vector<Band> cutIntoBands(const std::vector<int>& items, const std::vector<double>& sizes,
                                   double repeatedSize, double available) const;
    std::vector<HeaderItem> headerItems(int pageIndex, const QDateTime& printedAt) const;
    double bandHeight(bool top) const;
    void paintHeaderAndFooter(QPainter& painter, int pageIndex, const QDateTime& printedAt) const;
    void paintBorders(QPainter& painter, const std::vector<double>& xs,
                      const std::vector<double>& ys) const;

    const StringGrid& grid_;
    PrintSettings settings_;
    PageMetrics page_;

    double unitX_ = 1.0;  // device units per screen pixel
    double unitY_ = 1.0;
    QRectF content_;  // the printable area inside the margins
    double tableTop_ = 0.0;
    double tableBottom_ = 0.0;
    double fitScale_ = 1.0;

    std::vector<int> headerRows_;  // repeated on every page
    std::vector<int> bodyRows_;
    std::vector<int> repeatCols_;  // repeated on every page
    std::vector<int> bodyCols_;
    std::vector<double> colWidths_;   // by grid column
    std::vector<double> rowHeights_;  // by grid row; only printed rows are set
    bool repeatColsUsed_ = false;
    std::vector<Page> pages_;
};

// The grid's PrintSelectedRows: prints the rows of the selection as one job
// on `device`, laid out by `settings`. The device takes the settings'
// orientation for the job and gets its own back afterwards. The caller names
// the job (the grid's JobName) on the device. Throws GrafeltoError when the
// device cannot start or finish the job.
void PrintSelectedRows(const StringGrid& grid, const PrintSettings& settings,
                       QPagedPaintDevice& device,
                       const QDateTime& printedAt = QDateTime::currentDateTime());

// The texts of the errors printing reports.
inline const QString kPrintStartFailed = QStringLiteral("The print job could not be started.");
inline const QString kPrintFailed = QStringLiteral("The print job failed.");
