/*
 * Builds the tabbed print-settings dialog and keeps the controls, the copy edited_ and the preview
 * in step. showSettings fills the controls from settings, with showing_ raised so that change
 * signals are ignored; controlsChanged goes the other way, reading the controls into edited_ and
 * refreshing the preview. The constructor builds the pages and the preview, fills them, and then
 * connects the signals. Combo boxes hold enumerations by index, so the order of their items is
 * part of the data. The caller's settings_ are written in one place, Execute, after OK.
 */
#include "table/print_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "platform/error_report.h"
#include "platform/user_dialogs.h"
#include "table/grid_printer.h"
#include "table/print_preview.h"
#include "table/print_settings_file.h"

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(QString::fromLatin1(name));
    return widget;
}

const QStringList& settingsFileFilters() {
    static const QStringList filters{QStringLiteral("Print Settings"), QStringLiteral("*.ini"),
                                     QStringLiteral("All Files"), QStringLiteral("*.*")};
    return filters;
}

// A decimal such as 2.3 has no exact binary form, so the product is rounded; plain truncation
// could lose a tenth. 2.5 mm becomes 25.
int tenthsOf(const QDoubleSpinBox* spin) {
    return int(std::lround(spin->value() * 10.0));
}

// Keeps a title within what a settings file holds, and free of control
// characters other than line breaks.
QString cleanTitle(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != u'\n') {
            c = u' ';
        }
    }
    // The cut counts a line break as one character, as unescapeText does when it checks the same
    // limit on loading.
    return text.left(PrintLimits::kMaxTextLength);
}

}  // namespace

// settings is kept by reference and must outlive the dialog; edited_ starts as a copy of it. The
// order of the body matters: showSettings reaches into the controls of all four pages, the
// preview, the page label and the page buttons, so they must exist before it is called.
PrintSettingsDialog::PrintSettingsDialog(const StringGrid& grid, PrintSettings& settings,
                                         const QPrinter& printer,
                                         std::function<PrintRows()> printedRows, QWidget* parent)
    : QDialog(parent), settings_(settings), edited_(settings) {
    setObjectName(QStringLiteral("AdvGridPrintSettingsDialog1"));
    setWindowTitle(QStringLiteral("Grid Print Settings"));
    setModal(true);

    auto* tabs = named(new QTabWidget(this), "settingsTabs");
    // The pages are created without a parent; addTab hands them to the tab widget, which deletes
    // them along with itself.
    tabs->addTab(createGeneralPage(), QStringLiteral("&General"));
    tabs->addTab(createFontsPage(), QStringLiteral("&Fonts"));
    tabs->addTab(createHeaderFooterPage(), QStringLiteral("&Header/Footer"));
    tabs->addTab(createMarginsPage(), QStringLiteral("&Margins"));

    auto* previewBox = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    // The preview is given edited_, not settings_, so it can show choices that have not been
    // confirmed with OK.
    preview = named(new PrintPreview(grid, edited_, printer, std::move(printedRows), previewBox),
                    "preview");
    previousPageButton =
        named(new QPushButton(QStringLiteral("< Pre&vious"), previewBox), "previousPageButton");
    nextPageButton =
        named(new QPushButton(QStringLiteral("&Next >"), previewBox), "nextPageButton");
    pagesLabel = named(new QLabel(previewBox), "pagesLabel");
    pagesLabel->setAlignment(Qt::AlignHCenter);
    // Enter in a setting still means OK, not a turn of the page.
    previousPageButton->setAutoDefault(false);
    nextPageButton->setAutoDefault(false);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(previousPageButton);
    pageRow->addWidget(pagesLabel, 1);
    pageRow->addWidget(nextPageButton);
    previewLayout->addWidget(preview, 1);
    previewLayout->addLayout(pageRow);
    connect(previousPageButton, &QPushButton::clicked, this,
            [this] { showPreviewPage(preview->currentPage() - 1); });
    connect(nextPageButton, &QPushButton::clicked, this,
            [this] { showPreviewPage(preview->currentPage() + 1); });

    auto* buttons = new QDialogButtonBox(this);
    // The action role neither accepts nor rejects the box, so saving and loading leave the dialog
    // open.
    saveButton = named(buttons->addButton(QStringLiteral("&Save..."), QDialogButtonBox::ActionRole),
                       "saveButton");
    loadButton = named(buttons->addButton(QStringLiteral("L&oad..."), QDialogButtonBox::ActionRole),
                       "loadButton");
    okButton = named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton = named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both file commands can throw, and an exception must not pass out of a slot into Qt's event
    // loop, so they are connected through the guarded wrapper and not directly.
    connect(saveButton, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &PrintSettingsDialog::saveSettingsClick));
    connect(loadButton, &QPushButton::clicked, this,
            ErrorReport::guarded(this, &PrintSettingsDialog::loadSettingsClick));

    auto* top = new QHBoxLayout;
    top->addWidget(tabs, 1);
    top->addWidget(previewBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    resize(760, 540);
    // Filling comes before connecting, so the first fill sets off no handlers. showSettings ends
    // with its own call to controlsChanged, which writes the page label and sets the page buttons.
    showSettings(settings_);
    connectControls();
}

