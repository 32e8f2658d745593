#pragma once

#include <QDialog>

#include <functional>

#include "table/grid_printer.h"
#include "table/print_settings.h"

class PrintPreview;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class StringGrid;

// The grid print-settings dialog, bound to one grid and its settings. It
// edits a copy with a live preview of the print the settings are for, every
// page of it, of the rows `printedRows` gives; OK hands the copy to the grid's
// settings, Cancel leaves them as they were. The settings can be saved to a
// file and loaded from one (into the copy, so that Cancel undoes a load as
// well).
class PrintSettingsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSettingsDialog)
public:
    PrintSettingsDialog(const StringGrid& grid, PrintSettings& settings, const QPrinter& printer,
                        std::function<PrintRows()> printedRows, QWidget* parent = nullptr);

    // Runs the dialog modally. True when the user confirmed with OK.
    bool Execute();

    // The settings as the controls show them now.
    const PrintSettings& editedSettings() const { return edited_; }
    // Shows other settings in the controls (as a load does).
    void showSettings(const PrintSettings& settings);

    // The two file commands: a file dialog, then the file. A file that cannot
    // be read or is not valid throws GrafeltoError and changes nothing.
    void saveSettingsClick();
    void loadSettingsClick();

    // Controls, named for tests and assistive tools.
    QComboBox* bordersCombo = nullptr;
    QComboBox* borderLineCombo = nullptr;
    QCheckBox* centeredCheck = nullptr;
    QCheckBox* repeatRowsCheck = nullptr;
    QCheckBox* repeatColsCheck = nullptr;
    QCheckBox* sizeToTextCheck = nullptr;
    QComboBox* fitCombo = nullptr;
    QRadioButton* portraitRadio = nullptr;
    QRadioButton* landscapeRadio = nullptr;
    struct FontControls {
        QComboBox* family = nullptr;
        QSpinBox* height = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* italic = nullptr;
    };
    FontControls tableFont;
    FontControls headerFont;
    FontControls footerFont;
    QPlainTextEdit* titleEdit = nullptr;
    QComboBox* titlePositionCombo = nullptr;
    QComboBox* datePositionCombo = nullptr;
    QLineEdit* dateFormatEdit = nullptr;
    QComboBox* timePositionCombo = nullptr;
    QComboBox* pageNumberPositionCombo = nullptr;
    QLineEdit* pageNumberSeparatorEdit = nullptr;
    QDoubleSpinBox* topMarginSpin = nullptr;
    QDoubleSpinBox* leftMarginSpin = nullptr;
    QDoubleSpinBox* bottomMarginSpin = nullptr;
    QDoubleSpinBox* rightMarginSpin = nullptr;
    QDoubleSpinBox* columnSpacingSpin = nullptr;
    QDoubleSpinBox* rowSpacingSpin = nullptr;
    QDoubleSpinBox* titleSpacingSpin = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    PrintPreview* preview = nullptr;
    QLabel* pagesLabel = nullptr;  // "Page 2 of 5"
    QPushButton* previousPageButton = nullptr;
    QPushButton* nextPageButton = nullptr;

    // Shows a page of the preview, counted from 0 and kept within the print.
    void showPreviewPage(int pageIndex);

private:
    QWidget* createGeneralPage();
    QWidget* createFontsPage();
    QWidget* createHeaderFooterPage();
    QWidget* createMarginsPage();
    FontControls createFontControls(QWidget* parent, const char* name);
    QDoubleSpinBox* createLengthSpin(QWidget* parent, const char* name);
    QComboBox* createPositionCombo(QWidget* parent, const char* name);
    void connectControls();
    // Reads every control into the edited copy and redraws the preview.
    void controlsChanged();

    PrintSettings& settings_;
    PrintSettings edited_;
    bool showing_ = false;  // controls are being filled, not edited
};
