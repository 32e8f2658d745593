/*
 * Draws the toolbar pictures with vector commands and hands each out as a QIcon that renders its
 * sizes on demand. commandIcon() wraps a DrawnIconEngine; when Qt asks the engine for a pixmap, a
 * paint or an actual size, drawn() picks an entry of kSizes, has draw() render it if that has not
 * happened yet, and the request then goes to an ordinary QIcon holding the sizes rendered so far.
 * Shapes are described once, on a 16 by 16 grid, and scaled to the size wanted.
 */
#include "app/icons.h"

#include <algorithm>
#include <array>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The pen is one unit wide and centred on the path, so an edge at 1.5 covers 1 to 2: one whole
// pixel at size 16, which stays sharp under antialiasing. Hence the half coordinates of most
// outlines here.
void folder(QPainter& p, const QColor& fill) {
    p.setPen(QColor(120, 90, 20));
    p.setBrush(fill);
    QPainterPath path;
    path.moveTo(1.5, 4.5);
    path.lineTo(6.5, 4.5);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void page(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(fill);
    p.drawRect(r);
}

// The font size px counts grid units, because the painter's scale applies to text too: 8 gives
// 16-pixel letters in a 32-pixel icon.
void caption(QPainter& p, const QRectF& r, const QString& text, const QColor& color, int px) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

QPixmap draw(CommandIcon which, int size) {
    QPixmap pm(size, size);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 16.0 keeps the fraction: size 24 gives 1.5, where whole-number division would
    // give 1.
    p.scale(size / 16.0, size / 16.0);
    switch (which) {
    case CommandIcon::OpenImage:
        folder(p, QColor(250, 215, 90));
        p.setPen(QColor(30, 90, 200));
        p.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6, 8), QPointF(9, 10), QPointF(13, 6)}));
        break;
    case CommandIcon::OpenProject:
        folder(p, QColor(250, 215, 90));
        caption(p, QRectF(2, 5, 12, 9), QStringLiteral("P"), QColor(150, 30, 30), 8);
        break;
    case CommandIcon::SaveProject:
        p.setPen(QColor(30, 30, 80));
        p.setBrush(QColor(70, 100, 190));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case CommandIcon::Print:
        page(p, QRectF(4.5, 1.5, 7, 5), Qt::white);
        p.setBrush(QColor(170, 170, 170));
        // The outline uses the pen page() left set. Drawing order gives the depth: the lower sheet
        // starts at 10.5, above the body's end at 12.5, and is drawn last so that it lies over the
        // body.
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        page(p, QRectF(4.5, 10.5, 7, 4), Qt::white);
        break;
    case CommandIcon::LabelColumns:
        caption(p, QRectF(0, 0, 16, 16), QStringLiteral("Ab"), QColor(20, 40, 160), 9);
        p.setPen(QColor(20, 40, 160));
        p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
        break;
    case CommandIcon::Copy:
        page(p, QRectF(1.5, 1.5, 8, 10), Qt::white);
        page(p, QRectF(6.5, 4.5, 8, 10), QColor(235, 240, 255));
        break;
    case CommandIcon::Calibrate:
        p.setPen(QPen(QColor(200, 20, 20), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case CommandIcon::FitToWindow:
        // A frame with its four corners pointing outwards.
        p.setPen(QPen(QColor(40, 40, 40), 1.0));
        p.setBrush(QColor(235, 240, 250));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        // Each entry is a corner and the direction from it into the icon: 14.5, 1.5, -1, 1 draws
        // to (11.5, 1.5) and to (14.5, 4.5).
        for (const auto& [x, y, dx, dy] : {std::array{1.5, 1.5, 1.0, 1.0}, {14.5, 1.5, -1.0, 1.0},
                                            {1.5, 14.5, 1.0, -1.0}, {14.5, 14.5, -1.0, -1.0}}) {
            p.drawLine(QPointF(x, y), QPointF(x + 3 * dx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + 3 * dy));
        }
        break;
    case CommandIcon::ExportAscii:
        page(p, QRectF(2.5, 1.5, 11, 13), Qt::white);
        caption(p, QRectF(2, 2, 12, 12), QStringLiteral("T"), QColor(40, 40, 40), 9);
        break;
    case CommandIcon::ExportExcel:
        page(p, QRectF(1.5, 1.5, 13, 13), QColor(220, 245, 225));
        p.setPen(QColor(30, 120, 60));
        for (double v : {5.5, 9.5}) {
            p.drawLine(QPointF(v, 2), QPointF(v, 14));
            p.drawLine(QPointF(2, v), QPointF(14, v));
        }
        break;
    case CommandIcon::ExportWord:
        page(p, QRectF(2.5, 1.5, 11, 13), QColor(225, 235, 255));
        caption(p, QRectF(2, 2, 12, 12), QStringLiteral("W"), QColor(30, 60, 170), 9);
        break;
    case CommandIcon::Program:
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(30, 90, 200), 1.3));
        p.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6, 7), QPointF(9, 9), QPointF(13, 3)}));
        p.setPen(QPen(QColor(200, 20, 20), 1));
        p.drawLine(QPointF(9, 6.5), QPointF(9, 11.5));
        p.drawLine(QPointF(6.5, 9), QPointF(11.5, 9));
        break;
    }
    return pm;
}

// The sizes each icon comes in.
constexpr std::array<int, 4> kSizes{16, 24, 32, 48};

// An icon drawn a size at a time, when that size is first asked for: the
// toolbar and the menus show one size, and drawing every size of every
// icon (with the text of some) is a good part of the start-up. It shows
// exactly what an icon holding every size would: for a size asked for,
// the smallest size that covers it, else the largest, as Qt's icon of
// pixmaps chooses; the other modes are made from that pixmap by the icon
// of the sizes drawn so far.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(CommandIcon which) : which_(which) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn(size).pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        drawn(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn(size).actualSize(size, mode, state);
    }
    // Lists the sizes on offer, drawn or not; asking sizes_ would name only those drawn so far.
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (const int s : kSizes) {
            sizes.append(QSize(s, s));
        }
        return sizes;
    }
    // The copy takes drawnSizes_ and sizes_ together, so its bits still match its pixmaps.
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("GrafeltoDrawnIcon"); }

private:
    // Compares areas, not sides: 20 by 20 is 400, more than 16 · 16 = 256, so 24 is chosen. An
    // empty size takes 16, and anything above 48 · 48 = 2304 takes 48. The result holds every size
    // drawn so far, so callers pass their size on to it again.
    const QIcon& drawn(const QSize& asked) {
        const qint64 area = qint64(asked.width()) * asked.height();
        int chosen = kSizes.back();
        for (const int s : kSizes) {
            if (qint64(s) * s >= area) {
                chosen = s;
                break;
            }
        }
        // The bit is the size's place in kSizes: 24 is at index 1 and gets the value 2.
        const auto bit = 1U << unsigned(std::find(kSizes.begin(), kSizes.end(), chosen) - kSizes.begin());
        if ((drawnSizes_ & bit) == 0) {
            drawnSizes_ |= bit;
            sizes_.addPixmap(draw(which_, chosen));
        }
        return sizes_;
    }

    CommandIcon which_;
    // Bit i is set once kSizes[i] has been added to sizes_; the two must change together, or a
    // size is drawn twice or left out.
    unsigned drawnSizes_ = 0;
    QIcon sizes_;
};

}  // namespace

QIcon commandIcon(CommandIcon which) {
    // The QIcon takes ownership of the engine. Each call makes a new engine with nothing drawn
    // yet.
    return QIcon(new DrawnIconEngine(which));
}
