#pragma once

#include <QDialog>
#include <QPageLayout>

#include "table/print_settings.h"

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

// Shows the first page a table print would produce, on a sheet of the
// printer's paper in the settings' orientation.
class PrintPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPreview)
public:
    PrintPreview(const StringGrid& grid, const PrintSettings& settings, const QPrinter& printer,
                 QWidget* parent = nullptr);

    // The page, its printable area and the resolution they are measured in.
    QPageLayout pageLayout() const;
    int resolution() const;
    // How many pages the print would have.
    int pageCount() const;

    QSize sizeHint() const override { return {260, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const StringGrid& grid_;
    const PrintSettings& settings_;
    const QPrinter& printer_;
};

// The grid print-settings dialog, bound to one grid and its settings. It
// edits a copy with a live preview; OK hands the copy to the grid's settings,
// Cancel leaves them as they were. The settings can be saved to a file and
// loaded from one (into the copy, so that Cancel undoes a load as well).
class PrintSettingsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSettingsDialog)
public:
    PrintSettingsDialog(const StringGrid& grid, PrintSettings& settings, const QPrinter& printer,
                        QWidget* parent = nullptr);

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
    QLabel* pagesLabel = nullptr;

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
