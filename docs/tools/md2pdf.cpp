// Typesets a Markdown document into an A4 PDF file with numbered pages.
//
//   grafelto_md2pdf [--image-dir <folder>]... [--omit-image <path>]...
//                   <input.md> <output.pdf> <title>
//
// The build runs it to turn the user guide and "How Grafelto Works" into the
// PDF files shipped with the program. It needs Qt Gui only and runs headless
// on the offscreen platform; the text is set in the DejaVu faces.
//
// A picture stands on a line of its own, `![caption](path)`, and is set
// centred, shrunk to fit the text width where it is wider, with its caption
// below it and on the same page. Its path is looked up beside the Markdown
// file, then in each --image-dir folder (where the build puts the pictures it
// makes); a picture named by --omit-image is left out with its caption.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

const QString kSans = QStringLiteral("DejaVu Sans");
const QString kMono = QStringLiteral("DejaVu Sans Mono");

constexpr int kResolution = 300;  // dots per inch of the page layout
constexpr qreal kBodyPointSize = 10.0;
constexpr qreal kFooterPointSize = 8.0;
constexpr qreal kFooterMm = 9.0;  // room kept at the foot of each page
constexpr qreal kCaptionPointSize = 9.0;
// A picture takes at most this part of a page's height, so that it and its
// caption always fit on one page.
constexpr qreal kPictureMaxHeight = 0.7;
// Marks the block of a picture, which must stand on one page with the
// caption block that follows it.
constexpr int kKeepWithNext = QTextFormat::UserProperty + 1;
// Stands for a picture in the Markdown given to Qt (a character of the
// private use area, followed by the picture's number), until the picture
// takes its place in the typeset document.
const QChar kPictureMark(0xE000);

void fail(const QString& message) {
    std::fprintf(stderr, "md2pdf: %s\n", qPrintable(message));
}

int pixelsForMm(qreal mm) {
    return qRound(mm / 25.4 * kResolution);
}

// Column widths follow the amount of text in each column, softened by a
// square root, but never narrower than the column's longest word, which
// cannot be broken. `width` is the table's width, `metrics` measure its text.
QList<QTextLength> columnWidths(const QTextTable& table, qreal width, const QFontMetricsF& metrics,
                                qreal cellMargins) {
    const int columns = table.columns();
    QList<qreal> weights(columns, 0);
    QList<qreal> minimum(columns, 0);
    for (int c = 0; c < columns; ++c) {
        qsizetype letters = 0;
        for (int r = 0; r < table.rows(); ++r) {
            const QTextTableCell cell = table.cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            const QString text = cursor.selectedText();
            letters += text.size();
            for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
                minimum[c] = std::max(minimum[c], metrics.horizontalAdvance(word) + cellMargins +
                                                      metrics.averageCharWidth());
            }
        }
        weights[c] = std::sqrt(std::max(qreal(letters) / std::max(table.rows(), 1), qreal(4)));
    }
    // Columns whose share would be below their minimum get the minimum; the
    // rest of the width is shared out by weight among the others.
    QList<bool> fixed(columns, false);
    QList<qreal> widths(columns, 0);
    for (bool changed = true; changed;) {
        changed = false;
        qreal free = width;
        qreal weight = 0;
        for (int c = 0; c < columns; ++c) {
            if (fixed[c]) {
                free -= minimum[c];
            } else {
                weight += weights[c];
            }
        }
        for (int c = 0; c < columns; ++c) {
            widths[c] = fixed[c] ? minimum[c] : std::max(free, qreal(0)) * weights[c] / weight;
            if (!fixed[c] && widths[c] < minimum[c]) {
                fixed[c] = true;
                changed = true;
            }
        }
        if (weight == 0) {
            break;
        }
    }
    QList<QTextLength> lengths;
    for (qreal w : widths) {
        lengths.append(QTextLength(QTextLength::PercentageLength, 100 * w / width));
    }
    return lengths;
}

// Tables get thin ruled borders, sensible column widths and a header row that
// repeats on every page; code blocks a grey background; code is set in the
// monospaced DejaVu face whatever the platform names its fixed font.
void polish(QTextDocument& doc, qreal width, QPaintDevice* device) {
    QFont bold = doc.defaultFont();
    bold.setBold(true);
    const QFontMetricsF metrics(bold, device);
    const qreal padding = pixelsForMm(0.8);
    const qreal border = pixelsForMm(0.2);
    QList<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        frames.append(frame->childFrames());
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorder(border);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(0x80, 0x80, 0x80));
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(padding);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setColumnWidthConstraints(
                columnWidths(*table, width, metrics, 2 * padding + 2 * border));
            format.setHeaderRowCount(1);
            format.setTopMargin(pixelsForMm(1.5));
            format.setBottomMargin(pixelsForMm(2.5));
            table->setFormat(format);
        }
    }

    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
            QTextCursor cursor(block);
            QTextBlockFormat code = block.blockFormat();
            code.setBackground(QColor(0xf0, 0xf0, 0xf0));
            code.setLeftMargin(pixelsForMm(3));
            cursor.setBlockFormat(code);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().fontFixedPitch()) {
                continue;
            }
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat mono;
            mono.setFontFamilies({kMono});
            cursor.mergeCharFormat(mono);
        }
    }
}

