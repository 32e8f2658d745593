#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

#include "workspace/window_placement.h"

class QComboBox;
class QPushButton;
class GridView;
class StringGrid;

// The calibration dialog `CalibrateForm`: a small modeless window, kept above
// the others, showing the table of the three reference points and the three
// buttons. It holds no calibration of its own: the table is the work's, and
// the buttons are wired by the main window to the calibration session.
class TCalibrateForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCalibrateForm)
public:
    // `table` is the calibration table the dialog shows; `parent` is the
    // main window it stays above.
    TCalibrateForm(StringGrid& table, QWidget* parent);
    ~TCalibrateForm() override;

    GridView* CalibrateGrid = nullptr;
    QPushButton* CalibrateButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* resetButton = nullptr;
    // The plot type, the same choice as the Options menu's.
    QComboBox* PlotTypeBox = nullptr;

    // The window's size with its frame, title bar included.
    static constexpr QSize kOuterSize{390, 220};
    // The size inside a frame of `frame` that makes a window of `outer`.
    static QSize innerSizeFor(QSize outer, QMargins frame);

    // Shows the dialog and gives it the keyboard; nothing happens while it is
    // already visible.
    void showDialog();
    // Puts the dialog where it covers the least of `picture` (the part of
    // the picture in sight), beside or over the picture area `area` or the
    // data table `table` (global coordinates; see
    // WindowPlacement::leastCovering), unless the user has moved it.
    void placeBeside(const QRect& picture, const QRect& area, const QRect& table);
    const WindowPlacement& placement() const { return placement_; }

signals:
    // The program showed the dialog (not the window system giving back a
    // minimised one): the moment the table is backed up for Cancel.
    void shownAnew();
    // The dialog was hidden by the program or its close box (not
    // minimised).
    void hiddenByProgram();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sizes the inside so that the window, frame included, is kOuterSize.
    // The frame is known only once the window system has put one around the
    // window, and may come after the show; the size is set again only when
    // the frame changes, so a size the user gives the window stays.
    void keepOuterSize();

    WindowPlacement placement_;
    QMargins sizedForFrame_;
};
