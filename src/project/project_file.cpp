/*
 * Turns the text of a project file into a checked ProjectFile and back, and derives the companion
 * names from a project path. On reading, parseProjectFile cuts the bytes into lines and fields,
 * decodes names and numbers from them, and lets ProjectFile::problem have the last word on whether
 * the numbers agree. The lines and fields are views into the caller's bytes, which must outlive
 * the parse. On saving, the caller fills a ProjectFile and asks problem() before text(), because
 * text() reports no inconsistency itself.
 */
#include "project/project_file.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

#include "project/windows1252.h"

// SaveJournal accepts only these names and the project file's own as targets, so a changed suffix
// makes a journal left under the old one be set aside. The project file has no field for the
// curves name, so openProjectSet derives it here again.
CompanionNames CompanionNames::forBase(const QString& base) {
    return CompanionNames{base + QStringLiteral("_image.bmp"), base + QStringLiteral("_data.dat"),
                          base + QStringLiteral("_cal.dat"),   base + QStringLiteral("_copy.bmp"),
                          base + QStringLiteral("_cal.bmp"),   base + QStringLiteral("_curves.txt")};
}

QString projectBaseName(const QString& projectPath) {
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    QString name = projectPath.mid(projectPath.lastIndexOf(u'/') + 1);
    const qsizetype at = name.indexOf(QStringLiteral(".ppr"), 0, Qt::CaseSensitive);
    if (at >= 0) {
        // The match need not be at the end: "a.ppr.bak" gives "a.bak".
        name.remove(at, 4);
    }
    return name;
}

QByteArray ProjectFile::text() const {
    // Bounded by both the count and the list, so a negative or too large pointCount never indexes
    // past the points.
    const auto count = std::min<std::size_t>(std::size_t(std::max(pointCount, 0)), points.size());
    QByteArray out;
    // An extended set writes the mark in place of its count. saveProjectSet has already emptied
    // its points, so both coordinate loops write nothing.
    out += names.image.toUtf8() + '\t' + names.data.toUtf8() + '\t' + names.calibration.toUtf8() +
           '\t' + QByteArray::number(extended ? kExtendedMark : pointCount) + "\r\n";
    out += names.pointStrip.toUtf8() + '\t' + QByteArray::number(markerStripOffset) + "\r\n";
    out += names.calibrationStrip.toUtf8() + '\t' + QByteArray::number(calclickNo) + "\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        out += QByteArray::number(points[i].X) + ' ';
    }
    out += "\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        out += QByteArray::number(points[i].Y) + ' ';
    }
    return out;
}

std::optional<QString> ProjectFile::problem() const {
    // This range check comes first because the later ones rely on it: a negative count cast to
    // std::size_t below would become a huge number.
    if (pointCount < 0 || pointCount > kMaxPoints) {
        return QStringLiteral("The project file gives %1 points; a project holds 0 to %2.")
            .arg(pointCount)
            .arg(kMaxPoints);
    }
    if (calclickNo < 0 || calclickNo > kMaxCalibrationPoints) {
        return QStringLiteral(
                   "The project file gives %1 calibration points; a project holds 0 to %2.")
            .arg(calclickNo)
            .arg(kMaxCalibrationPoints);
    }
    // Compared in 64 bits so that the product cannot overflow. With 25 pixels a slot, 4 points
    // need an offset of exactly 100, and no points need 0.
    if (std::int64_t(markerStripOffset) != std::int64_t(kSlotWidth) * pointCount) {
        return QStringLiteral("The project file gives the marker strip offset %1, which does not "
                              "match its %2 points.")
            .arg(markerStripOffset)
            .arg(pointCount);
    }
    if (points.size() != std::size_t(pointCount)) {
        return QStringLiteral("The project file lists %1 point pixels for its %2 points.")
            .arg(points.size())
            .arg(pointCount);
    }
    return std::nullopt;
}