// The page functions store their controls in members for showSettings and controlsChanged to use.
// A new setting needs a control, a line in both of those, and a signal that connectControls
// covers.
QWidget* PrintSettingsDialog::createGeneralPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* borders = new QGroupBox(QStringLiteral("Borders"), page);
    auto* bordersForm = new QFormLayout(borders);
    bordersCombo = named(new QComboBox(borders), "bordersCombo");
    // The index is cast straight to PrintBorders and back, so the items must stay in the order of
    // the enumeration: index 2 is Outline. The line style and fit lists below follow the same
    // rule.
    bordersCombo->addItems({QStringLiteral("None"), QStringLiteral("Single"),
                            QStringLiteral("Outline"), QStringLiteral("Horizontal"),
                            QStringLiteral("Vertical")});
    borderLineCombo = named(new QComboBox(borders), "borderLineCombo");
    borderLineCombo->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"),
                               QStringLiteral("Dot"), QStringLiteral("Dash dot")});
    bordersForm->addRow(QStringLiteral("&Cell borders:"), bordersCombo);
    bordersForm->addRow(QStringLiteral("&Line style:"), borderLineCombo);
    layout->addWidget(borders);

    auto* general = new QGroupBox(QStringLiteral("General"), page);
    auto* generalLayout = new QVBoxLayout(general);
    const auto check = [general](const char* text, const char* name) {
        return named(new QCheckBox(QString::fromUtf8(text), general), name);
    };
    centeredCheck = check("C&entre on the page", "centeredCheck");
    repeatRowsCheck = check("Repeat fixed &rows on every page", "repeatRowsCheck");
    repeatColsCheck = check("Repeat fi&xed columns on every page", "repeatColsCheck");
    sizeToTextCheck = check("Size cells to their &text", "sizeToTextCheck");
    fitCombo = named(new QComboBox(general), "fitCombo");
    fitCombo->addItems({QStringLiteral("Never"), QStringLiteral("Shrink to page width"),
                        QStringLiteral("Fit to page width"), QStringLiteral("Shrink to one page")});
    auto* fitRow = new QFormLayout;
    fitRow->addRow(QStringLiteral("Fit to pa&ge:"), fitCombo);
    generalLayout->addWidget(centeredCheck);
    generalLayout->addWidget(repeatRowsCheck);
    generalLayout->addWidget(repeatColsCheck);
    generalLayout->addWidget(sizeToTextCheck);
    generalLayout->addLayout(fitRow);
    layout->addWidget(general);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), page);
    auto* orientationLayout = new QHBoxLayout(orientation);
    // Radio buttons with the same parent exclude each other by default, so sharing this group box
    // is enough to make checking one clear the other.
    portraitRadio =
        named(new QRadioButton(QStringLiteral("&Portrait"), orientation), "portraitRadio");
    landscapeRadio =
        named(new QRadioButton(QStringLiteral("L&andscape"), orientation), "landscapeRadio");
    orientationLayout->addWidget(portraitRadio);
    orientationLayout->addWidget(landscapeRadio);
    layout->addWidget(orientation);
    layout->addStretch(1);
    return page;
}

