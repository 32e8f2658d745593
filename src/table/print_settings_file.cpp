/*
 * Reads and writes print settings as a small UTF-8 text: a section line, Version=1, then Key=Value
 * lines. The table returned by keys() pairs each name with a writer and a reader for its part of
 * the settings; toText walks it in order and fromText looks names up in it, so both directions
 * share one list. Reading is strict: what does not fit goes to refuse, which throws with the file
 * name and, where one is known, the line. The result is built in a local object, so a failed read
 * hands the caller nothing.
 */
#include "table/print_settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringConverter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/whole_file.h"

namespace PrintSettingsFile {
namespace {

const QString kSection = QStringLiteral("[Grafelto Print Settings]");

// Ties a type to its words by position, so there must be a word for each value, in the same order;
// word() indexes without a check. parse() is case-sensitive: "solid" is not Solid. words only
// refers to its array, which must live as long; the arrays below have static storage.
template <typename E> struct Names {
    std::span<const char* const> words;
    QString word(E value) const { return QString::fromLatin1(words[std::size_t(value)]); }
    std::optional<E> parse(const QString& text) const {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (text == QLatin1String(words[i])) {
                return E(i);
            }
        }
        return std::nullopt;
    }
    QString choices() const {
        QStringList list;
        for (const char* w : words) {
            list << QString::fromLatin1(w);
        }
        return list.join(QStringLiteral(", "));
    }
};

// The word lists follow the order of the enumerations.
constexpr std::array kBorderWords{"None", "Single", "Outline", "Horizontal", "Vertical"};
constexpr std::array kLineWords{"Solid", "Dash", "Dot", "DashDot"};
constexpr std::array kPositionWords{"None",       "TopLeft",      "TopCenter",  "TopRight",
                                    "BottomLeft", "BottomCenter", "BottomRight"};
constexpr std::array kOrientationWords{"Portrait", "Landscape"};
constexpr std::array kFitWords{"Never", "ShrinkToWidth", "FitToWidth", "ShrinkToPage"};
// Indexed by styleOf: bold counts 1 and italic 2, so BoldItalic stands at 3.
constexpr std::array kStyleWords{"Regular", "Bold", "Italic", "BoldItalic"};
constexpr std::array kYesNoWords{"No", "Yes"};

const Names<PrintBorders> kBorders{kBorderWords};
const Names<BorderLine> kLines{kLineWords};
const Names<PrintPosition> kPositions{kPositionWords};
const Names<PrintOrientation> kOrientations{kOrientationWords};
const Names<FitToPage> kFits{kFitWords};
const Names<int> kStyles{kStyleWords};
const Names<bool> kYesNo{kYesNoWords};

// A length in tenths of a millimetre as millimetres with one decimal.
QString lengthText(int tenths) {
    // 25 gives "2.5" and 0 gives "0.0". The value must not be negative, as the remainder would
    // carry a sign of its own.
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

// Millimetres: decimal digits with at most one decimal after a '.'. Anything
// else (signs, exponents, "inf", group separators) is refused.
std::optional<int> parseLength(const QString& text) {
    qsizetype i = 0;
    std::int64_t whole = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + (text[i].unicode() - u'0');
        // Checked at each digit, so a long run of digits stops early and whole cannot overflow.
        // The bound is loose here, since whole counts millimetres; the exact test on the tenths
        // comes last.
        if (whole > PrintLimits::kMaxLength) {
            return std::nullopt;
        }
        ++i;
        ++digits;
    }
    // Refuses an empty text and one that starts with the point, such as ".5".
    if (digits == 0) {
        return std::nullopt;
    }
    int tenth = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
            return std::nullopt;
        }
        tenth = text[i].unicode() - u'0';
        ++i;
    }
    // Anything left over, such as the second decimal in "2.55" or a blank at the end, is refused.
    if (i != text.size()) {
        return std::nullopt;
    }
    const std::int64_t tenths = whole * 10 + tenth;
    // "100" gives 1000 and passes; "100.1" gives 1001 and does not.
    if (tenths > PrintLimits::kMaxLength) {
        return std::nullopt;
    }
    return int(tenths);
}

