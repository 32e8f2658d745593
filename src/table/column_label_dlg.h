#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

// The column-label dialog `columnLabelDlg`: relabels the data table's X and
// Y columns. Created once at start-up and shown modally again and again.
class TcolumnLabelDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TcolumnLabelDlg)
public:
    // `dataTable` is the grid whose X and Y headers the dialog edits.
    TcolumnLabelDlg(StringGrid& dataTable, QWidget* parent);
    ~TcolumnLabelDlg() override;

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* XEdit = nullptr;
    QLineEdit* YEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Each time the dialog is shown: the boxes get the headers now in force
    // and the keyboard goes to XEdit.
    void FormActivate();
    // A box that is not empty becomes its column's header, taken as typed,
    // and the column is fitted to its widest text; then the dialog closes.
    void OKBtnClick();
    // Enter (character 13) in either box does what OK does.
    void GraphTitleEditKeyPress(QChar key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StringGrid& dataTable_;
};
