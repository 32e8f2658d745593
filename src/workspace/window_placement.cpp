#include "workspace/window_placement.h"

#include <algorithm>

namespace {

QPoint keptOn(QPoint p, QSize outer, const QRect& screen) {
    if (screen.isEmpty()) {
        return p;
    }
    // The right and bottom edges first, so that a window larger than the
    // screen shows its top left corner (its title bar).
    p.setX(std::max(std::min(p.x(), screen.right() + 1 - outer.width()), screen.left()));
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

void WindowPlacement::placing(QPoint framePosition) {
    placed_ = true;
    placedAt_ = framePosition;
}

void WindowPlacement::moved(QPoint framePosition, QPoint clientPosition) {
    if (placed_ && framePosition != placedAt_ && clientPosition != placedAt_) {
        userPlaced_ = true;
    }
}