// Builds the controls of one font; createFontsPage places them. The name is a prefix: "tableFont"
// gives object names such as "tableFontFamily".
PrintSettingsDialog::FontControls PrintSettingsDialog::createFontControls(QWidget* parent,
                                                                          const char* name) {
    const QString base = QString::fromLatin1(name);
    FontControls f;
    f.family = new QComboBox(parent);
    f.family->setEditable(true);
    // The families of this machine, but a named family that is missing (and
    // drawn with a substitute) is kept as it is written.
    f.family->addItems(QFontDatabase::families());
    f.family->lineEdit()->setMaxLength(PrintLimits::kMaxFamilyLength);
    // Enter in an editable combo box would otherwise add the typed name to the list.
    f.family->setInsertPolicy(QComboBox::NoInsert);
    f.height = new QSpinBox(parent);
    f.height->setRange(PrintLimits::kMinFontHeight, PrintLimits::kMaxFontHeight);
    f.height->setSuffix(QStringLiteral(" px"));
    f.bold = new QCheckBox(QStringLiteral("Bold"), parent);
    f.italic = new QCheckBox(QStringLiteral("Italic"), parent);
    const auto setName = [&](QWidget* w, const char* suffix) {
        w->setObjectName(base + QString::fromLatin1(suffix));
        w->setAccessibleName(w->objectName());
    };
    setName(f.family, "Family");
    setName(f.height, "Height");
    setName(f.bold, "Bold");
    setName(f.italic, "Italic");
    return f;
}

QWidget* PrintSettingsDialog::createFontsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Fills the member passed as f and adds its box to the page, so the boxes stand in the order
    // of the calls below.
    const auto group = [&](const QString& title, FontControls& f, const char* name) {
        auto* box = new QGroupBox(title, page);
        auto* form = new QFormLayout(box);
        f = createFontControls(box, name);
        auto* styles = new QHBoxLayout;
        styles->addWidget(f.height);
        styles->addWidget(f.bold);
        styles->addWidget(f.italic);
        form->addRow(QStringLiteral("Name:"), f.family);
        form->addRow(QStringLiteral("Height:"), styles);
        layout->addWidget(box);
    };
    group(QStringLiteral("&Table font"), tableFont, "tableFont");
    group(QStringLiteral("H&eader font (above the table)"), headerFont, "headerFont");
    group(QStringLiteral("Foo&ter font (below the table)"), footerFont, "footerFont");
    layout->addStretch(1);
    return page;
}

// Shared by the title, date, time and page number settings. The index is the stored value: 0 is
// None and 5 is BottomCenter.
QComboBox* PrintSettingsDialog::createPositionCombo(QWidget* parent, const char* name) {
    auto* combo = named(new QComboBox(parent), name);
    // In the order of PrintPosition.
    combo->addItems({QStringLiteral("Not printed"), QStringLiteral("Top left"),
                     QStringLiteral("Top centre"), QStringLiteral("Top right"),
                     QStringLiteral("Bottom left"), QStringLiteral("Bottom centre"),
                     QStringLiteral("Bottom right")});
    return combo;
}

