#include "workspace/zoom_form.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "platform/direct_paint.h"

namespace {

// The magnifier's drawing surface: paints the surface bitmap and reports
// presses; the context menu goes on to the window.
class MagnifierCanvas final : public QWidget {
public:
    MagnifierCanvas(TZoomForm* form, const Bitmap& surface)
        : QWidget(form), form_(form), surface_(surface) {
        setObjectName(QStringLiteral("ZoomSurface"));
        setAccessibleName(QStringLiteral("ZoomSurface"));
        // A left click here captures at the magnified position.
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QImage& image = surface_.image();
        // The surface is in the window's 32-bit format: each exposed
        // rectangle's rows are copied straight into the window where the
        // painter allows it (drawImage would hand the copy to Qt's thread
        // pool, which costs more than the copy). Otherwise the part goes as
        // an image over the surface's own pixels, drawn at a point.
        for (const QRect& exposed : event->region()) {
            const QRect part = exposed & image.rect();
            if (part.isEmpty()) {
                continue;
            }
            if (image.depth() == 32) {
                if (const std::optional<DirectPixels> direct = directPixels(painter, part)) {
                    copyRows(image, *direct);
                    continue;
                }
            }
            const QImage view(image.constScanLine(part.top()) + qsizetype(part.left()) * image.depth() / 8,
                              part.width(), part.height(), image.bytesPerLine(), image.format());
            painter.drawImage(part.topLeft(), view);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        emit form_->surfacePressed(event->button(), at.x(), at.y());
    }

private:
    // Opaque whatever the surface's unused byte holds, as the window's
    // format may have an alpha channel.
    static void copyRows(const QImage& image, const DirectPixels& direct) {
        const QRect& target = direct.target;
        for (int y = 0; y < target.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(target.top() + y)) + target.left();
            auto* out = reinterpret_cast<QRgb*>(direct.first + qsizetype(y) * direct.stride);
            for (int x = 0; x < target.width(); ++x) {
                out[x] = in[x] | 0xFF000000U;
            }
        }
    }

    TZoomForm* form_;
    const Bitmap& surface_;
};

// The magnifier is a window to assistive tools, announced by its title; a
// plain widget window would be a nameless filler.
QAccessibleInterface* magnifierAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TZoomForm") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

TZoomForm::TZoomForm(QMenu* popupMenu, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), popupMenu_(popupMenu) {
    static const bool accessibleRole = [] {
        QAccessible::installFactory(magnifierAccessible);
        return true;
    }();
    (void)accessibleRole;
    setObjectName(QStringLiteral("ZoomForm"));
    setWindowTitle(QStringLiteral("Zoom 2X"));
    setCursor(Qt::ForbiddenCursor);
    canvas_ = new MagnifierCanvas(this, surface_);
    // 201 x 201 pixels with its frame; the main window places it beside the
    // picture once it is shown. The frame is known once the window is shown;
    // until then the client area takes the whole size.
    resize(kOuterWidth, kOuterHeight);
    surface_.onChanged = [this](const QRect& r) { canvas_->update(r); };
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
    canvas_->update();
}

void TZoomForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
    clearSurface();
}

void TZoomForm::placeBeside(const QRect& pictureArea) {
    if (!placement_.mayPlace()) {
        return;
    }
    const QScreen* screen = this->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint at =
        WindowPlacement::topRightOf(pictureArea, QSize(kOuterWidth, kOuterHeight), available);
    placement_.placing(at);
    move(at);
}

void TZoomForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placement_.moved(frameGeometry().topLeft(), geometry().topLeft());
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
