/*
 * Lays out a small two-box dialog in code and carries header texts between it and the data grid.
 * Showing the dialog centres it and copies row 0 of columns 1 and 2 into the boxes. OK writes the
 * texts back to the same cells, while Close or Esc leaves the grid as it was. Enter in a box is
 * caught by an event filter and sent down the same path as OK. The grid is held by reference, so
 * it has to outlive the dialog.
 */
#include "table/column_label_dlg.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/error_report.h"
#include "platform/string_grid.h"

namespace {

// Room for a label's text between its left edge and the edit box beside it.
constexpr int kLabelRoom = 120 - 16 - 2;

QLabel* blueLabel(const QString& text, QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Times New Roman"));
    // Pixels rather than points, so the text keeps step with the pixel coordinates used for the
    // layout.
    font.setPixelSize(16);
    // The face that stands in for Times New Roman may be wider; narrow it
    // until the text clears the edit box instead of running under it.
    for (int stretch = 95; stretch >= 60 && QFontMetrics(font).horizontalAdvance(text) > kLabelRoom;
         stretch -= 5) {
        // The width is measured again after each step of 95, 90 and so on; a text still too wide
        // at 60 stays at 60.
        font.setStretch(stretch);
    }
    label->setFont(font);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
    label->move(left, top);
    // Sized last, because the size depends on the font set above.
    label->adjustSize();
    return label;
}

// The left edge of 120 is the one kLabelRoom counts from: a label at 16 with a gap of 2 has 102
// pixels. Moving the boxes means changing that constant too.
QLineEdit* labelEdit(QWidget* parent, const char* name, int top) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(edit->objectName());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    edit->setFont(font);
    edit->setGeometry(120, top, 121, 24);
    return edit;
}

}  // namespace

TcolumnLabelDlg::TcolumnLabelDlg(StringGrid& dataTable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dataTable_(dataTable) {
    setObjectName(QStringLiteral("columnLabelDlg"));
    setWindowTitle(QStringLiteral("Label Columns"));
    setFixedSize(350, 95);

    // Created before the labels and boxes, so that these stack above the frame that surrounds
    // them.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setAccessibleName(Bevel1->objectName());
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 249, 73);

    Label1 = blueLabel(QStringLiteral("Label X Column"), this, "Label1", 16, 14);
    Label2 = blueLabel(QStringLiteral("Label Y Column"), this, "Label2", 16, 48);
    XEdit = labelEdit(this, "XEdit", 13);
    YEdit = labelEdit(this, "YEdit", 47);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(260, 16, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(260, 46, 75, 25);
    CancelBtn->setToolTip(QStringLiteral("Close Window"));

    setTabOrder(XEdit, YEdit);
    setTabOrder(YEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    // The filter sees a key press before the box does, which lets eventFilter take Enter away from
    // it.
    XEdit->installEventFilter(this);
    YEdit->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &TcolumnLabelDlg::OKBtnClick));
    // Esc rejects a dialog by itself; "Close" does the same.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TcolumnLabelDlg::~TcolumnLabelDlg() = default;

void TcolumnLabelDlg::showEvent(QShowEvent* event) {
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    // Reloading at this point drops whatever was typed before an earlier Close.
    FormActivate();
}

void TcolumnLabelDlg::FormActivate() {
    const StringGrid& grid = dataTable_;
    XEdit->setText(grid.Cells(1, 0));
    YEdit->setText(grid.Cells(2, 0));
    XEdit->setFocus(Qt::OtherFocusReason);
    // Typing replaces the label shown.
    XEdit->selectAll();
}

// An empty box leaves its header alone, so a header cannot be blanked from here. The text is not
// trimmed: a single space counts as a label.
void TcolumnLabelDlg::OKBtnClick() {
    StringGrid& grid = dataTable_;
    if (!XEdit->text().isEmpty()) {
        grid.SetCells(1, 0, XEdit->text());
        grid.AutoSizeCol(1);
    }
    if (!YEdit->text().isEmpty()) {
        grid.SetCells(2, 0, YEdit->text());
        grid.AutoSizeCol(2);
    }
    accept();
}

void TcolumnLabelDlg::GraphTitleEditKeyPress(QChar key) {
    if (key == QChar(13)) {
        OKBtnClick();
    }
}

bool TcolumnLabelDlg::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == XEdit || watched == YEdit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad; both become character
        // 13.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here once; the default button would otherwise apply
            // the labels a second time.
            GraphTitleEditKeyPress(QChar(13));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