QWidget* PrintSettingsDialog::createHeaderFooterPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* title = new QGroupBox(QStringLiteral("Title"), page);
    auto* titleForm = new QFormLayout(title);
    // This editor has no length limit of its own, unlike the line edits further down, so
    // controlsChanged passes its text through cleanTitle.
    titleEdit = named(new QPlainTextEdit(title), "titleEdit");
    titleEdit->setTabChangesFocus(true);
    titleEdit->setMaximumHeight(60);
    titlePositionCombo = createPositionCombo(title, "titlePositionCombo");
    titleForm->addRow(QStringLiteral("T&ext:"), titleEdit);
    titleForm->addRow(QStringLiteral("&Position:"), titlePositionCombo);
    layout->addWidget(title);

    auto* dateTime = new QGroupBox(QStringLiteral("Date and Time"), page);
    auto* dateForm = new QFormLayout(dateTime);
    datePositionCombo = createPositionCombo(dateTime, "datePositionCombo");
    dateFormatEdit = named(new QLineEdit(dateTime), "dateFormatEdit");
    dateFormatEdit->setMaxLength(PrintLimits::kMaxTextLength);
    dateFormatEdit->setToolTip(
        QStringLiteral("d, dd: day; m, mm: month; mmm, mmmm: month name; yy, yyyy: year"));
    timePositionCombo = createPositionCombo(dateTime, "timePositionCombo");
    dateForm->addRow(QStringLiteral("&Date:"), datePositionCombo);
    dateForm->addRow(QStringLiteral("Date forma&t:"), dateFormatEdit);
    dateForm->addRow(QStringLiteral("T&ime:"), timePositionCombo);
    layout->addWidget(dateTime);

    auto* pages = new QGroupBox(QStringLiteral("Page Numbers"), page);
    auto* pagesForm = new QFormLayout(pages);
    pageNumberPositionCombo = createPositionCombo(pages, "pageNumberPositionCombo");
    pageNumberSeparatorEdit = named(new QLineEdit(pages), "pageNumberSeparatorEdit");
    pageNumberSeparatorEdit->setMaxLength(PrintLimits::kMaxTextLength);
    pagesForm->addRow(QStringLiteral("Page &numbers:"), pageNumberPositionCombo);
    pagesForm->addRow(QStringLiteral("Sepa&rator:"), pageNumberSeparatorEdit);
    layout->addWidget(pages);
    layout->addStretch(1);
    return page;
}

QDoubleSpinBox* PrintSettingsDialog::createLengthSpin(QWidget* parent, const char* name) {
    auto* spin = named(new QDoubleSpinBox(parent), name);
    spin->setDecimals(1);
    // The stored maximum of 1000 tenths is 100.0 mm here. With one decimal, the finest step the
    // box can hold is exactly one stored unit, so no precision is lost on the way.
    spin->setRange(0.0, PrintLimits::kMaxLength / 10.0);
    spin->setSingleStep(0.5);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

QWidget* PrintSettingsDialog::createMarginsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* margins = new QGroupBox(QStringLiteral("Margins"), page);
    auto* marginsForm = new QFormLayout(margins);
    topMarginSpin = createLengthSpin(margins, "topMarginSpin");
    leftMarginSpin = createLengthSpin(margins, "leftMarginSpin");
    bottomMarginSpin = createLengthSpin(margins, "bottomMarginSpin");
    rightMarginSpin = createLengthSpin(margins, "rightMarginSpin");
    marginsForm->addRow(QStringLiteral("&Top:"), topMarginSpin);
    marginsForm->addRow(QStringLiteral("&Left:"), leftMarginSpin);
    marginsForm->addRow(QStringLiteral("&Bottom:"), bottomMarginSpin);
    marginsForm->addRow(QStringLiteral("&Right:"), rightMarginSpin);
    layout->addWidget(margins);

    auto* spacing = new QGroupBox(QStringLiteral("Spacing"), page);
    auto* spacingForm = new QFormLayout(spacing);
    columnSpacingSpin = createLengthSpin(spacing, "columnSpacingSpin");
    rowSpacingSpin = createLengthSpin(spacing, "rowSpacingSpin");
    titleSpacingSpin = createLengthSpin(spacing, "titleSpacingSpin");
    spacingForm->addRow(QStringLiteral("&Columns:"), columnSpacingSpin);
    spacingForm->addRow(QStringLiteral("Ro&ws:"), rowSpacingSpin);
    spacingForm->addRow(QStringLiteral("T&itle:"), titleSpacingSpin);
    layout->addWidget(spacing);
    layout->addStretch(1);
    return page;
}

