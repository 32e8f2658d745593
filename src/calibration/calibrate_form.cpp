#include "calibration/calibrate_form.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "app/error_report.h"
#include "app/form1.h"
#include "app/number_text.h"
#include "app/shell_widgets.h"
#include "calibration/calibration_table.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "workspace/calibration_markers.h"

TCalibrateForm::TCalibrateForm(TForm1& form1)
    : QWidget(&form1, Qt::Tool | Qt::WindowStaysOnTopHint), form1_(form1) {
    setObjectName(QStringLiteral("CalibrateForm"));
    setWindowTitle(QStringLiteral("Calibrate Plot"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // No frame is known yet: a window system that puts none around it keeps
    // this size, others get the inside shrunk when the window is shown.
    resize(kOuterSize);

    CalibrateGrid = new GridView(CalibrationTable::kColCount, CalibrationTable::kRowCount, this);
    CalibrateGrid->setObjectName(QStringLiteral("CalibrateGrid"));
    CalibrateGrid->setAccessibleName(QStringLiteral("CalibrateGrid"));
    CalibrationTable::configure(CalibrateGrid->grid());
    CalibrateGrid->setGeometry(16, 8, 353, 105);

    auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 120, 75, 25);
        b->setEnabled(false);
        return b;
    };
    CalibrateButton = button("CalibrateButton", QStringLiteral("Calibrate"), 48);
    CancelButton = button("CancelButton", QStringLiteral("Cancel"), 160);
    resetButton = button("resetButton", QStringLiteral("Reset"), 264);
    setTabOrder(CalibrateGrid, CalibrateButton);
    setTabOrder(CalibrateButton, CancelButton);
    setTabOrder(CancelButton, resetButton);

    CalibrationTable::configure(cancelGrid);
    FormCreate();

    for (QPushButton* b : {CalibrateButton, CancelButton, resetButton}) {
        b->setEnabled(true);
        b->setAutoDefault(false);
    }
    connect(CalibrateButton, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &TCalibrateForm::CalibrateButtonClick));
    connect(CancelButton, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &TCalibrateForm::CancelButtonClick));
    connect(resetButton, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &TCalibrateForm::resetButtonClick));
}

TCalibrateForm::~TCalibrateForm() = default;

void TCalibrateForm::FormCreate() {
    calibration.calibrated = false;
    CalibrationTable::initialise(CalibrateGrid->grid());
}

void TCalibrateForm::FormShow() {
    cancelGrid.copyCellsFrom(CalibrateGrid->grid());
    cancelClickNo = form1_.state.calclickNo;
}

QSize TCalibrateForm::innerSizeFor(QSize outer, QMargins frame) {
    return QSize(std::max(outer.width() - frame.left() - frame.right(), 0),
                 std::max(outer.height() - frame.top() - frame.bottom(), 0));
}

void TCalibrateForm::keepOuterSize() {
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame == sizedForFrame_) {
        return;
    }
    sizedForFrame_ = frame;
    resize(innerSizeFor(kOuterSize, frame));
}

void TCalibrateForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager's frame arrives as a move of the inside.
    keepOuterSize();
}

void TCalibrateForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOuterSize();
    // A spontaneous show is the window system giving back a minimised
    // window; only a show by the program opens the dialog anew.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TCalibrateForm::showDialog() {
    if (isVisible()) {
        return;
    }
    // The dialog first opens centred on the screen; after that it comes back
    // where the user left it.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), kOuterSize);
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    // A stay-on-top tool window does not take the keyboard by itself.
    activateWindow();
}

void TCalibrateForm::CalibrateButtonClick() {
    solveTable();
}

bool TCalibrateForm::solveTable() {
    // Text typed into a cell that is still being edited belongs to the table.
    CalibrateGrid->commitEdit();
    if (calibration.solve(CalibrateGrid->grid(), form1_.plotType()) !=
        CalibrationModel::SolveOutcome::Calibrated) {
        return false;
    }
    form1_.ThetaLabel->setCaption(calibration.thetaCaption());
    form1_.phiLabel->setCaption(calibration.phiCaption());
    hide();
    return true;
}

void TCalibrateForm::keyPressEvent(QKeyEvent* event) {
    // Esc closes the dialog like its close box: the table and the markers
    // stay as they are.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCalibrateForm::setCalclickNo(int value) {
    if (value < 0 || value > 3) {
        showMessage(QStringLiteral("Variable is out of range! calclickNo was NOT changed. "
                                   "0 <= claclickNo <= 3"),
                    QStringLiteral("Out-Of-Range Error"), MsgIcon::Stop);
        return;
    }
    form1_.state.calclickNo = value;
}

int TCalibrateForm::getCalclickNo() const {
    return form1_.state.calclickNo;
}

void TCalibrateForm::calibrationClick(Qt::MouseButton button, int X, int Y) {
    WorkingState& state = form1_.state;
    StringGrid& grid = CalibrateGrid->grid();
    // Typed text in an open cell belongs to the table before it changes.
    CalibrateGrid->commitEdit();
    if (button == Qt::LeftButton) {
        if (state.calclickNo >= 3) {
            return;
        }
        const int n = state.calclickNo + 1;
        form1_.drawCalMarker(X, Y, n, 25 * (n - 1));
        state.calclickNo = n;
        grid.SetCells(CalibrationTable::kPixelXCol, n, intToText(X));
        grid.SetCells(CalibrationTable::kPixelYCol, n, intToText(Y));
        // The user types the point's data values next: Data X is selected,
        // and Tab moves on to Data Y.
        CalibrateGrid->SetFocus();
        CalibrateGrid->setCurrentCell(CalibrationTable::kDataXCol, n);
    } else if (button == Qt::RightButton) {
        if (state.calclickNo < 1) {
            return;
        }
        const int n = state.calclickNo;
        const int y = textToInt(grid.Cells(CalibrationTable::kPixelYCol, n));
        const int x = textToInt(grid.Cells(CalibrationTable::kPixelXCol, n));
        form1_.eraseCalMarker(x, y, 25 * (n - 1));
        grid.SetCells(CalibrationTable::kPixelXCol, n, QString());
        grid.SetCells(CalibrationTable::kPixelYCol, n, QString());
        state.calclickNo = n - 1;
    }
}

void TCalibrateForm::CancelButtonClick() {
    CalibrateGrid->commitEdit();
    form1_.refreshZoom();
    const bool shown = form1_.ViewCalibrationPoints->isChecked();
    if (shown) {
        form1_.hideCalibrationMarkers(calibrationMarkerEntries(CalibrateGrid->grid()));
    }
    CalibrateGrid->grid().copyCellsFrom(cancelGrid);
    if (shown) {
        form1_.showCalibrationMarkers(calibrationMarkerEntries(CalibrateGrid->grid()));
    }
    // The count goes back to what it was, whether or not a calibration is in
    // force: the restored table holds that many clicked points, whose
    // markers are on the picture with their patches in those slots.
    setCalclickNo(cancelClickNo);
    hide();
}

void TCalibrateForm::resetButtonClick() {
    CalibrateGrid->commitEdit();
    // The saved patches go back whether or not the markers are shown.
    form1_.hideCalibrationMarkers(calibrationMarkerEntries(CalibrateGrid->grid()));
    form1_.refreshZoom();
    setCalclickNo(0);
    CalibrateGrid->grid().ClearNormalCells();
    calibration.calibrated = false;
    form1_.StatusBar1->setPanelText(2, QStringLiteral("X Data: "));
    form1_.StatusBar1->setPanelText(3, QStringLiteral("Y Data: "));
}
