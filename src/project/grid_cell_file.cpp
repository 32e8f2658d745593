/*
 * Turns a StringGrid into a stream of binary records and back. The stream is one header record
 * with the counts and sizes, then one record per non-empty cell, each followed directly by a
 * properties record when the cell has one. Writing goes through Writer into a single buffer.
 * Reading has two stages: decode checks the bytes and builds a Contents without touching a grid,
 * and apply then puts that Contents into the grid. Bad input ends in a GrafeltoError, and because
 * decode has finished before apply starts, malformed bytes leave the target grid unchanged.
 */
#include "project/grid_cell_file.h"

#include <QSignalBlocker>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/whole_file.h"
#include "project/windows1252.h"

namespace GridCellFile {

namespace {

using namespace std::string_view_literals;

// Value type bytes.
enum : std::uint8_t {
    // Integers are little-endian and take the narrowest of three types that holds them: -2 is 02
    // FE, 300 is 03 2C 01.
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    // One length byte, then 8-bit text, so at most 255 characters.
    vaString = 0x06,
    vaIdent = 0x07,
    // The two booleans have no payload; the type byte is the value.
    vaFalse = 0x08,
    vaTrue = 0x09,
    // Short names one after another, closed by a name of length 0.
    vaSet = 0x0B,
    // Like vaString but with a 4-byte length.
    vaLString = 0x0C,
    // The 4-byte length counts UTF-16 units, so the payload is twice as many bytes.
    vaWString = 0x12,
    // The 4-byte length counts bytes of UTF-8, not characters.
    vaUtf8String = 0x14,
};

// Starts every record, the header as well as each cell and properties record.
constexpr std::string_view kSignature = "TPF0"sv;
constexpr std::string_view kGridClass = "TGridPropIO"sv;
constexpr std::string_view kCellClass = "TGridCellIO"sv;
constexpr std::string_view kPropClass = "TGridCellPropIO"sv;
// Stands before every entry name of a properties record except HasGraphic. The name's length byte
// covers the prefix too: "CellProperties.ReadOnly" has length 23.
constexpr std::string_view kPropPrefix = "CellProperties."sv;

// A colour's name and number, searched by value when writing and by name when reading.
struct NamedColor {
    std::string_view name;
    TColor value;
};

// The colours that are written by name rather than as a number.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x0},
    {"clMaroon", 0x80},
    {"clGreen", 0x8000},
    {"clOlive", 0x8080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF},
    {"clLime", 0xFF00},
    {"clYellow", 0xFFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0x8000000A},
    {"clActiveCaption", 0x80000002},
    {"clAppWorkSpace", 0x8000000C},
    {"clBackground", 0x80000001},
    {"clBtnFace", 0x8000000F},
    {"clBtnHighlight", 0x80000014},
    {"clBtnShadow", 0x80000010},
    {"clBtnText", 0x80000012},
    {"clCaptionText", 0x80000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0x8000001B},
    {"clGradientInactiveCaption", 0x8000001C},
    {"clGrayText", 0x80000011},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clHotLight", 0x8000001A},
    {"clInactiveBorder", 0x8000000B},
    {"clInactiveCaption", 0x80000003},
    {"clInactiveCaptionText", 0x80000013},
    {"clInfoBk", 0x80000018},
    {"clInfoText", 0x80000017},
    {"clMenu", 0x80000004},
    {"clMenuBar", 0x8000001E},
    {"clMenuHighlight", 0x8000001D},
    {"clMenuText", 0x80000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0x80000000},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clWindowText", 0x80000008},
};

// Enumeration names in the order of their values.
constexpr std::string_view kAlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// The name's index is the stored meaning: enumName indexes these lists with the enum value and
// asEnum casts the index back, so a new name must take the position its enumerator has.
constexpr std::string_view kVAlignmentNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
constexpr std::string_view kBrushStyleNames[] = {"bsSolid",    "bsClear",     "bsHorizontal",
                                                 "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                                 "bsCross",    "bsDiagCross"};
constexpr std::string_view kEditorNames[] = {
    "edNormal",        "edSpinEdit",     "edComboEdit",       "edComboList",      "edEditBtn",
    "edCheckBox",      "edDateEdit",     "edDateEditUpDown",  "edTimeEdit",       "edButton",
    "edDataCheckBox",  "edNumeric",      "edPositiveNumeric", "edFloat",          "edCapital",
    "edMixedCase",     "edPassword",     "edUnitEditBtn",     "edLowerCase",      "edUpperCase",
    "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit",    "edNumericEditBtn", "edFloatEditBtn",
    "edCustom",        "edRichEdit"};
// Font style set members in ascending order, with their bits.
struct StyleMember {
    // The name is what the file holds; the bit is what CellProperties::FontStyle holds.
    std::string_view name;
    std::uint8_t bit;
};
constexpr StyleMember kFontStyles[] = {{"fsBold", fsBold},
                                       {"fsItalic", fsItalic},
                                       {"fsUnderline", fsUnderline},
                                       {"fsStrikeOut", fsStrikeOut}};

// ---------------------------------------------------------------------------
// Writing

class Writer {
public:
    // A file is built of many one-byte pieces; std::string appends them
    // inline, where each QByteArray append is a call with its own checks.
    std::string out;

    void byte(std::uint8_t b) { out.push_back(char(b)); }
    void raw(std::string_view s) { out.append(s); }
    void raw(const QByteArray& s) { out.append(s.constData(), std::size_t(s.size())); }
    // Also used for the 4-byte text lengths, which longLength reads back.
    void int32(std::int32_t v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, sizeof b);
    }
    // The length has to fit one byte, so a name may have at most 255 characters. The callers pass
    // only class, enumeration, colour and style names from the tables above, all far shorter.
    void shortName(std::string_view s) {
        byte(std::uint8_t(s.size()));
        raw(s);
    }

    // Must be matched by endRecord before the next record begins, since records are laid end to
    // end and not nested: even a cell's properties are a record of their own after the cell's.
    void beginRecord(std::string_view className) {
        raw(kSignature);
        shortName(className);
        byte(0);  // empty object name
    }
    // Two zero bytes with different meanings. The first is an entry name of length 0, which
    // nextEntry takes as the end of the entries; the second is the empty child list it then
    // insists on.
    void endRecord() {
        byte(0);  // end of entries
        byte(0);  // no children
    }

    // Writes prefix and entry as one name under a single length byte, without building a joined
    // string first. Together they may not exceed 255 characters.
    void name(std::string_view prefix, std::string_view entry) {
        byte(std::uint8_t(prefix.size() + entry.size()));
        raw(prefix);
        raw(entry);
    }

    // Picks the smallest type that holds the value: 127 goes as vaInt8, 128 already needs vaInt16,
    // and 40000 needs vaInt32. The reader accepts all three widths for any integer entry.
    void integer(std::string_view entry, std::int32_t v, std::string_view prefix = {}) {
        name(prefix, entry);
        if (v >= -128 && v <= 127) {
            byte(vaInt8);
            byte(std::uint8_t(v));
        } else if (v >= -32768 && v <= 32767) {
            byte(vaInt16);
            char b[2];
            qToLittleEndian<qint16>(qint16(v), b);
            out.append(b, sizeof b);
        } else {
            byte(vaInt32);
            int32(v);
        }
    }

    void boolean(std::string_view entry, bool v, std::string_view prefix = {}) {
        name(prefix, entry);
        byte(v ? vaTrue : vaFalse);
    }

    void ident(std::string_view entry, std::string_view value, std::string_view prefix = {}) {
        name(prefix, entry);
        byte(vaIdent);
        shortName(value);
    }

    // A value found in the table goes out as its name, so 0xFF becomes the identifier clRed.
    // Others go as a signed 32-bit number; one with the top bit set turns negative here, and
    // asColor casts it back to the same bits.
    void color(std::string_view entry, TColor v, std::string_view prefix = {}) {
        const auto named = std::find_if(std::begin(kNamedColors), std::end(kNamedColors),
                                        [v](const NamedColor& c) { return c.value == v; });
        if (named != std::end(kNamedColors)) {
            ident(entry, named->name, prefix);
        } else {
            integer(entry, std::int32_t(v), prefix);
        }
    }

    // Bits that match no entry of kFontStyles are not written.
    void fontStyle(std::string_view entry, std::uint8_t bits, std::string_view prefix) {
        name(prefix, entry);
        byte(vaSet);
        for (const StyleMember& m : kFontStyles) {
            if (bits & m.bit) {
                shortName(m.name);
            }
        }
        // An empty name closes the set; with no style bits set, this byte is the whole payload.
        byte(0);
    }

    // An empty string is left out. ASCII goes as 8-bit text; anything else
    // as UTF-8 when that is shorter than UTF-16, else as UTF-16.
    void string(std::string_view entry, const QString& v, std::string_view prefix = {}) {
        if (v.isEmpty()) {
            return;
        }
        // Half the 32-bit range, because the UTF-8 form is used only when it is shorter than two
        // bytes per unit. Below this limit, that byte count still fits the signed 4-byte length.
        if (v.size() > std::numeric_limits<std::int32_t>::max() / 2) {
            throw GrafeltoError(
                QStringLiteral("A text of %1 characters is too long to be saved.").arg(v.size()));
        }
        name(prefix, entry);
        const bool ascii =
            std::all_of(v.begin(), v.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            // Both 8-bit types carry the same bytes and differ only in the length field. A text of
            // 300 characters starts 0C 2C 01 00 00.
            if (v.size() <= 255) {
                byte(vaString);
                byte(std::uint8_t(v.size()));
            } else {
                byte(vaLString);
                int32(std::int32_t(v.size()));
            }
            for (QChar c : v) {
                byte(std::uint8_t(c.unicode()));
            }
            return;
        }
        // A lone surrogate has no UTF-8 form: such text keeps its UTF-16.
        const QByteArray utf8 = v.isValidUtf16() ? v.toUtf8() : QByteArray();
        // "é" alone takes 2 bytes either way and goes as UTF-16, while "aé" takes 3 bytes against
        // 4 and goes as UTF-8. An empty utf8 here means the text had no valid UTF-8 form.
        if (!utf8.isEmpty() && utf8.size() < 2 * v.size()) {
            byte(vaUtf8String);
            int32(std::int32_t(utf8.size()));
            raw(utf8);
            return;
        }
        byte(vaWString);
        int32(std::int32_t(v.size()));
        if (!v.isEmpty()) {
            const std::size_t at = out.size();
            // Grows the buffer once and converts straight into it, two bytes per unit, so no
            // temporary copy is needed.
            out.resize(at + 2 * std::size_t(v.size()));
            qToLittleEndian<quint16>(v.utf16(), v.size(), out.data() + at);
        }
    }
};

// A value outside the list, including a negative one that became huge as size_t, is written as the
// first name, so the file only ever holds names asEnum knows.
template <std::size_t N>
std::string_view enumName(const std::string_view (&names)[N], std::size_t value) {
    return value < N ? names[value] : names[0];
}

// Joins the sizes with commas, such as "64,64,24", the form sizeList takes apart. The member
// pointer lets one function serve both ColWidths and RowHeights.
QString joinSizes(int count, int (StringGrid::*size)(int) const, const StringGrid& grid) {
    QString s;
    s.reserve(count * 4);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            s += u',';
        }
        s += QString::number((grid.*size)(i));
    }
    return s;
}

