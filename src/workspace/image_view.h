#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "workspace/marked_picture.h"
#include "workspace/view_mapping.h"

// The displayed picture `Image1`: shows the work's bitmap from the top-left
// corner at the view's zoom (1:1 until zoomed), painting only the exposed
// part straight from the one copy of the pixels, with the crosshair pointer
// over it. Pointer moves and presses are reported as picture positions
// through the view's mapping (at 1:1 the pixel under the pointer, the floor
// of its position).
//
// With the keyboard focus (a click or Tab) the arrow keys move the pointer
// by one screen pixel and Shift+arrow by ten, reported as moves; Space and
// Return press the left button at the pointer and Backspace the right one.
class ImageView final : public QWidget {
    Q_OBJECT
public:
    // `picture` and `shown` (the picture with its markers) must outlive the
    // view; the view is told what changes in them through showChanged().
    ImageView(Bitmap& picture, MarkedPicture& shown, QWidget* parent = nullptr);
    ~ImageView() override;

    // The look of `area` (picture pixels) changed: it is painted again.
    void showChanged(const QRect& area);
    // Only the pixels of `pixels` changed (a marker's own): zoomed in,
    // those alone are painted again, not the whole area around them.
    void showChangedPixels(const QRegion& pixels);

    Bitmap& Picture() { return picture_; }
    const Bitmap& Picture() const { return picture_; }

    // The picture's size at 1:1; the control takes it times the zoom.
    void setControlSize(int width, int height);

    const ViewMapping& mapping() const { return mapping_; }
    // Shows the picture at `zoom` (kept within the mapping's range); the
    // control's size follows. Returns the zoom set.
    double setZoom(double zoom);

    // The screen pixel the keyboard moves from: the last pointer position
    // over the picture.
    QPoint pointerPixel() const { return pointer_; }
    // Moves the keyboard's pointer to screen pixel `pixel` (kept on the
    // control) and reports it as a pointer move.
    void movePointerTo(QPoint pixel);

    QSize sizeHint() const override { return size(); }

    // A picture-sized image painted over the picture, for a highlight that
    // must leave the picture's own pixels alone; a null image removes it.
    void setHighlight(const QImage& highlight);
    const QImage& highlight() const { return highlight_; }

    // Rings drawn over the picture around these picture pixels (the markers
    // of the selected rows); nothing of them goes into the picture.
    void setMarks(std::vector<QPoint> pixels);
    const std::vector<QPoint>& marks() const { return marks_; }
    // Where the ring of a mark at `pixel` goes, in the control's pixels.
    QRectF markRect(QPoint pixel) const;

signals:
    void mouseMoved(double x, double y, bool subPixel);
    void mousePressed(Qt::MouseButton button, double x, double y);
    // Ctrl+wheel over the picture: `notches` (positive: zoom in) at control
    // position `at`.
    void zoomWheel(double notches, QPointF at);
    // Shift and the wheel: the view scrolls sideways by this many notches.
    void sidewaysWheel(double notches);
    // The keyboard moved the pointer to control pixel `pixel`: the view
    // should scroll to keep it visible.
    void pointerNudged(QPoint pixel);
    void mouseReleased(Qt::MouseButton button, double x, double y);
    // The second press of a double click, at picture position (x, y).
    void mouseDoubleClicked(Qt::MouseButton button, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reportMove(QPoint pixel);
    // Paints screen rectangle `exposed` (inside the picture) row by row:
    // every screen pixel takes the picture pixel that holds its centre.
    void paintByRows(QPainter& painter, const QRect& exposed);
    // The ring drawn around a selected row's marker whose centre lies
    // `fraction` of a pixel past a whole screen pixel.
    const QImage& ringImage(QPointF fraction);

    Bitmap& picture_;
    MarkedPicture& shown_;
    // The changes told since the last paint, and the area they cover.
    static constexpr int kSeparateChanges = 48;
    // Zoomed out, a paint of more rectangles than this paints their bounds.
    static constexpr int kSeparateZoomedOut = 8;
    int pendingChanges_ = 0;
    QRect pendingUnion_;
    QImage highlight_;
    std::vector<QPoint> marks_;
    static constexpr std::size_t kMaxRings = 16;
    struct Ring {
        QPointF fraction;
        QImage image;
    };
    std::vector<Ring> rings_;
    ViewMapping mapping_;
    QSize pictureSize_;
    QPoint pointer_;
    // The zoomed-in paint's buffer and the picture column and row under each
    // of its screen columns and rows, kept between paints.
    QImage zoomed_;
    std::vector<int> columnsOf_;
    std::vector<int> rowsOf_;
};
