#include "app/bevel_panel.h"

#include <QPainter>
#include <qdrawutil.h>

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void BevelPanel::setBevels(Bevel outer, Bevel inner) {
    outer_ = outer;
    inner_ = inner;
    update();
}

int BevelPanel::bevelWidth() const {
    return (outer_ == Bevel::None ? 0 : 1) + (inner_ == Bevel::None ? 0 : 1);
}

void BevelPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QRect ring = rect();
    for (Bevel bevel : {outer_, inner_}) {
        if (bevel == Bevel::None) {
            continue;
        }
        // A lowered bevel is dark along the top and left and light along the
        // bottom and right; a raised one the other way round.
        qDrawShadePanel(&painter, ring, palette(), bevel == Bevel::Lowered, 1);
        ring.adjust(1, 1, -1, -1);
    }
}