// Every entry is written whether or not it has its default value, except an empty FontName, which
// string leaves out. An entry added here needs a branch in readProps too, or files written by this
// code would be refused on reading as having an unknown entry.
void writeProps(Writer& w, const CellProperties& p) {
    const std::string_view pre = kPropPrefix;
    w.beginRecord(kPropClass);
    w.boolean("IsBaseCell", p.IsBaseCell, pre);
    w.integer("CellSpanX", p.CellSpanX, pre);
    w.integer("CellSpanY", p.CellSpanY, pre);
    w.integer("OwnerCol", p.OwnerCol, pre);
    w.integer("OwnerRow", p.OwnerRow, pre);
    w.ident("Alignment", enumName(kAlignmentNames, std::size_t(p.Alignment)), pre);
    w.color("BorderColor", p.BorderColor, pre);
    w.integer("BorderWidth", p.BorderWidth, pre);
    w.color("BrushColor", p.BrushColor, pre);
    w.ident("BrushStyle", enumName(kBrushStyleNames, std::size_t(p.BrushStyle)), pre);
    w.color("FontColor", p.FontColor, pre);
    w.string("FontName", p.FontName, pre);
    w.integer("FontSize", p.FontSize, pre);
    w.fontStyle("FontStyle", p.FontStyle, pre);
    w.ident("Editor", enumName(kEditorNames, std::size_t(p.Editor)), pre);
    w.boolean("ReadOnly", p.ReadOnly, pre);
    w.ident("VAlignment", enumName(kVAlignmentNames, std::size_t(p.VAlignment)), pre);
    w.boolean("WordWrap", p.WordWrap, pre);
    w.integer("NodeLevel", p.NodeLevel, pre);
    // Cell graphics are not kept by this program's grids.
    w.boolean("HasGraphic", false);
    w.endRecord();
}

