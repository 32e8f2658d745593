#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a secondary window (the magnifier, the calibration dialog) goes
// beside the picture area, and whether the user has put it somewhere else:
// a window the user moved stays where it was put for the run.
class WindowPlacement final {
public:
    // Gap between a placed window and the edges of the picture area.
    static constexpr int kMargin = 8;

    // The frame position of a window of `outer` in the top right corner of
    // `area`, and in its bottom right corner; both kept on `screen` (when
    // it is not empty) as far as the window fits.
    static QPoint topRightOf(const QRect& area, QSize outer, const QRect& screen);
    static QPoint bottomRightOf(const QRect& area, QSize outer, const QRect& screen);
    // The frame position of a window of `outer` that covers the least of
    // `picture` (the part of the picture in sight): the bottom right or top
    // right corner of the picture area `area`, the top or bottom of the data
    // table `table`, or the area's left corners, in that order when they
    // cover as much; kept on `screen`.
    static QPoint leastCovering(QSize outer, const QRect& picture, const QRect& area,
                                const QRect& table, const QRect& screen);

    // False once the user has moved the window.
    bool mayPlace() const { return !userPlaced_; }
    // The program moves the window's frame to `framePosition`.
    void placing(QPoint framePosition);
    // The window now lies with its frame at `framePosition` and its inside
    // at `clientPosition`: a place the program did not ask for is the
    // user's. Either may match, as a window not yet framed takes the
    // position asked for its inside.
    void moved(QPoint framePosition, QPoint clientPosition);
    bool userPlaced() const { return userPlaced_; }

private:
    bool placed_ = false;
    bool userPlaced_ = false;
    QPoint placedAt_;
};
