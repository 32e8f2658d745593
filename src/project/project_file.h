#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/point_limits.h"
#include "platform/types.h"

// The project file: the small text file of a project set that names its five
// companion files and holds the point and calibration counts and the pixel of
// every point. Lines end in CR LF:
//
//   1  image name TAB data name TAB calibration name TAB pointCount
//   2  point strip name TAB markerStripOffset
//   3  calibration strip name TAB calclickNo
//   4  "X " for every point, then CR LF
//   5  "Y " for every point, with no line break after it (absent with no points)

// The companion file names of a base name.
struct CompanionNames {
    QString image;
    QString data;
    QString calibration;
    QString pointStrip;
    QString calibrationStrip;
    // The curves file of a set that holds more than the classic one curve
    // of up to 100 points (see ProjectFile::extended).
    QString curves;

    static CompanionNames forBase(const QString& base);
};

// The base of a chosen project path: its file name (after the last "/"; on
// this platform nothing else separates folders, so "scan 10:15.ppr" gives
// "scan 10:15"), with the first ".ppr" in it removed, searched
// case-sensitively from the left. "x.ppr.ppr" gives "x.ppr"; "RUN.PPR" and
// "notes.txt" stay as they are.
QString projectBaseName(const QString& projectPath);

struct ProjectFile {
    static constexpr int kMaxPoints = PointLimits::kStripSlots;
    static constexpr int kMaxCalibrationPoints = 3;
    static constexpr int kSlotWidth = PointLimits::kSlotWidth;

    CompanionNames names;
    std::int32_t pointCount = 0;
    std::int32_t markerStripOffset = 0;
    std::int32_t calclickNo = 0;
    // The pixel of points 1..pointCount, point 1 first.
    std::vector<TPoint> points;
    // A set with its curves and points in the curves companion: the point
    // count field reads -1 (which older builds refuse, so that none misreads
    // the set), no point is listed here, and the picture holds no markers.
    bool extended = false;
    static constexpr std::int32_t kExtendedMark = -1;

    // The file's bytes. Names are written as UTF-8, so pure ASCII names give
    // the same bytes as the 8-bit files of older sets.
    QByteArray text() const;

    // What is wrong with the numbers, or nullopt when a project can hold
    // them: a point count of 0 to 100, a calibration count of 0 to 3, a
    // strip offset of 25 per point and one pixel per point.
    std::optional<QString> problem() const;
};

// The outcome of reading a project file's text: the file, or the problem
// that keeps it from being a project (for the message the user sees).
struct ProjectFileParse {
    std::optional<ProjectFile> file;
    QString problem;
};

// Reads a project file's text. Each line ends at LF, a CR before the LF
// dropped, and is read whole whatever its length. Lines 1 to 3 split at TABs
// and lines 4 and 5 at spaces; runs of separators count as one, separators at
// the start are skipped, and on lines 1 to 3 the last field is the rest of
// the line. Names are UTF-8, or Windows-1252 where they are not valid UTF-8.
// Numbers follow readProjectNumber. Lines 4 and 5 are read only when there
// are points. A file with missing fields, a number too large for a 32-bit
// integer or numbers that problem() refuses gives a problem text.
ProjectFileParse parseProjectFile(QByteArrayView text);

// A number field: leading spaces, an optional sign, digits with an optional
// fraction and exponent, read up to the first character that does not fit
// and truncated toward zero. A field that does not begin with a number reads
// 0. nullopt when the truncated value does not fit a 32-bit integer.
std::optional<std::int32_t> readProjectNumber(QByteArrayView field);
