#pragma once

#include <QWidget>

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

    // Shows the dialog and gives it the keyboard; nothing happens while it is
    // already visible.
    void showDialog();

signals:
    // The program showed the dialog (not the window system giving back a
    // minimised one): the moment the table is backed up for Cancel.
    void shownAnew();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;
};