// ---------------------------------------------------------------------------
// Reading

// One value as stored, before it is matched with what its entry needs.
struct Value {
    // Tells which of the fields below is filled; for booleans it is also the value itself.
    std::uint8_t type = 0;
    std::int64_t integer = 0;
    QString text;
    // An identifier's bytes, copied out of the file so they can be compared with the name tables
    // later.
    QByteArray ident;
    std::vector<QByteArray> members;  // of a set
};

// A cursor over the file's bytes that only moves forward. Every read goes through need, so a
// truncated file ends in an error naming the file instead of a read past the end. It knows the
// syntax of records and values; the read functions below decide which entries belong where.
class Reader {
public:
    Reader(const QByteArray& bytes, const QString& fileName) : data_(bytes), fileName_(fileName) {}

    qint64 remaining() const { return qint64(data_.size()) - pos_; }

    [[noreturn]] void fail(const QString& detail) const {
        throw GrafeltoError(
            QStringLiteral("The file \"%1\" is not a valid grid file: %2.").arg(fileName_, detail));
    }

    // Compares with the bytes left rather than adding n to the position, so a very large n cannot
    // overflow the test.
    void need(qint64 n) const {
        if (n < 0 || n > remaining()) {
            fail(QStringLiteral("it ends inside a record"));
        }
    }

    std::uint8_t byte() {
        need(1);
        return std::uint8_t(data_[qsizetype(pos_++)]);
    }

    // The view points into the caller's data and is not a copy, so it is valid only as long as
    // those bytes are.
    QByteArrayView bytes(qint64 n) {
        need(n);
        QByteArrayView v(data_.constData() + pos_, qsizetype(n));
        pos_ += n;
        return v;
    }

    std::int32_t int32() { return qFromLittleEndian<qint32>(bytes(4).data()); }