std::optional<int> parseFontHeight(const QString& text) {
    // Three digits are enough for the limit of 200 and keep value below 1000, so it cannot
    // overflow. Leading zeros pass: "011" is 11.
    if (text.isEmpty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < PrintLimits::kMinFontHeight || value > PrintLimits::kMaxFontHeight) {
        return std::nullopt;
    }
    return value;
}

// Makes a text fit on one line of the file. A backslash is doubled so that unescapeText can tell
// it from the start of an escaped line break, and the line break has to be tested before the
// general rule for control characters, which would turn it into a blank.
QString escapeText(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            // A line break typed as CR LF is kept as one break.
        } else if (c.unicode() < 0x20) {
            // Other control characters (a pasted tab) cannot stand in a
            // value; a blank keeps the text's spacing.
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The strict counterpart of escapeText: an escape other than the two it writes, or a lone
// backslash at the end, refuses the whole value. C:\\new is read as C:\new with no line break in
// it, because the two backslashes are consumed together.
std::optional<QString> unescapeText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            if (c.unicode() < 0x20) {
                return std::nullopt;  // control characters have no place in a value
            }
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        const QChar next = text[++i];
        if (next == u'\\') {
            out += u'\\';
        } else if (next == u'n') {
            out += u'\n';
        } else {
            return std::nullopt;
        }
    }
    // Counted after unescaping, so an escaped line break counts as one character, not two.
    if (out.size() > PrintLimits::kMaxTextLength) {
        return std::nullopt;
    }
    return out;
}

