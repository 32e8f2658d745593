#pragma once

#include <QWidget>

#include "platform/bitmap.h"

class TForm1;

// The magnifier `ZoomForm`: a small stay-on-top window that shows the
// neighbourhood of the pointer enlarged. It keeps nothing of its own but what
// is drawn on its surface: every repaint of the window (shown again,
// resized) clears the surface to the background colour until the next copy.
class TZoomForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZoomForm)
public:
    explicit TZoomForm(TForm1& form1);
    ~TZoomForm() override;

    // The drawing surface, the size of the client area.
    Bitmap& surface() { return surface_; }
    // Clears the surface to the window's background colour.
    void clearSurface();

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // The pen the crosshair is drawn with: red and 1 pixel wide at start.
    TColor penColor = clRed;
    int penWidth = 1;

signals:
    // The close box was used; the window is hidden.
    void closedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TForm1& form1_;
    Bitmap surface_;
};
