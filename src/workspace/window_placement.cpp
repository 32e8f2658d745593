/*
 * Chooses where a window goes beside or over an area, and tells moves by the user from the
 * program's own. Each proposed corner is first pushed back onto the screen; leastCovering() then
 * compares the corrected places by how much of the picture they hide. placing() has to be called
 * with the target before the move is reported to moved().
 */
#include "workspace/window_placement.h"

#include <algorithm>

namespace {

QPoint keptOn(QPoint p, QSize outer, const QRect& screen) {
    // Without a known screen the position stays as it is.
    if (screen.isEmpty()) {
        return p;
    }
    // The right and bottom edges first, so that a window larger than the
    // screen shows its top left corner (its title bar).
    p.setX(std::max(std::min(p.x(), screen.right() + 1 - outer.width()), screen.left()));
    // QRect's bottom() is the last row inside, so the one added makes it the edge. On a screen of
    // rows 0 to 1079, a window 300 high goes no lower than 780.
    p.setY(std::max(std::min(p.y(), screen.bottom() + 1 - outer.height()), screen.top()));
    return p;
}

}  // namespace

QPoint WindowPlacement::topRightOf(const QRect& area, QSize outer, const QRect& screen) {
    return keptOn(QPoint(area.right() + 1 - kMargin - outer.width(), area.top() + kMargin), outer,
                  screen);
}

QPoint WindowPlacement::bottomRightOf(const QRect& area, QSize outer, const QRect& screen) {
    return keptOn(QPoint(area.right() + 1 - kMargin - outer.width(),
                         area.bottom() + 1 - kMargin - outer.height()),
                  outer, screen);
}

QPoint WindowPlacement::leastCovering(QSize outer, const QRect& picture, const QRect& area,
                                     const QRect& table, const QRect& screen) {
    // The order is the preference: the comparison below is strict, so among places that hide
    // equally much the first one wins.
    const QPoint candidates[] = {
        bottomRightOf(area, outer, screen),
        topRightOf(area, outer, screen),
        keptOn(table.topLeft() + QPoint(kMargin, kMargin), outer, screen),
        keptOn(QPoint(table.left() + kMargin, table.bottom() + 1 - kMargin - outer.height()),
               outer, screen),
        keptOn(QPoint(area.left() + kMargin, area.bottom() + 1 - kMargin - outer.height()), outer,
               screen),
        keptOn(area.topLeft() + QPoint(kMargin, kMargin), outer, screen),
    };
    QPoint best = candidates[0];
    qint64 least = -1;
    for (const QPoint& at : candidates) {
        const QRect covered = QRect(at, outer).intersected(picture);
        // Multiplied in 64 bits, as the area of two large sides may not fit an int.
        const qint64 cost = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (least < 0 || cost < least) {
            least = cost;
            best = at;
        }
    }
    return best;
}

void WindowPlacement::placing(QPoint framePosition) {
    placed_ = true;
    placedAt_ = framePosition;
}

void WindowPlacement::moved(QPoint framePosition, QPoint clientPosition) {
    // A report that matches the place set by placing(), by frame or by client position, is taken
    // as the echo of that move. Before the first placing() no move counts as the user's.
    if (placed_ && framePosition != placedAt_ && clientPosition != placedAt_) {
        userPlaced_ = true;
    }
}
