#pragma once

#include <QWidget>

#include <cstdint>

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

private:
    void FormCreate();

    TForm1& form1_;
};