    // A length byte and that many bytes.
    QByteArrayView shortString() { return bytes(byte()); }

    // A 4-byte length, never negative.
    qint64 longLength() {
        // The sign is checked on the 32-bit value. Returning 64 bits lets the UTF-16 case double
        // the length without overflow.
        const std::int32_t n = int32();
        if (n < 0) {
            fail(QStringLiteral("a text has a negative length"));
        }
        return n;
    }

    void beginRecord() {
        // Remembered before anything is read, so the message names where the record starts rather
        // than where reading stopped.
        const qint64 at = pos_;
        need(4);
        if (bytes(4) != QByteArrayView(kSignature.data(), qsizetype(kSignature.size()))) {
            fail(QStringLiteral("the record at byte %1 does not begin with \"TPF0\"").arg(at));
        }
        shortString();  // class name: the position in the file says what follows
        shortString();  // object name
    }

    // The next entry's name, or false at the end of the record's entries
    // (which also reads the empty list of children).
    bool nextEntry(QByteArrayView& name) {
        // A length of 0 cannot be a real name, which is why it can mark the end of the entries.
        const std::uint8_t n = byte();
        if (n == 0) {
            if (byte() != 0) {
                fail(QStringLiteral("a record holds nested objects"));
            }
            return false;
        }
        name = bytes(n);
        return true;
    }

    // Reads the type byte and the payload it calls for, without knowing which entry it belongs to.
    // The as... functions then check that the type suits the entry. An unknown type has to be an
    // error, since its length is unknown and the next entry could not be found.
    Value value() {
        Value v;
        v.type = byte();
        switch (v.type) {
        case vaInt8:
            // Sign extension by hand: byte 0xFE is 254 and becomes -2.
            v.integer = [](int b) { return b < 128 ? b : b - 256; }(byte());
            break;
        case vaInt16: {
            v.integer = qFromLittleEndian<qint16>(bytes(2).data());
            break;
        }
        case vaInt32:
            v.integer = int32();
            break;
        case vaString:
            // The writer puts only ASCII in the 8-bit types, where Windows-1252 and ASCII agree,
            // so its own texts read back unchanged.
            v.text = decodeWindows1252(shortString());
            break;
        case vaLString:
            v.text = decodeWindows1252(bytes(longLength()));
            break;
        case vaUtf8String:
            v.text = QString::fromUtf8(bytes(longLength()));
            break;
        case vaWString: {
            // Counted in UTF-16 units: the byte count is twice that, which
            // is why it is computed in 64 bits.
            const qint64 units = longLength();
            // Reading the bytes comes before the resize, so a length larger than the file fails
            // here and no memory is set aside for it.
            const QByteArrayView b = bytes(units * 2);
            v.text.resize(qsizetype(units));
            if (units > 0) {
                qFromLittleEndian<quint16>(b.data(), qsizetype(units), v.text.data());
            }
            break;
        }
        case vaIdent:
            v.ident = shortString().toByteArray();
            break;
        case vaFalse:
        case vaTrue:
            break;
        case vaSet:
            // Ends at the empty member. Each pass uses up at least one byte, so a set with no end
            // runs into the end of the data and fails there.
            for (;;) {
                const QByteArrayView member = shortString();
                if (member.isEmpty()) {
                    break;
                }
                v.members.push_back(member.toByteArray());
            }
            break;
        default:
            fail(QStringLiteral("it holds a value of the unknown type %1")
                     .arg(int(v.type), 2, 16, QLatin1Char('0')));
        }
        return v;
    }

    // Files from grids that held pictures, icons or check boxes in cells.
    [[noreturn]] void refuseGraphics() const {
        throw GrafeltoError(
            QStringLiteral("The file \"%1\" holds cell graphics (pictures, icons or "
                           "check boxes), which Grafelto cannot read.")
                .arg(fileName_));
    }

    [[noreturn]] void wrongType(QByteArrayView entry) const {
        fail(QStringLiteral("the entry \"%1\" holds a value of the wrong type")
                 .arg(QString::fromLatin1(entry)));
    }
    [[noreturn]] void unknownEntry(QByteArrayView entry) const {
        fail(QStringLiteral("the entry \"%1\" is not one this record has")
                 .arg(QString::fromLatin1(entry)));
    }
    [[noreturn]] void unknownValue(QByteArrayView entry, QByteArrayView value) const {
        fail(QStringLiteral("\"%1\" is not a value of the entry \"%2\"")
                 .arg(QString::fromLatin1(value), QString::fromLatin1(entry)));
    }