// Runs once, after the pages are built, because findChildren sees just the widgets that exist by
// then. The signals share one handler that rereads everything, so two signals for one change do no
// harm beyond a second refresh.
void PrintSettingsDialog::connectControls() {
    const auto changed = [this] { controlsChanged(); };
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
        // A name typed into a font box need not change the index, so the text is watched as well.
        // The other lists are not editable and do not send this signal.
        connect(combo, &QComboBox::editTextChanged, this, changed);
    }
    for (QCheckBox* check : findChildren<QCheckBox*>()) {
        connect(check, &QCheckBox::toggled, this, changed);
    }
    // The two radio buttons flip together, so listening to one covers both directions.
    connect(landscapeRadio, &QRadioButton::toggled, this, changed);
    // QDoubleSpinBox does not derive from QSpinBox, so the two kinds need separate loops: this one
    // finds the font heights, the next the margins and spacings.
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        connect(spin, &QSpinBox::valueChanged, this, changed);
    }
    for (QDoubleSpinBox* spin : findChildren<QDoubleSpinBox*>()) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    }
    // Listed by hand, since a search for QLineEdit would also find the inner editors of the spin
    // boxes and of the font name boxes.
    for (QLineEdit* edit : {dateFormatEdit, pageNumberSeparatorEdit}) {
        connect(edit, &QLineEdit::textChanged, this, changed);
    }
    connect(titleEdit, &QPlainTextEdit::textChanged, this, changed);
}

// Values pass through the controls before they settle in edited_, so they are held to the ranges
// of the controls: a font height of 300 would come back as 200, the top of the spin box.
void PrintSettingsDialog::showSettings(const PrintSettings& s) {
    // Without the flag, the first control set would make controlsChanged read controls that are
    // not yet filled back into edited_, and the preview would be refreshed once per control.
    showing_ = true;
    // Copied before the controls are read back: controlsChanged keeps the old family when a name
    // box is blank, and that family has to be the one from s.
    edited_ = s;
    bordersCombo->setCurrentIndex(int(s.borders));
    borderLineCombo->setCurrentIndex(int(s.borderLine));
    centeredCheck->setChecked(s.centered);
    repeatRowsCheck->setChecked(s.repeatFixedRows);
    repeatColsCheck->setChecked(s.repeatFixedCols);
    sizeToTextCheck->setChecked(s.sizeToText);
    fitCombo->setCurrentIndex(int(s.fitToPage));
    // Both are set, but the checked one decides: an exclusive button ignores being unchecked
    // directly and is cleared when its partner is checked.
    portraitRadio->setChecked(s.orientation == PrintOrientation::Portrait);
    landscapeRadio->setChecked(s.orientation == PrintOrientation::Landscape);
    const auto showFont = [](FontControls& f, const PrintFont& font) {
        f.family->setEditText(font.family);
        f.height->setValue(font.pixelHeight);
        f.bold->setChecked(font.bold);
        f.italic->setChecked(font.italic);
    };
    showFont(tableFont, s.tableFont);
    showFont(headerFont, s.headerFont);
    showFont(footerFont, s.footerFont);
    titleEdit->setPlainText(s.title);
    titlePositionCombo->setCurrentIndex(int(s.titlePosition));
    datePositionCombo->setCurrentIndex(int(s.datePosition));
    dateFormatEdit->setText(s.dateFormat);
    timePositionCombo->setCurrentIndex(int(s.timePosition));
    pageNumberPositionCombo->setCurrentIndex(int(s.pageNumberPosition));
    pageNumberSeparatorEdit->setText(s.pageNumberSeparator);
    // Divided by 10.0 and not by 10, so 25 tenths show as 2.5 and not 2.0.
    topMarginSpin->setValue(s.topMargin / 10.0);
    leftMarginSpin->setValue(s.leftMargin / 10.0);
    bottomMarginSpin->setValue(s.bottomMargin / 10.0);
    rightMarginSpin->setValue(s.rightMargin / 10.0);
    columnSpacingSpin->setValue(s.columnSpacing / 10.0);
    rowSpacingSpin->setValue(s.rowSpacing / 10.0);
    titleSpacingSpin->setValue(s.titleSpacing / 10.0);
    // Lowered before the call, which would otherwise return at once and leave the preview on the
    // former settings.
    showing_ = false;
    controlsChanged();
}

