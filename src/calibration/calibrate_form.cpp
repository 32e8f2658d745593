#include "calibration/calibrate_form.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>

#include "calibration/plot_type.h"
#include "platform/grid_view.h"

TCalibrateForm::TCalibrateForm(StringGrid& table, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("CalibrateForm"));
    setWindowTitle(QStringLiteral("Calibrate Plot"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // No frame is known yet: a window system that puts none around it keeps
    // this size, others get the inside shrunk when the window is shown.
    resize(kOuterSize);

    CalibrateGrid = new GridView(table, this);
    CalibrateGrid->setObjectName(QStringLiteral("CalibrateGrid"));
    CalibrateGrid->setAccessibleName(QStringLiteral("CalibrateGrid"));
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
    auto* plotLabel = new QLabel(QStringLiteral("&Plot type:"), this);
    plotLabel->setGeometry(48, 156, 60, 22);
    PlotTypeBox = new QComboBox(this);
    PlotTypeBox->setObjectName(QStringLiteral("PlotTypeBox"));
    PlotTypeBox->setAccessibleName(QStringLiteral("Plot type"));
    for (const PlotType t : kPlotTypes) {
        PlotTypeBox->addItem(QString::fromLatin1(plotTypeCaption(t)));
    }
    PlotTypeBox->setGeometry(112, 156, 150, 22);
    plotLabel->setBuddy(PlotTypeBox);
    setTabOrder(CalibrateGrid, CalibrateButton);
    setTabOrder(CalibrateButton, CancelButton);
    setTabOrder(CancelButton, resetButton);
    setTabOrder(resetButton, PlotTypeBox);

    // The main window enables the buttons once it has wired them.
    for (QPushButton* b : {CalibrateButton, CancelButton, resetButton}) {
        b->setAutoDefault(false);
    }
}

TCalibrateForm::~TCalibrateForm() = default;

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

void TCalibrateForm::placeBeside(const QRect& picture, const QRect& area, const QRect& table) {
    if (!placement_.mayPlace()) {
        return;
    }
    const QScreen* screen = this->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint at = WindowPlacement::leastCovering(kOuterSize, picture, area, table, available);
    placement_.placing(at);
    move(at);
}

void TCalibrateForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible()) {
        placement_.moved(frameGeometry().topLeft(), geometry().topLeft());
    }
    // A window manager's frame arrives as a move of the inside.
    keepOuterSize();
}

void TCalibrateForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOuterSize();
    // A spontaneous show is the window system giving back a minimised
    // window; only a show by the program opens the dialog anew.
    if (!event->spontaneous()) {
        emit shownAnew();
    }
}

void TCalibrateForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        emit hiddenByProgram();
    }
}

void TCalibrateForm::showDialog() {
    if (isVisible()) {
        return;
    }
    show();
    // A stay-on-top tool window does not take the keyboard by itself.
    activateWindow();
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