    // The stored types are at most 32 bits wide, so the narrowing back loses nothing.
    std::int32_t asInteger(QByteArrayView entry, const Value& v) const {
        if (v.type != vaInt8 && v.type != vaInt16 && v.type != vaInt32) {
            wrongType(entry);
        }
        return std::int32_t(v.integer);
    }
    bool asBoolean(QByteArrayView entry, const Value& v) const {
        if (v.type != vaFalse && v.type != vaTrue) {
            wrongType(entry);
        }
        return v.type == vaTrue;
    }
    // Accepts all four text types, since the writer chooses among them by content and not by
    // entry.
    QString asString(QByteArrayView entry, const Value& v) const {
        if (v.type != vaString && v.type != vaLString && v.type != vaWString &&
            v.type != vaUtf8String) {
            wrongType(entry);
        }
        return v.text;
    }
    // The match is exact, including case. The result is the name's index cast to E, which relies
    // on the list being in the order of the enum's values from 0 up.
    template <typename E, std::size_t N>
    E asEnum(QByteArrayView entry, const Value& v, const std::string_view (&names)[N]) const {
        if (v.type != vaIdent) {
            wrongType(entry);
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (QByteArrayView(names[i].data(), qsizetype(names[i].size())) == v.ident) {
                return E(i);
            }
        }
        unknownValue(entry, v.ident);
    }
    // Takes either form the writer uses, a name or a number. Going through uint32 turns a negative
    // number back into a colour with its top bit set.
    TColor asColor(QByteArrayView entry, const Value& v) const {
        if (v.type == vaIdent) {
            for (const NamedColor& c : kNamedColors) {
                if (QByteArrayView(c.name.data(), qsizetype(c.name.size())) == v.ident) {
                    return c.value;
                }
            }
            unknownValue(entry, v.ident);
        }
        return TColor(std::uint32_t(asInteger(entry, v)));
    }
    // The bits are combined with OR, so the members may come in any order and a repeated one
    // changes nothing.
    std::uint8_t asFontStyle(QByteArrayView entry, const Value& v) const {
        if (v.type != vaSet) {
            wrongType(entry);
        }
        std::uint8_t bits = 0;
        for (const QByteArray& member : v.members) {
            const auto m = std::find_if(
                std::begin(kFontStyles), std::end(kFontStyles), [&](const StyleMember& s) {
                    return QByteArrayView(s.name.data(), qsizetype(s.name.size())) == member;
                });
            if (m == std::end(kFontStyles)) {
                unknownValue(entry, member);
            }
            bits |= m->bit;
        }
        return bits;
    }

    // The first `count` sizes of a comma-separated list. Column k takes the
    // k-th value, so values past the count belong to no column and are left
    // unread.
    std::vector<int> sizeList(const QString& text, std::int32_t count, const QString& what) const {
        std::vector<int> sizes;
        // The count must already be checked: readHeader calls this only after its range test,
        // which keeps it positive and this reservation bounded.
        sizes.reserve(std::size_t(count));
        std::int64_t total = 0;
        qsizetype start = 0;
        // With "64,64,24", a count of 2 gives 64 and 64 and leaves 24 unread, while a count of 4
        // runs out after three and fails below.
        while (qint64(sizes.size()) < count) {
            qsizetype end = text.indexOf(u',', start);
            if (end < 0) {
                end = text.size();
            }
            bool ok = false;
            const int size = QStringView(text).mid(start, end - start).toInt(&ok);
            // An empty piece fails here as well, such as the one after the comma in "64," with a
            // count of 2, or an entirely missing list.
            if (!ok) {
                fail(QStringLiteral("its %1 list holds something that is not a number").arg(what));
            }
            if (size < 0 || size > StringGrid::kMaxSectionSize) {
                fail(QStringLiteral("its %1 list holds the size %2, outside 0 to %3")
                         .arg(what)
                         .arg(size)
                         .arg(StringGrid::kMaxSectionSize));
            }
            total += size;
            // Checked as the sum grows, because sizes that are each allowed can still add up to
            // more than a grid may measure.
            if (total > StringGrid::kMaxGridLength) {
                fail(QStringLiteral("its %1 add up to more than %2 pixels")
                         .arg(what)
                         .arg(StringGrid::kMaxGridLength));
            }
            sizes.push_back(size);
            if (end == text.size()) {
                break;
            }
            start = end + 1;
        }
        if (qint64(sizes.size()) != count) {
            fail(QStringLiteral("its %1 list has fewer entries than its count of %2")
                     .arg(what)
                     .arg(count));
        }
        return sizes;
    }

private:
    // A reference, so the byte array given to the constructor has to outlive the Reader.
    const QByteArray& data_;
    // Offset of the next unread byte, never beyond the end because need runs before each advance.
    qint64 pos_ = 0;
    QString fileName_;
};

bool is(QByteArrayView name, std::string_view expected) {
    return name == QByteArrayView(expected.data(), qsizetype(expected.size()));
}