struct Picture {
    QString caption;  // Markdown
    QString path;     // as written
    QImage image;     // null when the picture is left out
};

// Takes each picture line, `![caption](path)` alone on a line outside code
// blocks, out of `markdown` and leaves a paragraph holding its mark instead.
QString takePictures(const QString& markdown, QList<Picture>& pictures) {
    static const QRegularExpression line(
        QStringLiteral("^ {0,3}!\\[(.*)\\]\\(\\s*([^\\s)]+)\\s*\\)\\s*$"));
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(```|~~~)"));
    QStringList lines = markdown.split(u'\n');
    QString fenceOpen;
    for (QString& text : lines) {
        const QRegularExpressionMatch f = fence.match(text);
        if (f.hasMatch()) {
            if (fenceOpen.isEmpty()) {
                fenceOpen = f.captured(1);
            } else if (f.captured(1) == fenceOpen) {
                fenceOpen.clear();
            }
            continue;
        }
        if (!fenceOpen.isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch()) {
            text = QStringLiteral("\n") + kPictureMark + QString::number(pictures.size()) +
                   QStringLiteral("\n");
            pictures.append({m.captured(1), m.captured(2), {}});
        }
    }
    return lines.join(u'\n');
}

// Reads each picture from the first of `folders` that holds it, except those
// named in `omitted`. Returns false, having said why, when one is missing or
// cannot be read.
bool readPictures(QList<Picture>& pictures, const QStringList& folders,
                  const QStringList& omitted) {
    for (Picture& picture : pictures) {
        if (omitted.contains(picture.path)) {
            continue;
        }
        QString found;
        for (const QString& folder : folders) {
            const QFileInfo file(QDir(folder), picture.path);
            if (file.isFile()) {
                found = file.filePath();
                break;
            }
        }
        if (found.isEmpty()) {
            fail(QStringLiteral("the picture %1 is in none of: %2")
                     .arg(picture.path, folders.join(QStringLiteral(", "))));
            return false;
        }
        QImageReader reader(found);
        picture.image = reader.read();
        if (picture.image.isNull()) {
            fail(QStringLiteral("cannot read the picture %1: %2").arg(found, reader.errorString()));
            return false;
        }
    }
    return true;
}

// The first block that stands for a picture, and the picture's number.
std::optional<std::pair<QTextBlock, qsizetype>> nextPictureBlock(QTextDocument& doc,
                                                                 qsizetype count) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!text.startsWith(kPictureMark)) {
            continue;
        }
        bool ok = false;
        const qsizetype index = text.mid(1).toLongLong(&ok);
        if (ok && index >= 0 && index < count) {
            return std::pair(block, index);
        }
    }
    return std::nullopt;
}

// Sets each picture in the place of its mark: centred in a block of its own,
// at its own size (from the resolution it is stored with) or shrunk to fit
// `width` and the height a picture may take, and followed by its caption. A
// picture left out goes with its caption. `device` is the page's.
void placePictures(QTextDocument& doc, const QList<Picture>& pictures, qreal width, qreal maxHeight,
                   QPaintDevice* device) {
    // The text layout measures an image in pixels of 96 to the inch and
    // scales them to the device's resolution.
    const qreal layoutUnit = qreal(device->logicalDpiX()) / 96.0;
    while (const auto found = nextPictureBlock(doc, pictures.size())) {
        const auto [block, index] = *found;
        const Picture& picture = pictures.at(index);
        QTextCursor cursor(block);
        if (picture.image.isNull()) {
            cursor.select(QTextCursor::BlockUnderCursor);
            cursor.removeSelectedText();
            if (block.position() == 0) {
                cursor.deleteChar();  // the first block has no separator before it
            }
            continue;
        }
        const QImage& image = picture.image;
        const auto dotsPerDeviceUnit = [](int dotsPerMetre) {
            return dotsPerMetre > 0 ? dotsPerMetre * 0.0254 / kResolution : 96.0 / kResolution;
        };
        const QSizeF natural(image.width() / dotsPerDeviceUnit(image.dotsPerMeterX()),
                             image.height() / dotsPerDeviceUnit(image.dotsPerMeterY()));
        const qreal scale =
            std::min({qreal(1), width / natural.width(), maxHeight / natural.height()});
        const QUrl name(QStringLiteral("picture:%1").arg(index));
        doc.addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat format;
        format.setName(name.toString());
        format.setWidth(natural.width() * scale / layoutUnit);
        format.setHeight(natural.height() * scale / layoutUnit);

        QTextBlockFormat pictureBlock = block.blockFormat();
        pictureBlock.setAlignment(Qt::AlignHCenter);
        pictureBlock.setTopMargin(pixelsForMm(2));
        pictureBlock.setBottomMargin(pixelsForMm(1));
        pictureBlock.setProperty(kKeepWithNext, true);
        cursor.setBlockFormat(pictureBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertImage(format);

        QTextBlockFormat captionBlock;
        captionBlock.setAlignment(Qt::AlignHCenter);
        captionBlock.setBottomMargin(pixelsForMm(1));
        cursor.insertBlock(captionBlock, QTextCharFormat());
        const int captionStart = cursor.position();
        cursor.insertFragment(QTextDocumentFragment::fromMarkdown(picture.caption));
        cursor.setPosition(captionStart, QTextCursor::KeepAnchor);
        QTextCharFormat caption;
        caption.setFontItalic(true);
        caption.setFontPointSize(kCaptionPointSize);
        cursor.mergeCharFormat(caption);
    }
}

// Lays the whole document out again for pages of `pageSize`.
QAbstractTextDocumentLayout* layOut(QTextDocument& doc, const QSizeF& pageSize) {
    doc.setPageSize(QSizeF());
    doc.setPageSize(pageSize);
    doc.pageCount();  // completes the layout
    return doc.documentLayout();
}

// A heading that would stand in the last lines of a page, cut off from the
// text it introduces, must move to the top of the next page. Returns the
// first such heading, or an invalid block.
QTextBlock headingAtPageEnd(QTextDocument& doc, QAbstractTextDocumentLayout* layout,
                            qreal pageHeight) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 0 ||
            format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore) {
            continue;
        }
        const qreal top = layout->blockBoundingRect(block).top();
        const qreal onPage = top - std::floor(top / pageHeight) * pageHeight;
        if (onPage > 0.85 * pageHeight) {
            return block;
        }
    }
    return {};
}

// A picture that would stand on another page than its caption must move to
// the top of the next page. Returns the first such picture's block, or an
// invalid block.
QTextBlock pictureApartFromCaption(QTextDocument& doc, QAbstractTextDocumentLayout* layout,
                                   qreal pageHeight) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (!format.boolProperty(kKeepWithNext) || !block.next().isValid() ||
            format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore) {
            continue;
        }
        const qreal top = layout->blockBoundingRect(block).top();
        const qreal bottom = layout->blockBoundingRect(block.next()).bottom();
        if (std::floor(top / pageHeight) != std::floor((bottom - 0.5) / pageHeight)) {
            return block;
        }
    }
    return {};
}

// The extent of a table row in the document, from the top of its highest
// cell's first line to the bottom of its lowest cell's last line.
std::pair<qreal, qreal> rowExtent(QTextTable& table, int row, QAbstractTextDocumentLayout* layout) {
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
        bottom =
            std::max(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
    }
    return {top, bottom};
}

// Moves rows `from`..end of `table` into a new table that starts a page, with
// the same format and the same header row.
void moveRowsToNextPage(QTextTable& table, int from) {
    const int columns = table.columns();
    const int moved = table.rows() - from;
    QTextCursor after(table.lastCursorPosition());
    after.movePosition(QTextCursor::NextBlock);
    QTextTableFormat format = table.format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextTable* next = after.insertTable(moved + 1, columns, format);
    auto copyCell = [&](int fromRow, int toRow, int c) {
        const QTextTableCell source = table.cellAt(fromRow, c);
        QTextCursor select(source.firstCursorPosition());
        select.setPosition(source.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        next->cellAt(toRow, c).firstCursorPosition().insertFragment(select.selection());
    };
    for (int c = 0; c < columns; ++c) {
        copyCell(0, 0, c);
        for (int r = 0; r < moved; ++r) {
            copyCell(from + r, r + 1, c);
        }
    }
    table.removeRows(from, moved);
}

// A table row that would be cut by the end of a page must go to the next
// page whole, with the table's header row above it again, so that no cell's
// text is split between two pages. Rows taller than half a page may still be
// cut. Returns the first such row, or no table.
std::pair<QTextTable*, int> cutTableRow(QTextDocument& doc, QAbstractTextDocumentLayout* layout,
                                        qreal pageHeight) {
    QTextTable* first = nullptr;
    int firstRow = 0;
    QList<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        frames.append(frame->childFrames());
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr ||
            (first != nullptr && table->firstPosition() > first->firstPosition())) {
            continue;
        }
        for (int r = 1; r < table->rows(); ++r) {
            const auto [top, bottom] = rowExtent(*table, r, layout);
            if (bottom - top <= pageHeight / 2 &&
                std::floor(top / pageHeight) != std::floor((bottom - 0.5) / pageHeight)) {
                first = table;
                firstRow = r;
                break;
            }
        }
    }
    return {first, firstRow};
}

// Breaks the pages: table rows cut by a page end, headings at a page end and
// pictures parted from their captions move down to the next page. A move
// shifts everything after it, so the document is laid out again after every
// move and the earliest fault in the document is mended first, until nothing
// is left to move.
void breakPages(QTextDocument& doc, const QSizeF& pageSize) {
    constexpr int kNowhere = std::numeric_limits<int>::max();
    const auto positionOf = [](const QTextBlock& block) {
        return block.isValid() ? block.position() : kNowhere;
    };
    for (;;) {
        QAbstractTextDocumentLayout* layout = layOut(doc, pageSize);
        const auto [table, row] = cutTableRow(doc, layout, pageSize.height());
        const int tableAt = table != nullptr ? table->firstPosition() : kNowhere;
        QTextBlock block = headingAtPageEnd(doc, layout, pageSize.height());
        const QTextBlock picture = pictureApartFromCaption(doc, layout, pageSize.height());
        if (positionOf(picture) < positionOf(block)) {
            block = picture;
        }
        if (positionOf(block) < tableAt) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        } else if (table != nullptr) {
            moveRowsToNextPage(*table, row);
        } else {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QStringList imageFolders;
    QStringList omittedImages;
    while (args.size() >= 2 && (args.first() == QStringLiteral("--image-dir") ||
                                args.first() == QStringLiteral("--omit-image"))) {
        (args.first() == QStringLiteral("--image-dir") ? imageFolders : omittedImages)
            .append(args.at(1));
        args.remove(0, 2);
    }
    if (args.size() != 3) {
        fail(QStringLiteral("usage: grafelto_md2pdf [--image-dir <folder>]... "
                            "[--omit-image <path>]... <input.md> <output.pdf> <title>"));
        return 2;
    }
    const QString& inputPath = args.at(0);
    const QString& outputPath = args.at(1);
    const QString& title = args.at(2);

    if (!QFontDatabase::families().contains(kSans)) {
        fail(QStringLiteral("the font \"%1\" is not installed (Debian: fonts-dejavu-core)")
                 .arg(kSans));
        return 1;
    }

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(inputPath, input.errorString()));
        return 1;
    }
    QList<Picture> pictures;
    const QString markdown = takePictures(QString::fromUtf8(input.readAll()), pictures);
    imageFolders.prepend(QFileInfo(inputPath).absolutePath());
    if (!readPictures(pictures, imageFolders, omittedImages)) {
        return 1;
    }

    // The PDF is written whole or not at all.
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot create %1: %2").arg(outputPath, output.errorString()));
        return 1;
    }
    QPdfWriter writer(&output);
    writer.setResolution(kResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Grafelto"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter));

    QTextDocument doc;
    QFont body(kSans);
    body.setPointSizeF(kBodyPointSize);
    doc.setDefaultFont(body);
    doc.setDocumentMargin(0);  // the page layout holds the margins
    // Lay out in the writer's own units, so that point sizes come out right.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                fail(QStringLiteral("a picture must stand on a line of its own: \"%1\"")
                         .arg(block.text()));
                return 1;
            }
        }
    }
    // The painter's origin is the top-left corner of the printable area.
    const qreal width = writer.width();
    const qreal bodyHeight = writer.height() - pixelsForMm(kFooterMm);
    placePictures(doc, pictures, width, kPictureMaxHeight * bodyHeight, &writer);
    polish(doc, width, &writer);

    breakPages(doc, QSizeF(width, bodyHeight));
    const int pages = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&writer)) {
        fail(QStringLiteral("cannot start the PDF %1").arg(outputPath));
        return 1;
    }
    // Pictures of windows are text and thin lines: no lossy compression.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    QFont footer(kSans);
    footer.setPointSizeF(kFooterPointSize);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.save();
        const QRectF clip(0, page * bodyHeight, width, bodyHeight);
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(QFont(footer, &writer));
        painter.setPen(QColor(0x60, 0x60, 0x60));
        const QRectF foot(0, bodyHeight, width, writer.height() - bodyHeight);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    if (!painter.end() || !output.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
        return 1;
    }
    return 0;
}