int styleOf(const PrintFont& font) {
    return (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
}

// One key of the file: how it is written and how a value is read into the
// settings. A reader returns the reason when the value is refused.
struct Key {
    const char* name;
    std::function<QString(const PrintSettings&)> write;
    std::function<std::optional<QString>(PrintSettings&, const QString&)> read;
};

// names is captured by reference and must outlive the key, as the constants at namespace scope do.
// Enumeration and bool fields share this code, since E is deduced from the member.
template <typename E>
Key enumKey(const char* name, const Names<E>& names, E PrintSettings::*member) {
    return Key{name, [&names, member](const PrintSettings& s) { return names.word(s.*member); },
               [&names, member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                   const auto value = names.parse(v);
                   if (!value) {
                       return QStringLiteral("expected one of ") + names.choices();
                   }
                   s.*member = *value;
                   return std::nullopt;
               }};
}

Key lengthKey(const char* name, int PrintSettings::*member) {
    return Key{name, [member](const PrintSettings& s) { return lengthText(s.*member); },
               [member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                   const auto value = parseLength(v);
                   if (!value) {
                       return QStringLiteral("expected millimetres from 0 to 100 with at most "
                                             "one decimal, such as 2.5");
                   }
                   s.*member = *value;
                   return std::nullopt;
               }};
}

Key textKey(const char* name, QString PrintSettings::*member) {
    return Key{name, [member](const PrintSettings& s) { return escapeText(s.*member); },
               [member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                   const auto value = unescapeText(v);
                   if (!value) {
                       return QStringLiteral("expected text of at most 1000 characters with "
                                             "no escapes other than \\n and \\\\");
                   }
                   s.*member = *value;
                   return std::nullopt;
               }};
}

// Adds three keys for one font, each reaching into the same PrintFont member. The family is
// written and read without escapes, so a backslash in it stands for itself.
void fontKeys(std::vector<Key>& keys, const char* name, const char* height, const char* style,
              PrintFont PrintSettings::*member) {
    keys.push_back(
        Key{name, [member](const PrintSettings& s) { return (s.*member).family; },
            [member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                if (v.isEmpty() || v.size() > PrintLimits::kMaxFamilyLength ||
                    std::any_of(v.begin(), v.end(), [](QChar c) { return c.unicode() < 0x20; })) {
                    return QStringLiteral("expected a font name of 1 to 100 "
                                          "characters");
                }
                (s.*member).family = v;
                return std::nullopt;
            }});
    keys.push_back(
        Key{height,
            [member](const PrintSettings& s) { return QString::number((s.*member).pixelHeight); },
            [member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                const auto value = parseFontHeight(v);
                if (!value) {
                    return QStringLiteral("expected a height in pixels from 1 to 200");
                }
                (s.*member).pixelHeight = *value;
                return std::nullopt;
            }});
    keys.push_back(
        Key{style, [member](const PrintSettings& s) { return kStyles.word(styleOf(s.*member)); },
            [member](PrintSettings& s, const QString& v) -> std::optional<QString> {
                // The index is split back into its bits: Italic is 2, so bold becomes false and
                // italic true.
                const auto value = kStyles.parse(v);
                if (!value) {
                    return QStringLiteral("expected one of ") + kStyles.choices();
                }
                (s.*member).bold = (*value & 1) != 0;
                (s.*member).italic = (*value & 2) != 0;
                return std::nullopt;
            }});
}

// Every key in the order it is written.
const std::vector<Key>& keys() {
    // Built once, on the first call, and then shared. When a field is added here, files without
    // its key still load and give the default, while a reader that lacks the key refuses files
    // that have it.
    static const std::vector<Key> list = [] {
        std::vector<Key> k;
        k.push_back(enumKey("Borders", kBorders, &PrintSettings::borders));
        k.push_back(enumKey("BorderLine", kLines, &PrintSettings::borderLine));
        fontKeys(k, "TableFontName", "TableFontHeight", "TableFontStyle",
                 &PrintSettings::tableFont);
        fontKeys(k, "HeaderFontName", "HeaderFontHeight", "HeaderFontStyle",
                 &PrintSettings::headerFont);
        fontKeys(k, "FooterFontName", "FooterFontHeight", "FooterFontStyle",
                 &PrintSettings::footerFont);
        k.push_back(lengthKey("MarginTop", &PrintSettings::topMargin));
        k.push_back(lengthKey("MarginLeft", &PrintSettings::leftMargin));
        k.push_back(lengthKey("MarginBottom", &PrintSettings::bottomMargin));
        k.push_back(lengthKey("MarginRight", &PrintSettings::rightMargin));
        k.push_back(textKey("Title", &PrintSettings::title));
        k.push_back(enumKey("TitlePosition", kPositions, &PrintSettings::titlePosition));
        k.push_back(enumKey("DatePosition", kPositions, &PrintSettings::datePosition));
        k.push_back(textKey("DateFormat", &PrintSettings::dateFormat));
        k.push_back(enumKey("TimePosition", kPositions, &PrintSettings::timePosition));
        k.push_back(enumKey("PageNumberPosition", kPositions, &PrintSettings::pageNumberPosition));
        k.push_back(textKey("PageNumberSeparator", &PrintSettings::pageNumberSeparator));
        k.push_back(lengthKey("ColumnSpacing", &PrintSettings::columnSpacing));
        k.push_back(lengthKey("RowSpacing", &PrintSettings::rowSpacing));
        k.push_back(lengthKey("TitleSpacing", &PrintSettings::titleSpacing));
        k.push_back(enumKey("Centered", kYesNo, &PrintSettings::centered));
        k.push_back(enumKey("RepeatFixedRows", kYesNo, &PrintSettings::repeatFixedRows));
        k.push_back(enumKey("RepeatFixedColumns", kYesNo, &PrintSettings::repeatFixedCols));
        k.push_back(enumKey("Orientation", kOrientations, &PrintSettings::orientation));
        k.push_back(enumKey("FitToPage", kFits, &PrintSettings::fitToPage));
        k.push_back(enumKey("SizeToText", kYesNo, &PrintSettings::sizeToText));
        return k;
    }();
    return list;
}

[[noreturn]] void refuse(const QString& name, qsizetype line, const QString& reason) {
    QString where = name;
    if (line > 0) {
        where += QStringLiteral(", line ") + QString::number(line);
    }
    // Both texts go in with one arg call, so a percent sign and digit in the file name are not
    // taken for a place marker.
    throw GrafeltoError(
        QStringLiteral("Cannot load the print settings from %1: %2.").arg(where, reason));
}

}  // namespace