std::optional<std::int32_t> readProjectNumber(QByteArrayView field) {
    const qsizetype n = field.size();
    qsizetype pos = 0;
    auto isDigit = [&](qsizetype i) { return i < n && field[i] >= '0' && field[i] <= '9'; };
    while (pos < n && field[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < n && (field[pos] == '+' || field[pos] == '-')) {
        negative = field[pos] == '-';
        ++pos;
    }
    const qsizetype intStart = pos;
    while (isDigit(pos)) {
        ++pos;
    }
    const QByteArrayView intDigits = field.sliced(intStart, pos - intStart);
    QByteArrayView fracDigits;
    if (pos < n && field[pos] == '.') {
        const qsizetype fracStart = pos + 1;
        qsizetype end = fracStart;
        while (isDigit(end)) {
            ++end;
        }
        fracDigits = field.sliced(fracStart, end - fracStart);
        // A point with digits on either side is passed over, so an exponent after it still counts:
        // "5.e2" reads 500. A lone "." leaves both parts empty and reads 0 below.
        if (!intDigits.isEmpty() || !fracDigits.isEmpty()) {
            pos = end;
        }
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty()) {
        return 0;  // not a number
    }
    // An exponent counts only when digits follow the "e" and its sign.
    std::int64_t exponent = 0;
    if (pos < n && (field[pos] == 'e' || field[pos] == 'E')) {
        qsizetype e = pos + 1;
        bool negativeExponent = false;
        if (e < n && (field[e] == '+' || field[e] == '-')) {
            negativeExponent = field[e] == '-';
            ++e;
        }
        // Without a digit here the exponent stays 0, so "12e" and "12e+" both read 12.
        if (isDigit(e)) {
            // Beyond a million the value is either far too large or zero.
            constexpr std::int64_t kExponentCap = 1'000'000;
            while (isDigit(e)) {
                // Capped after every digit, so a long run of digits cannot overflow the sum.
                exponent = std::min(exponent * 10 + (field[e] - '0'), kExponentCap);
                ++e;
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
        }
    }

    // value = 0.d1d2d3... x 10^point, with the digits of both parts in a row.
    // Truncating keeps the first `point` digits: done on the decimal digits
    // themselves, so no floating-point value is ever cast.
    auto digit = [&](std::int64_t i) -> int {
        return i < intDigits.size() ? intDigits[qsizetype(i)] - '0'
                                    : fracDigits[qsizetype(i - intDigits.size())] - '0';
    };
    const std::int64_t digitCount = intDigits.size() + fracDigits.size();
    std::int64_t first = 0;
    // Leading zeros are skipped so that they do not count towards the ten digit limit below. A
    // number of zeros alone is 0 whatever its exponent.
    while (first < digitCount && digit(first) == 0) {
        ++first;
    }
    if (first == digitCount) {
        return 0;
    }
    // The count of digits before the decimal point once the exponent has moved it. "0.0125e3" has
    // the digits 00125, so first is 2 and point is 1 + 3 - 2 = 2: the digits 1 and 2 are kept and
    // the result is 12.
    const std::int64_t point = std::int64_t(intDigits.size()) + exponent - first;
    if (point <= 0) {
        return 0;  // |value| < 1
    }
    // The first digit is not zero, so eleven digits or more are beyond 32 bits. Ten at most also
    // keep the sum below well inside 64 bits.
    if (point > 10) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (std::int64_t i = 0; i < point; ++i) {
        const std::int64_t k = first + i;
        // Places past the last written digit are zeros: "12e3" has point 5 and gives 12000.
        magnitude = magnitude * 10 + (k < digitCount ? digit(k) : 0);
    }
    // The sign goes on before the range check, as the negative range reaches one further:
    // -2147483648 is read, 2147483648 is refused.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return std::int32_t(value);
}

namespace {

QString decodeName(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError means something only
    // after this line. Stateless makes a sequence cut short at the end of the name an error too.
    QString name = utf8(bytes);
    if (utf8.hasError()) {
        // Older sets wrote names in the 8-bit character set of their system.
        return decodeWindows1252(bytes);
    }
    return name;
}

// The lines of the text, each without its LF and the CR before it.
std::vector<QByteArrayView> splitLines(QByteArrayView text) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended) {
            end = text.size();
        }
        QByteArrayView line = text.sliced(start, end - start);
        // A last line with no LF keeps its CR.
        if (ended && line.endsWith('\r')) {
            line.chop(1);
        }
        lines.push_back(line);
        // With no LF left this lies past the end and stops the loop. A text that ends in LF gives
        // no extra empty line.
        start = end + 1;
    }
    return lines;
}

// Lines 1 to 3: `nameCount` TAB-separated names, then the rest of the line
// as the number field. nullopt when a field is missing.
struct TabFields {
    std::vector<QByteArrayView> names;
    QByteArrayView rest;
};
std::optional<TabFields> splitTabbed(QByteArrayView line, int nameCount) {
    TabFields fields;
    qsizetype pos = 0;
    auto skipTabs = [&] {
        while (pos < line.size() && line[pos] == '\t') {
            ++pos;
        }
    };
    for (int i = 0; i < nameCount; ++i) {
        skipTabs();
        // A name is thus never empty, and a missing one shifts the later fields forward: "a", two
        // TABs, "c", TAB, "4" gives the names a, c and 4, and then fails for want of a number.
        if (pos == line.size()) {
            return std::nullopt;
        }
        const qsizetype start = pos;
        while (pos < line.size() && line[pos] != '\t') {
            ++pos;
        }
        fields.names.push_back(line.sliced(start, pos - start));
    }
    skipTabs();
    if (pos == line.size()) {
        return std::nullopt;
    }
    // May still hold TABs and more text; readProjectNumber stops at the first character that does
    // not fit.
    fields.rest = line.sliced(pos);
    return fields;
}

