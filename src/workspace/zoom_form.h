#pragma once

#include <QWidget>

#include "platform/bitmap.h"
#include "workspace/magnifier.h"
#include "workspace/window_placement.h"

class QMenu;

// The magnifier `ZoomForm`: a small stay-on-top window that shows the
// neighbourhood of the pointer enlarged. It keeps nothing of its own but what
// is drawn on its surface: every repaint of the window (shown again,
// resized) clears the surface to the background colour until the next copy.
// The window's accessible name is its title ("Zoom 2X"); the drawing surface,
// a child widget `ZoomSurface` filling the window, carries its object name.
class TZoomForm final : public QWidget, public MagnifierSurface {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZoomForm)
public:
    // `popupMenu` is the menu a right click on the window opens (none: no
    // menu); `parent` is the main window it stays above.
    TZoomForm(QMenu* popupMenu, QWidget* parent);
    ~TZoomForm() override;

    // The drawing surface, the size of the client area.
    Bitmap& surface() override { return surface_; }
    // Clears the surface to the window's background colour, as every repaint
    // of a window without painting of its own does.
    void clearSurface() override;
    TColor backgroundColor() const;

    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }

    // The window's size with its frame.
    static constexpr int kOuterWidth = 201;
    static constexpr int kOuterHeight = 201;

    // The widget that shows the surface.
    QWidget* drawingSurface() const { return canvas_; }

    // Puts the window in the top right corner of `pictureArea` (global
    // coordinates), unless the user has moved it.
    void placeBeside(const QRect& pictureArea);
    const WindowPlacement& placement() const { return placement_; }

signals:
    // The close box was used; the window is hidden.
    void closedByUser();
    // A button was pressed on the surface at client pixel (x, y).
    void surfacePressed(Qt::MouseButton button, int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QMenu* popupMenu_;
    QWidget* canvas_ = nullptr;
    WindowPlacement placement_;
    Bitmap surface_;
    bool fittedToFrame_ = false;
};
