#pragma once

#include <QWidget>

#include "platform/bitmap.h"

// The displayed picture `Image1`: shows the work's bitmap 1:1 from the top-left
// corner, painting straight from the one copy of the pixels, with the
// crosshair pointer over it. Pointer moves and presses are reported in
// picture pixels (the floor of the pointer's position).
class ImageView final : public QWidget {
    Q_OBJECT
public:
    // `picture` must outlive the view; the view repaints what changes in it.
    explicit ImageView(Bitmap& picture, QWidget* parent = nullptr);
    ~ImageView() override;

    Bitmap& Picture() { return picture_; }
    const Bitmap& Picture() const { return picture_; }

    // The control's size; the picture is never scaled to it.
    void setControlSize(int width, int height);

    QSize sizeHint() const override { return size(); }

    // A picture-sized image painted over the picture, for a highlight that
    // must leave the picture's own pixels alone; a null image removes it.
    void setHighlight(const QImage& highlight);
    const QImage& highlight() const { return highlight_; }

signals:
    void mouseMoved(int x, int y);
    void mousePressed(Qt::MouseButton button, int x, int y);
    void mouseReleased(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Bitmap& picture_;
    QImage highlight_;
};