// Lines 4 and 5: the first `count` space-separated values.
std::vector<QByteArrayView> firstValues(QByteArrayView line, std::int32_t count) {
    std::vector<QByteArrayView> values;
    qsizetype pos = 0;
    while (std::int64_t(values.size()) < count) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos == line.size()) {
            // A short line gives fewer values than asked for, and the caller must compare the
            // sizes. The list grows with what the line holds, not with the count.
            break;
        }
        const qsizetype start = pos;
        while (pos < line.size() && line[pos] != ' ') {
            ++pos;
        }
        values.push_back(line.sliced(start, pos - start));
    }
    return values;
}

// An empty file is how openProjectSet recognises a refusal, so the problem text always travels
// without one.
ProjectFileParse refuse(const QString& problem) {
    return ProjectFileParse{std::nullopt, problem};
}

QString incomplete(int line) {
    return QStringLiteral("The project file is incomplete: line %1 lacks some of its fields.")
        .arg(line);
}

QString tooLarge(int line) {
    return QStringLiteral("The project file holds a number too large to be read on line %1.")
        .arg(line);
}

}  // namespace

ProjectFileParse parseProjectFile(QByteArrayView text) {
    const std::vector<QByteArrayView> lines = splitLines(text);
    // A line past the end reads as empty, so a file cut short is refused for missing fields or
    // coordinates rather than read out of bounds.
    auto line = [&](int number) {
        return std::size_t(number) <= lines.size() ? lines[std::size_t(number - 1)]
                                                   : QByteArrayView();
    };

    ProjectFile file;
    const auto line1 = splitTabbed(line(1), 3);
    const auto line2 = splitTabbed(line(2), 1);
    const auto line3 = splitTabbed(line(3), 1);
    if (!line1) {
        return refuse(incomplete(1));
    }
    if (!line2) {
        return refuse(incomplete(2));
    }
    if (!line3) {
        return refuse(incomplete(3));
    }
    file.names.image = decodeName(line1->names[0]);
    file.names.data = decodeName(line1->names[1]);
    file.names.calibration = decodeName(line1->names[2]);
    file.names.pointStrip = decodeName(line2->names[0]);
    file.names.calibrationStrip = decodeName(line3->names[0]);

    // Both arrays run in line order, since i + 1 is also the line number in the message.
    const TabFields* numbered[] = {&*line1, &*line2, &*line3};
    std::int32_t* targets[] = {&file.pointCount, &file.markerStripOffset, &file.calclickNo};
    for (int i = 0; i < 3; ++i) {
        const auto value = readProjectNumber(numbered[i]->rest);
        if (!value) {
            return refuse(tooLarge(i + 1));
        }
        *targets[i] = *value;
    }
    if (file.pointCount == ProjectFile::kExtendedMark) {
        // The points are in the curves companion.
        file.extended = true;
        // With the count at 0 no coordinates are read, and problem() then demands a marker strip
        // offset of 0 as well.
        file.pointCount = 0;
    }
    // Checked before the coordinates are read, so that an absurd count never
    // drives the reading.
    if (file.pointCount < 0 || file.pointCount > ProjectFile::kMaxPoints) {
        // Dereferenced unchecked: problem() must refuse at least every count that the condition
        // above does, so the two ranges have to change together.
        return refuse(*file.problem());
    }

    if (file.pointCount > 0) {
        const auto xs = firstValues(line(4), file.pointCount);
        const auto ys = firstValues(line(5), file.pointCount);
        if (std::int64_t(xs.size()) < file.pointCount) {
            return refuse(QStringLiteral("The project file lists fewer than %1 X coordinates on "
                                         "line 4.")
                              .arg(file.pointCount));
        }
        if (std::int64_t(ys.size()) < file.pointCount) {
            return refuse(QStringLiteral("The project file lists fewer than %1 Y coordinates on "
                                         "line 5.")
                              .arg(file.pointCount));
        }
        // Both lists hold exactly pointCount values here: firstValues stops at the count and
        // shorter lists were refused, so xs[i] and ys[i] belong to the same point.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const auto x = readProjectNumber(xs[i]);
            if (!x) {
                return refuse(tooLarge(4));
            }
            const auto y = readProjectNumber(ys[i]);
            if (!y) {
                return refuse(tooLarge(5));
            }
            file.points.push_back(TPoint{*x, *y});
        }
    }
    // Catches what has not been checked yet: the calibration count and the strip offset, such as 3
    // points with an offset other than 75.
    if (const auto problem = file.problem()) {
        return refuse(*problem);
    }
    return ProjectFileParse{std::move(file), QString()};
}
