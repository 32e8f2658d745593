#pragma once

#include <QDate>
#include <QFont>
#include <QString>

#include <cstdint>

// How a string grid is laid out on paper. One of these is held for the data
// table by the main window and used by every table print; the print-settings
// dialog edits it and can save it to, and load it from, a settings file.
//
// Lengths are in tenths of a millimetre. Column widths and row heights come
// from the grid (screen pixels at 96 dpi) and are scaled to the printer.

// Which lines are drawn around the printed cells.
enum class PrintBorders : std::uint8_t {
    None,        // no lines at all
    Single,      // every cell boxed: the full grid of lines
    Outline,     // one box around the printed block
    Horizontal,  // lines above and below every row
    Vertical,    // lines left and right of every column
};

// The stroke of those lines.
enum class BorderLine : std::uint8_t { Solid, Dash, Dot, DashDot };

// Where an item of the page header or footer goes. Items placed at the top
// are printed above the table in the header font, items at the bottom below
// it in the footer font; items sharing a place are stacked in the order
// title, date, time, page number.
enum class PrintPosition : std::uint8_t {
    None,  // not printed
    TopLeft,
    TopCenter,
    TopRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

enum class PrintOrientation : std::uint8_t { Portrait, Landscape };

// Whether the table is scaled to the page.
enum class FitToPage : std::uint8_t {
    Never,          // the on-screen sizes scaled to the printer, nothing more
    ShrinkToWidth,  // made smaller when wider than the page, never larger
    FitToWidth,     // made exactly as wide as the page, smaller or larger
    ShrinkToPage,   // made smaller when it does not fit on one page
};

// A font as the settings hold it: a family, a character height in screen
// pixels, and the two styles.
struct PrintFont {
    QString family;
    int pixelHeight = 11;
    bool bold = false;
    bool italic = false;

    // The font for a device on which one screen pixel is `deviceUnitsPerPixel`
    // device units (never smaller than one device unit).
    QFont toFont(double deviceUnitsPerPixel) const;

    friend bool operator==(const PrintFont&, const PrintFont&) = default;
};

struct PrintSettings {
    PrintBorders borders = PrintBorders::Single;
    BorderLine borderLine = BorderLine::Solid;

    PrintFont tableFont{QStringLiteral("Times New Roman"), 11};
    PrintFont headerFont{QStringLiteral("Times New Roman"), 11};
    PrintFont footerFont{QStringLiteral("MS Sans Serif"), 11};

    // From the edges of the printer's printable area. The page header sits
    // just inside the top margin and the footer just inside the bottom one.
    int topMargin = 25;
    int leftMargin = 25;
    int bottomMargin = 0;
    int rightMargin = 0;

    QString title;  // may hold several lines
    PrintPosition titlePosition = PrintPosition::None;
    PrintPosition datePosition = PrintPosition::None;
    // d, dd: day; m, mm: month; mmm, mmmm: month name; yy, yyyy: year.
    // Every other character is printed as it stands.
    QString dateFormat = QStringLiteral("dd/mm/yyyy");
    PrintPosition timePosition = PrintPosition::None;  // printed as 24-hour hh:mm:ss
    PrintPosition pageNumberPosition = PrintPosition::None;
    QString pageNumberSeparator = QStringLiteral("/");  // between page and page count: "1/3"

    int columnSpacing = 0;  // added to the width of every column
    int rowSpacing = 0;     // added to the height of every row
    int titleSpacing = 0;   // between the page header or footer and the table

    bool centered = false;         // the table centred across the page
    bool repeatFixedRows = false;  // the fixed rows on top of every page
    bool repeatFixedCols = false;  // the fixed columns left on every page
    PrintOrientation orientation = PrintOrientation::Portrait;
    FitToPage fitToPage = FitToPage::Never;
    // Column widths fitted to the printed texts and row heights to the
    // table font, instead of the on-screen sizes.
    bool sizeToText = false;

    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// The limits a settings file and the dialog keep to.
namespace PrintLimits {
constexpr int kMaxLength = 1000;  // 100 mm, for margins and spacings
constexpr int kMinFontHeight = 1;
constexpr int kMaxFontHeight = 200;
constexpr int kMaxTextLength = 1000;  // title, date format, separator
constexpr int kMaxFamilyLength = 100;
constexpr qint64 kMaxFileSize = 64 * 1024;
}  // namespace PrintLimits

// The date as `format` (see PrintSettings::dateFormat) writes it.
QString formatPrintDate(const QDate& date, const QString& format);
