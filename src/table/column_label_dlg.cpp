#include "table/column_label_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/form1.h"

TcolumnLabelDlg::TcolumnLabelDlg(TForm1& form1) : QDialog(&form1), form1_(form1) {
    setObjectName(QStringLiteral("columnLabelDlg"));
    setWindowTitle(QStringLiteral("Label Columns"));
    setFixedSize(350, 95);
    XEdit = new QLineEdit(this);
    XEdit->setObjectName(QStringLiteral("XEdit"));
    XEdit->setGeometry(120, 13, 121, 24);
    YEdit = new QLineEdit(this);
    YEdit->setObjectName(QStringLiteral("YEdit"));
    YEdit->setGeometry(120, 47, 121, 24);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(260, 16, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(260, 46, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TcolumnLabelDlg::~TcolumnLabelDlg() = default;
