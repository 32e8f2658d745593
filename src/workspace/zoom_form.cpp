#include "workspace/zoom_form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "app/form1.h"

TZoomForm::TZoomForm(TForm1& form1)
    : QWidget(&form1, Qt::Tool | Qt::WindowStaysOnTopHint), form1_(form1) {
    setObjectName(QStringLiteral("ZoomForm"));
    setAccessibleName(QStringLiteral("ZoomForm"));
    setWindowTitle(QStringLiteral("Zoom 2X"));
    setCursor(Qt::ForbiddenCursor);
    // 201 x 201 pixels with its frame, at (133, 274) on the screen.
    move(133, 274);
    resize(193, 174);
    surface_.onChanged = [this](const QRect& r) { update(r); };
    clearSurface();
}

TZoomForm::~TZoomForm() = default;

void TZoomForm::clearSurface() {
    surface_.SetSize(std::max(width(), 1), std::max(height(), 1));
    surface_.canvas().FillRect(TRect{0, 0, surface_.Width(), surface_.Height()},
                               fromQColor(palette().window().color()));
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
    clearSurface();
}

void TZoomForm::closeEvent(QCloseEvent* event) {
    // The close box only hides the magnifier.
    event->accept();
    emit closedByUser();
}

void TZoomForm::contextMenuEvent(QContextMenuEvent* event) {
    if (form1_.ZoomPopupMenu != nullptr) {
        form1_.ZoomPopupMenu->exec(event->globalPos());
    }
}