QByteArray toText(const PrintSettings& settings) {
    QString out = kSection + QStringLiteral("\r\nVersion=1\r\n");
    for (const Key& key : keys()) {
        out += QLatin1String(key.name) + u'=' + key.write(settings) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

PrintSettings fromText(const QByteArray& bytes, const QString& nameForErrors) {
    if (bytes.size() > PrintLimits::kMaxFileSize) {
        refuse(nameForErrors, 0, QStringLiteral("the file is larger than 64 KiB"));
    }
    // Stateless makes a multi-byte character cut off at the end an error instead of something kept
    // for a next call.
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        refuse(nameForErrors, 0, QStringLiteral("the file is not UTF-8 text"));
    }
    const QStringList lines = text.split(u'\n');

    // Starts from the defaults, which stay for the keys a file leaves out; just the section and
    // Version lines are compulsory.
    PrintSettings settings;
    bool sectionSeen = false;
    bool versionSeen = false;
    QSet<QString> seen;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Either line ending is accepted; the split leaves the CR in place.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const qsizetype lineNo = n + 1;
        // Blank lines and comments may stand before the section line too. The marks count just in
        // the first column; after a value they are part of the value.
        if (line.trimmed().isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (!sectionSeen) {
            if (line != kSection) {
                refuse(nameForErrors, lineNo,
                       QStringLiteral("the file does not begin with ") + kSection);
            }
            sectionSeen = true;
            continue;
        }
        // The first = separates, so "Title=a=b" has the value "a=b". Blanks around it are not
        // trimmed and belong to the name or the value. eq is 0 when the name is empty and -1 when
        // there is no = at all.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            refuse(nameForErrors, lineNo, QStringLiteral("expected Key=Value"));
        }
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        // Tested ahead of the Version branch, so a second Version line is refused as well.
        if (seen.contains(name)) {
            refuse(nameForErrors, lineNo, QStringLiteral("\"%1\" is given twice").arg(name));
        }
        seen.insert(name);
        if (name == QLatin1String("Version")) {
            if (value != QLatin1String("1")) {
                refuse(nameForErrors, lineNo,
                       QStringLiteral("version %1 is not known; this program reads version 1")
                           .arg(value));
            }
            versionSeen = true;
            continue;
        }
        const auto& list = keys();
        const auto key = std::find_if(list.begin(), list.end(),
                                      [&](const Key& k) { return name == QLatin1String(k.name); });
        if (key == list.end()) {
            refuse(nameForErrors, lineNo,
                   QStringLiteral("\"%1\" is not a known setting").arg(name));
        }
        if (const auto reason = key->read(settings, value)) {
            refuse(nameForErrors, lineNo, QStringLiteral("%1: %2").arg(name, *reason));
        }
    }
    // Reached by an empty file or one with nothing but blank lines and comments, where the loop
    // found no line to compare.
    if (!sectionSeen) {
        refuse(nameForErrors, 0, QStringLiteral("the file does not begin with ") + kSection);
    }
    if (!versionSeen) {
        refuse(nameForErrors, 0, QStringLiteral("the Version line is missing"));
    }
    return settings;
}

void save(const PrintSettings& settings, const QString& path) {
    writeWholeFile(path, toText(settings));
}

PrintSettings load(const QString& path) {
    // Only a regular file is read: a device or a pipe could block or never end.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > PrintLimits::kMaxFileSize) {
        refuse(path, 0, QStringLiteral("the file is larger than 64 KiB"));
    }
    // The cap lies one byte above the limit, so contents that reach it are still refused by the
    // size test in fromText, which also covers a file that grew after the test above.
    return fromText(readWholeFile(path, PrintLimits::kMaxFileSize + 1), path);
}

}  // namespace PrintSettingsFile
