#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Reads a PDF file with poppler's command-line tools, independently of the
// Qt code that wrote it. Each call fails the running test when the tool is
// missing or refuses the file.
namespace PdfReader {

// The text of every page, laid out as on paper (pdftotext -layout); pages are
// separated by form feeds.
QString text(const QString& path);
// The text of one page, counted from 1.
QString pageText(const QString& path, int page);
// pdfinfo's fields, "Title", "Pages" and "Page size" among them.
QMap<QString, QString> info(const QString& path);
int pageCount(const QString& path);
// One page rendered at `dpi` (pdftoppm), counted from 1.
QImage renderPage(const QString& path, int page, int dpi);

// An image drawn on a page (pdfimages -list), in the order of the pages and,
// on a page, in the order drawn. Masks are not listed.
struct Image {
    int page = 0;  // counted from 1
    int width = 0;
    int height = 0;
    int xPpi = 0;  // pixels per inch as drawn on the page
    int yPpi = 0;
    QString encoding;  // "image" (lossless), "jpeg", ...
};
QList<Image> images(const QString& path);

}  // namespace PdfReader
