#include "workspace/zoom_form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QWindow>

#include <algorithm>

TZoomForm::TZoomForm(QMenu* popupMenu, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), popupMenu_(popupMenu) {
    setObjectName(QStringLiteral("ZoomForm"));
    setAccessibleName(QStringLiteral("ZoomForm"));
    setWindowTitle(QStringLiteral("Zoom 2X"));
    setCursor(Qt::ForbiddenCursor);
    // 201 x 201 pixels with its frame, at (133, 274) on the screen. The
    // frame is known once the window is shown; until then the client area
    // takes the whole size.
    move(133, 274);
    resize(kOuterWidth, kOuterHeight);
    surface_.onChanged = [this](const QRect& r) { update(r); };
    clearSurface();
}

TZoomForm::~TZoomForm() = default;

TColor TZoomForm::backgroundColor() const {
    return fromQColor(palette().window().color());
}

void TZoomForm::clearSurface() {
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    // Pointer moves along the picture's edge clear on every move: keep the
    // surface and only fill it unless the size changed.
    if (surface_.Width() != w || surface_.Height() != h) {
        // In the window's own pixel format, so that a paint is a plain copy.
        surface_.SetScreenSize(w, h);
    }
    surface_.canvas().FillRect(TRect{0, 0, w, h}, backgroundColor());
    update();
}

void TZoomForm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), surface_.image(), event->rect());
}

void TZoomForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    clearSurface();
}

void TZoomForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!fittedToFrame_ && windowHandle() != nullptr) {
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull()) {
            resize(kOuterWidth - frame.left() - frame.right(),
                   kOuterHeight - frame.top() - frame.bottom());
            fittedToFrame_ = true;
        }
    }
    clearSurface();
}

void TZoomForm::closeEvent(QCloseEvent* event) {
    // The close box only hides the magnifier.
    event->accept();
    emit closedByUser();
}

void TZoomForm::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu_ != nullptr) {
        popupMenu_->exec(event->globalPos());
    }
}