// Entries may come in any order. The size lists are therefore kept as text until the record ends,
// since they can only be split once both counts are known.
void readHeader(Reader& in, Contents& c) {
    in.beginRecord();
    QString colWidths;
    QString rowHeights;
    QByteArrayView name;
    while (in.nextEntry(name)) {
        const Value v = in.value();
        if (is(name, "ColCount")) {
            c.colCount = in.asInteger(name, v);
        } else if (is(name, "RowCount")) {
            c.rowCount = in.asInteger(name, v);
        } else if (is(name, "ColWidths")) {
            colWidths = in.asString(name, v);
        } else if (is(name, "RowHeights")) {
            rowHeights = in.asString(name, v);
        } else if (is(name, "FullGrid")) {
            c.fullGrid = in.asBoolean(name, v);
        } else if (is(name, "ID")) {
            in.asInteger(name, v);  // the writer's window handle, of no use here
        } else {
            in.unknownEntry(name);
        }
    }
    // Without a full grid the counts and sizes are not checked or used: the cells are later placed
    // relative to the first one in whatever grid apply is given.
    if (!c.fullGrid) {
        return;
    }
    // The product is formed in 64 bits so that it cannot wrap. These limits also bound the memory
    // sizeList and CellIndex set aside from numbers in the file.
    if (c.colCount < 1 || c.rowCount < 1 || c.colCount > StringGrid::kMaxColCount ||
        c.rowCount > StringGrid::kMaxRowCount ||
        std::int64_t(c.colCount) * c.rowCount > StringGrid::kMaxCellCount) {
        in.fail(QStringLiteral("a grid of %1 columns and %2 rows is not possible")
                    .arg(c.colCount)
                    .arg(c.rowCount));
    }
    c.colWidths = in.sizeList(colWidths, c.colCount, QStringLiteral("column widths"));
    c.rowHeights = in.sizeList(rowHeights, c.rowCount, QStringLiteral("row heights"));
}

// Fills p entry by entry; an entry the record lacks leaves its field as it was, and of a repeated
// entry the last one counts.
void readProps(Reader& in, CellProperties& p) {
    in.beginRecord();
    QByteArrayView name;
    while (in.nextEntry(name)) {
        const Value v = in.value();
        // Tested before the prefix check because this entry carries no prefix. False is what
        // writeProps always stores; true would mean graphics data that this reader does not
        // handle.
        if (is(name, "HasGraphic")) {
            if (in.asBoolean(name, v)) {
                in.refuseGraphics();
            }
            continue;
        }
        if (!name.startsWith(QByteArrayView(kPropPrefix.data(), qsizetype(kPropPrefix.size())))) {
            in.unknownEntry(name);
        }
        // The bare key is used only for matching; errors are given the full name as it stands in
        // the file.
        const QByteArrayView key = name.sliced(qsizetype(kPropPrefix.size()));
        if (is(key, "IsBaseCell")) {
            p.IsBaseCell = in.asBoolean(name, v);
        } else if (is(key, "CellSpanX")) {
            p.CellSpanX = in.asInteger(name, v);
        } else if (is(key, "CellSpanY")) {
            p.CellSpanY = in.asInteger(name, v);
        } else if (is(key, "OwnerCol")) {
            p.OwnerCol = in.asInteger(name, v);
        } else if (is(key, "OwnerRow")) {
            p.OwnerRow = in.asInteger(name, v);
        } else if (is(key, "Alignment")) {
            p.Alignment = in.asEnum<TAlignment>(name, v, kAlignmentNames);
        } else if (is(key, "BorderColor")) {
            p.BorderColor = in.asColor(name, v);
        } else if (is(key, "BorderWidth")) {
            p.BorderWidth = in.asInteger(name, v);
        } else if (is(key, "BrushColor")) {
            p.BrushColor = in.asColor(name, v);
        } else if (is(key, "BrushStyle")) {
            p.BrushStyle = in.asEnum<TBrushStyle>(name, v, kBrushStyleNames);
        } else if (is(key, "FontColor")) {
            p.FontColor = in.asColor(name, v);
        } else if (is(key, "FontName")) {
            p.FontName = in.asString(name, v);
        } else if (is(key, "FontSize")) {
            p.FontSize = in.asInteger(name, v);
        } else if (is(key, "FontStyle")) {
            p.FontStyle = in.asFontStyle(name, v);
        } else if (is(key, "Editor")) {
            p.Editor = in.asEnum<TEditorType>(name, v, kEditorNames);
        } else if (is(key, "ReadOnly")) {
            p.ReadOnly = in.asBoolean(name, v);
        } else if (is(key, "VAlignment")) {
            p.VAlignment = in.asEnum<TVAlignment>(name, v, kVAlignmentNames);
        } else if (is(key, "WordWrap")) {
            p.WordWrap = in.asBoolean(name, v);
        } else if (is(key, "NodeLevel")) {
            p.NodeLevel = in.asInteger(name, v);
        } else {
            in.unknownEntry(name);
        }
    }
}