// Rereads all the settings whichever control changed, so the result does not depend on the order
// in which signals arrive.
void PrintSettingsDialog::controlsChanged() {
    if (showing_) {
        return;
    }
    PrintSettings& s = edited_;
    s.borders = PrintBorders(bordersCombo->currentIndex());
    s.borderLine = BorderLine(borderLineCombo->currentIndex());
    s.centered = centeredCheck->isChecked();
    s.repeatFixedRows = repeatRowsCheck->isChecked();
    s.repeatFixedCols = repeatColsCheck->isChecked();
    s.sizeToText = sizeToTextCheck->isChecked();
    s.fitToPage = FitToPage(fitCombo->currentIndex());
    s.orientation =
        landscapeRadio->isChecked() ? PrintOrientation::Landscape : PrintOrientation::Portrait;
    const auto readFont = [](const FontControls& f, PrintFont& font) {
        // An emptied name box keeps the family it had: a font needs a name.
        const QString family = f.family->currentText();
        if (!family.trimmed().isEmpty()) {
            font.family = family;
        }
        font.pixelHeight = f.height->value();
        font.bold = f.bold->isChecked();
        font.italic = f.italic->isChecked();
    };
    readFont(tableFont, s.tableFont);
    readFont(headerFont, s.headerFont);
    readFont(footerFont, s.footerFont);
    // edited_ gets the cleaned text while the editor keeps what was typed, so the two may differ.
    s.title = cleanTitle(titleEdit->toPlainText());
    s.titlePosition = PrintPosition(titlePositionCombo->currentIndex());
    s.datePosition = PrintPosition(datePositionCombo->currentIndex());
    s.dateFormat = dateFormatEdit->text();
    s.timePosition = PrintPosition(timePositionCombo->currentIndex());
    s.pageNumberPosition = PrintPosition(pageNumberPositionCombo->currentIndex());
    s.pageNumberSeparator = pageNumberSeparatorEdit->text();
    s.topMargin = tenthsOf(topMarginSpin);
    s.leftMargin = tenthsOf(leftMarginSpin);
    s.bottomMargin = tenthsOf(bottomMarginSpin);
    s.rightMargin = tenthsOf(rightMarginSpin);
    s.columnSpacing = tenthsOf(columnSpacingSpin);
    s.rowSpacing = tenthsOf(rowSpacingSpin);
    s.titleSpacing = tenthsOf(titleSpacingSpin);

    // Asking for the current page again brings the preview up to date with the new settings; the
    // label and buttons follow, since the page count may have changed.
    showPreviewPage(preview->currentPage());
}

void PrintSettingsDialog::showPreviewPage(int pageIndex) {
    preview->setCurrentPage(pageIndex);
    const int pages = preview->pageCount();
    // Read back instead of reusing pageIndex, because the preview may settle on another page when
    // the request lies outside the print. On the last of 3 pages shown is 2, the label says "Page
    // 3 of 3" and the next button is off.
    const int shown = preview->currentPage();
    pagesLabel->setText(QStringLiteral("Page %1 of %2").arg(shown + 1).arg(pages));
    previousPageButton->setEnabled(shown > 0);
    nextPageButton->setEnabled(shown + 1 < pages);
}

bool PrintSettingsDialog::Execute() {
    // The table may have changed since the dialog last ran: start at page 1.
    preview->setCurrentPage(0);
    // Each run starts again from settings_, so edits left over from an earlier cancelled run are
    // dropped.
    showSettings(settings_);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    settings_ = edited_;
    return true;
}

// Writes edited_ as it stands, confirmed or not, and leaves settings_ alone: saving a file does
// not stand in for OK.
void PrintSettingsDialog::saveSettingsClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Print Settings");
    request.filters = settingsFileFilters();
    request.defaultExt = QStringLiteral("ini");
    request.confirmOverwrite = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        PrintSettingsFile::save(edited_, chosen->path);
    }
}

void PrintSettingsDialog::loadSettingsClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Load Print Settings");
    request.filters = settingsFileFilters();
    request.defaultExt = QStringLiteral("ini");
    request.mustExist = true;
    if (const auto chosen = dialogs().fileDialog(request)) {
        // Read whole before anything is shown, so a bad file changes nothing.
        const PrintSettings loaded = PrintSettingsFile::load(chosen->path);
        // Takes the same path as any other fill, so the controls, edited_ and the preview change
        // together while settings_ waits for OK.
        showSettings(loaded);
    }
}
