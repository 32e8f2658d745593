#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

#include <cstdint>

#include "calibration/calibration_model.h"
#include "platform/string_grid.h"

class QPushButton;
class GridView;
class TForm1;

// The calibration dialog `CalibrateForm`: a small modeless window, kept above
// the others, holding the table of the three reference points and, in a plain
// object of its own, the calibration state.
class TCalibrateForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCalibrateForm)
public:
    explicit TCalibrateForm(TForm1& form1);
    ~TCalibrateForm() override;

    GridView* CalibrateGrid = nullptr;
    QPushButton* CalibrateButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* resetButton = nullptr;
    // The copy of every cell of CalibrateGrid taken when the dialog is shown.
    StringGrid cancelGrid{5, 4};
    // calclickNo as it was when the dialog was shown.
    std::int32_t cancelClickNo = 0;
    // The calibration state and its solve.
    CalibrationModel calibration;

    // The calibration as the rest of the program reaches it, by name.
    double getDouble(const QString& name) const { return calibration.getDouble(name); }
    bool getBool(const QString& name) const { return calibration.getBool(name); }
    void setBool(const QString& name, bool value) { calibration.setBool(name, value); }

    // The Calibrate button: solves the table under the plot type ticked now.
    // On success the toolbar shows the new angles and the dialog hides; after
    // a message it stays open with the table as it was.
    void CalibrateButtonClick();
    // The same solve, telling whether a new calibration is now in force.
    bool solveTable();

    // The window's size with its frame, title bar included.
    static constexpr QSize kOuterSize{390, 190};
    // The size inside a frame of `frame` that makes a window of `outer`.
    static QSize innerSizeFor(QSize outer, QMargins frame);

    // Shows the dialog and gives it the keyboard; nothing happens while it is
    // already visible.
    void showDialog();

    // The number of calibration points placed by clicking (the main window's
    // calclickNo). The setter refuses values outside 0..3 with a message.
    void setCalclickNo(int value);
    int getCalclickNo() const;

    // A press on the picture while the dialog is shown: the left button
    // places the next reference point, the right button takes the last one
    // back; other buttons do nothing.
    void calibrationClick(Qt::MouseButton button, int X, int Y);

    // Cancel: the table and its markers go back to what they were when the
    // dialog was shown, and the dialog hides.
    void CancelButtonClick();
    // Reset: the markers come off, the table empties and no calibration is in
    // force; the dialog stays open.
    void resetButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    // Each time the dialog goes from hidden to visible: the table is backed
    // up for Cancel.
    void FormShow();

    // Sizes the inside so that the window, frame included, is kOuterSize.
    // The frame is known only once the window system has put one around the
    // window, and may come after the show; the size is set again only when
    // the frame changes, so a size the user gives the window stays.
    void keepOuterSize();

    TForm1& form1_;
    bool placed_ = false;
    QMargins sizedForFrame_;
};