// Where each cell read so far is in Contents::cells: one slot per cell of a
// full grid, whose size is bounded, or a table for cells placed relative to
// the first.
class CellIndex {
public:
    // The entry of (col, row), or nullptr the first time the cell appears.
    StoredCell* find(Contents& c, const StoredCell& cell) {
        // The first call for a position also records where the new cell will go, namely at the
        // current end of c.cells. A caller that gets nullptr must therefore append the cell before
        // calling again. A returned pointer holds only until c.cells next grows.
        if (c.fullGrid) {
            if (slots_.empty()) {
                slots_.assign(std::size_t(c.colCount) * std::size_t(c.rowCount), 0);
            }
            // Slots run column by column: with 3 rows, cell (2, 1) is slot 2 * 3 + 1 = 7. The
            // index is in range because readCell has already refused cells outside a full grid.
            std::uint32_t& slot =
                slots_[std::size_t(cell.col) * std::size_t(c.rowCount) + std::size_t(cell.row)];
            if (slot != 0) {
                return &c.cells[slot - 1];
            }
            // Stores the index plus one, so that 0 can mean that the cell has not appeared yet.
            slot = std::uint32_t(c.cells.size() + 1);
            return nullptr;
        }
        // Column in the upper half, row in the lower. Each goes through uint32 first, since a
        // negative row would otherwise spread its sign bits over the column: (-1, 5) becomes
        // 0xFFFFFFFF00000005.
        const std::uint64_t key =
            (std::uint64_t(std::uint32_t(cell.col)) << 32) | std::uint32_t(cell.row);
        // One lookup both finds an existing entry and adds a missing one.
        const auto [at, added] = relative_.try_emplace(key, c.cells.size());
        return added ? nullptr : &c.cells[at->second];
    }

private:
    std::vector<std::uint32_t> slots_;
    std::unordered_map<std::uint64_t, std::size_t> relative_;
};

// Reads one cell record and, if announced, the properties record behind it, then merges the result
// into c.cells so that each position appears there once.
void readCell(Reader& in, Contents& c, CellIndex& index) {
    in.beginRecord();
    StoredCell cell;
    bool hasProp = false;
    QByteArrayView name;
    while (in.nextEntry(name)) {
        const Value v = in.value();
        if (is(name, "Col")) {
            cell.col = in.asInteger(name, v);
        } else if (is(name, "Row")) {
            cell.row = in.asInteger(name, v);
        } else if (is(name, "Cell")) {
            cell.text = in.asString(name, v);
        } else if (is(name, "HasProp")) {
            hasProp = in.asBoolean(name, v);
        } else {
            in.unknownEntry(name);
        }
    }
    // Only a full grid has known bounds at this point. Relative cells are checked by checkFits,
    // once the size of the target grid is known.
    if (c.fullGrid &&
        (cell.col < 0 || cell.row < 0 || cell.col >= c.colCount || cell.row >= c.rowCount)) {
        in.fail(
            QStringLiteral("the cell (%1, %2) lies outside the grid").arg(cell.col).arg(cell.row));
    }
    // The properties record lies directly behind the cell's, so it has to be read now or the next
    // readCell would take it for a cell.
    if (hasProp) {
        readProps(in, cell.props.emplace());
    }
    // A repeated cell keeps its first place in the list. The later text always replaces the
    // earlier one, even when empty, but earlier properties stay unless the later record brings its
    // own.
    if (StoredCell* earlier = index.find(c, cell)) {
        earlier->text = std::move(cell.text);
        if (cell.props) {
            earlier->props = std::move(cell.props);
        }
        return;
    }
    c.cells.push_back(std::move(cell));
}

}  // namespace

// Produces a full grid: counts and sizes first, then the cells that hold something. Nothing is
// written to disk here, so a text too long to save throws before a file is involved.
QByteArray encode(const StringGrid& grid) {
    Writer w;
    const int cols = grid.ColCount();
    const int rows = grid.RowCount();
    // Room for the whole file up front: a properties record takes about 560
    // bytes, a cell record about 40 plus its text.
    qsizetype expected = 256 + qsizetype(cols + rows) * 6;
    // Three bytes per UTF-16 unit is more than a text can take in any of the forms string writes.
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            expected += grid.Cells(c, r).size() * 3 + (grid.hasCellProperties(c, r) ? 640 : 0);
        }
    }
    // Only an estimate: if it falls short the string grows by itself, at the cost of a copy.
    w.out.reserve(std::size_t(expected + 64));
    w.beginRecord(kGridClass);
    w.integer("ColCount", cols);
    w.integer("RowCount", rows);
    w.string("ColWidths", joinSizes(cols, &StringGrid::ColWidths, grid));
    w.string("RowHeights", joinSizes(rows, &StringGrid::RowHeights, grid));
    w.boolean("FullGrid", true);
    w.integer("ID", grid.handleId());
    w.endRecord();
    // Column-major: every row of column 0 first, fixed cells included.
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            const QString text = grid.Cells(c, r);
            const CellProperties* props = grid.cellProperties(c, r);
            // A cell with neither text nor properties needs no record, since apply calls ClearAll
            // before it fills a full grid.
            if (text.isEmpty() && !props) {
                continue;
            }
            w.beginRecord(kCellClass);
            w.integer("Col", c);
            w.integer("Row", r);
            w.string("Cell", text);
            // This flag is what tells readCell to expect the properties record, so it must agree
            // with the writeProps call below.
            w.boolean("HasProp", props != nullptr);
            w.endRecord();
            if (props) {
                writeProps(w, *props);
            }
        }
    }
    return QByteArray(w.out.data(), qsizetype(w.out.size()));
}

