#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TForm1;

// The column-label dialog: relabels the data table's X and Y columns.
class TcolumnLabelDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TcolumnLabelDlg)
public:
    explicit TcolumnLabelDlg(TForm1& form1);
    ~TcolumnLabelDlg() override;

    QLineEdit* XEdit = nullptr;
    QLineEdit* YEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    TForm1& form1_;
};
