#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

// A PDF document's pages, as the PDF reader module (grafelto_pdf, on
// Poppler) gives them. Pages count from 0.
class PdfPages {
public:
    // Why a document could not be opened.
    enum class Problem { None, Unreadable, Locked, NoPage };

    PdfPages() = default;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;
    virtual ~PdfPages() = default;

    virtual int pageCount() const = 0;
    // The page's size in points; an invalid size when it cannot be read.
    virtual QSizeF pageSize(int index) const = 0;
    // The page drawn on white paper at `dpi`, antialiased; a null image when
    // it cannot be read or drawn.
    virtual QImage render(int index, int dpi) = 0;
    // The page painted through `painter` at `dpi` (its paths as paths);
    // false when it cannot be read.
    virtual bool paint(int index, int dpi, QPainter& painter) = 0;
    // The words of the page's text layer, each with its box in points from
    // the page's top left.
    virtual std::vector<std::pair<QRectF, QString>> words(int index) = 0;
};

// The module's entry point: the document at `path`, or nullptr with
// `problem` set. No exception leaves the module.
using OpenPdfPages = PdfPages* (*)(const QString& path, PdfPages::Problem* problem);