// An empty file fails in readHeader with the message that it ends inside a record; a header with
// no cells behind it is accepted.
Contents decode(const QByteArray& bytes, const QString& fileName) {
    Reader in(bytes, fileName);
    Contents c;
    readHeader(in, c);
    // A single byte left over after the last record is not a record.
    CellIndex index;
    while (in.remaining() >= 2) {
        readCell(in, c, index);
    }
    return c;
}

// Checks cells placed relative to the first one against the grid they are meant for. A full grid
// needs no check, because readCell tested its cells and apply resizes the target to match.
void checkFits(const Contents& contents, int colCount, int rowCount, const QString& fileName) {
    if (contents.fullGrid || contents.cells.empty()) {
        return;
    }
    const StoredCell& origin = contents.cells.front();
    for (const StoredCell& cell : contents.cells) {
        // With the first cell at (3, 5), a cell at (4, 7) lands at (1, 2), and one at (2, 5) would
        // land at column -1 and is refused. The subtraction is done in 64 bits because stored
        // positions may lie anywhere in the 32-bit range.
        const std::int64_t c = std::int64_t(cell.col) - origin.col;
        const std::int64_t r = std::int64_t(cell.row) - origin.row;
        if (c < 0 || r < 0 || c >= colCount || r >= rowCount) {
            throw GrafeltoError(
                QStringLiteral("The file \"%1\" is not a valid grid file: the cell (%2, %3) "
                               "lies outside the grid.")
                    .arg(fileName)
                    .arg(cell.col)
                    .arg(cell.row));
        }
    }
}

// A full grid replaces size, layout and cells. Otherwise the grid keeps its size, and cells the
// contents do not mention stay as they are.
void apply(const Contents& contents, StringGrid& grid, const QString& fileName) {
    // Must come before any change, so that contents that do not fit throw while the grid is still
    // untouched.
    checkFits(contents, grid.ColCount(), grid.RowCount(), fileName);
    std::int32_t originCol = 0;
    std::int32_t originRow = 0;
    // For a full grid the origin stays (0, 0), so its positions are used as stored.
    if (!contents.fullGrid && !contents.cells.empty()) {
        originCol = contents.cells.front().col;
        originRow = contents.cells.front().row;
    }

    // One layout change at the end instead of one per cell and size.
    {
        // Blocks every signal of the grid, not just the layout one, until the scope ends,
        // including when something inside throws.
        const QSignalBlocker blocker(&grid);
        if (contents.fullGrid) {
            grid.ClearAll();
            // Resize in the order that never passes through a grid larger
            // than both the old and the new one.
            if (std::int64_t(contents.colCount) * grid.RowCount() <= StringGrid::kMaxCellCount) {
                // Going from 10 columns by 1000 rows to 1000 by 10, columns first would pass
                // through 1000 by 1000 cells. The test above looks at exactly that in-between
                // size.
                grid.SetColCount(contents.colCount);
                grid.SetRowCount(contents.rowCount);
            } else {
                // Reached only when the new column count times the old row count is over the
                // limit. As the old grid was within it, there are more new columns than old, so
                // the old column count with the new row count stays below the size of the new
                // grid.
                grid.SetRowCount(contents.rowCount);
                grid.SetColCount(contents.colCount);
            }
            // The sizes can only be set once the counts are in place. Each list holds exactly one
            // value per column or row, which sizeList has made sure of.
            for (int k = 0; k < contents.colCount; ++k) {
                grid.SetColWidths(k, contents.colWidths[std::size_t(k)]);
            }
            for (int k = 0; k < contents.rowCount; ++k) {
                grid.SetRowHeights(k, contents.rowHeights[std::size_t(k)]);
            }
        }
        for (const StoredCell& cell : contents.cells) {
            // Cannot overflow or leave the grid: checkFits has tested the same differences for
            // relative cells, and for a full grid nothing is subtracted.
            const int c = cell.col - originCol;
            const int r = cell.row - originRow;
            grid.SetCells(c, r, cell.text);
            // A cell without properties gets only its text; in a grid that was not cleared,
            // properties already set there are left alone.
            if (cell.props) {
                grid.setCellProperties(c, r, *cell.props);
            }
        }
    }
    // Has to stand after the blocker's scope, or this signal would be blocked along with the
    // others.
    emit grid.layoutChanged();
}

// The inner decode finishes before apply begins, so a file that breaks off halfway changes nothing
// in the grid.
void decodeInto(StringGrid& grid, const QByteArray& bytes, const QString& fileName) {
    apply(decode(bytes, fileName), grid, fileName);
}

}  // namespace GridCellFile

// The whole file is built in memory before writeWholeFile is called, so an error while encoding
// comes before any writing.
void SaveToBinFile(const StringGrid& grid, const QString& path) {
    writeWholeFile(path, GridCellFile::encode(grid));
}

// The size limit is handed to the file read itself, ahead of any decoding; the path also serves as
// the name shown in error messages.
void LoadFromBinFile(StringGrid& grid, const QString& path) {
    GridCellFile::decodeInto(grid, readWholeFile(path, GridCellFile::kMaxFileSize), path);
}
