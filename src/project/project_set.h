#pragma once

#include <QByteArray>
#include <QString>

#include <future>
#include <optional>

#include "platform/bitmap.h"
#include "platform/point_limits.h"
#include "platform/user_dialogs.h"
#include "project/curve_file.h"
#include "project/grid_cell_file.h"
#include "project/project_file.h"

class StringGrid;
struct WorkingState;

// A project set: the project file and its five companions (the marked
// picture, the data table, the calibration table and the two marker strips),
// all in one folder.

// A message for the user that ends a save or an open, with its caption and
// icon: the caller shows it with an OK button.
struct ProjectMessage {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::Stop;

    friend bool operator==(const ProjectMessage&, const ProjectMessage&) = default;
};

namespace ProjectMessages {
inline const QString kNoImage = QStringLiteral("There is currently no image open.");
inline const QString kNotAProject = QStringLiteral("This file is not a project file.");
inline const QString kCannotOpen = QStringLiteral("Project file could not be opened.");
inline const QString kNoPointStrip =
    QStringLiteral("The 'copyImage' file could not be opened. Cannot load this project.");
inline const QString kNoCalibrationStrip =
    QStringLiteral("The 'calibrationImage' file could not be opened. Cannot load this project.");
inline const QString kNoData =
    QStringLiteral("The project's data file could not be opened. Cannot load this project.");
inline const QString kNoImageFile =
    QStringLiteral("The project's image file could not be opened. Cannot load this project.");
inline const QString kNoCurves =
    QStringLiteral("The project's curves file could not be opened. Cannot load this project.");
inline const QString kNoCalibration =
    QStringLiteral("The project's calibration file could not be opened. Cannot load this project.");
inline const QString kInvalidFileType = QStringLiteral("Invalid File Type");
inline const QString kSorry = QStringLiteral("Sorry");
inline const QString kError = QStringLiteral("Error");
}  // namespace ProjectMessages

// Sizes of the two marker strips, 25 pixels per slot.
constexpr int kPointStripWidth = PointLimits::kStripSlots * PointLimits::kSlotWidth;
constexpr int kCalibrationStripWidth = 3 * PointLimits::kSlotWidth;
constexpr int kStripHeight = PointLimits::kSlotWidth;

// Largest companion files read: a picture as large as a bitmap may be, a
// strip with room for any BMP layout, a project file far beyond any real one.
constexpr qint64 kMaxImageFileSize = Bitmap::kMaxPixels * 4 + (qint64(1) << 20);
constexpr qint64 kMaxStripFileSize = qint64(4) << 20;
constexpr qint64 kMaxProjectFileSize = qint64(16) << 20;
constexpr qint64 kMaxGridFileSize = GridCellFile::kMaxFileSize;

// What a save writes.
struct ProjectSnapshot {
    const Bitmap& picture;
    const Bitmap& pointStrip;        // nothing is written while it is empty
    const Bitmap& calibrationStrip;  // nothing is written while it is empty
    const StringGrid& dataGrid;
    const StringGrid& calibrationGrid;
    std::int32_t pointCount = 0;
    std::int32_t markerStripOffset = 0;
    std::int32_t calclickNo = 0;
    std::vector<TPoint> points;  // points 1..pointCount
    // The curves companion of an extended set (several curves, more than
    // 100 points), which may still be in the making on another thread
    // while the picture is written; none (not valid) for a classic set.
    // With it, `picture` is the picture's own pixels and the strips are not
    // written.
    std::shared_future<QByteArray> curves;
    // Parts of a classic set's picture with its markers drawn in, written in
    // place of the picture's own pixels there.
    std::span<const bmp::Overlay> marked = {};

    // The numbers of the main window's working state.
    static std::vector<TPoint> pointsOf(const WorkingState& state);
};

// Saves a set under `projectPath`, the companions beside it named from its
// base. Returns the message to show when there is nothing to save (no
// picture) or the name cannot make a set that opens again; nullopt once the
// set is saved.
//
// Never leaves a mixed set: every file is first written to a temporary name
// in the folder and put on the disk, then a journal is, and only then are the
// files moved into place. The next save or open of the project finishes or
// undoes a save that died part way, so that the set is always wholly the old
// one or wholly the new one, and removes whatever the save left. When a step
// fails, the earlier set of the same name is put back as it was, nothing else
// stays in the folder, and a GrafeltoError naming the file and the system's
// reason is thrown. Replaced files keep their modes.
// A leftover journal is acted on only when it describes this set alone (its
// targets are the set's own names, its temporaries and backups regular files
// holding what the save wrote); any other is renamed aside with the files it
// refers to, nothing else is touched, the save goes on, and `notice` (when
// given) receives a message that says so.
// State that a set could not hold (counts out of range, a strip missing for
// the points it should back) is refused with a GrafeltoError before anything
// is written.
std::optional<ProjectMessage> saveProjectSet(const QString& projectPath,
                                             const ProjectSnapshot& snapshot,
                                             std::optional<ProjectMessage>* notice = nullptr);

// The start of the names a save of `projectPath` gives its temporaries
// (PREFIX.N.new), backups (PREFIX.N.old) and journal (PREFIX.journal), all in
// the project's folder.
QString saveRecordPrefix(const QString& projectPath);

// A project read in full and checked, ready to be put into the windows.
struct OpenedProject {
    ProjectFile file;
    // Absent when the project does not need it (no points, no calibration
    // clicks): the window keeps the strip it has.
    std::optional<Bitmap> pointStrip;
    std::optional<Bitmap> calibrationStrip;
    GridCellFile::Contents dataGrid;
    Bitmap picture;
    GridCellFile::Contents calibrationGrid;
    // The curves of an extended set (ProjectFile::extended).
    std::optional<CurveFile> curves;

    // calclickNo and imageFileName (the image companion's name as
    // recorded); the points go to their series (file.points,
    // file.markerStripOffset).
    void storeNumbers(WorkingState& state) const;
};

struct ProjectOpenResult {
    std::optional<OpenedProject> project;
    std::optional<ProjectMessage> message;  // set when project is not
    // Set when a leftover save journal that did not match was set aside
    // first (see saveProjectSet); shown whether or not the project opened.
    std::optional<ProjectMessage> notice;
};

// Reads the set whose project file is `projectPath`. Companion names are
// bare names in the project file's folder; only regular files there are read
// (never a link, a folder, a device or a pipe), so nothing outside the folder
// is ever read. Checks, in order: the path names a project file, the project
// file opens and holds a well-formed project, then the point strip (when
// there are points), the calibration strip (when there were calibration
// clicks), the data, the picture and the calibration companions, each one
// present and, when a grid file holds the whole grid, of the shape the
// program's own files have (a grid file holding part of a grid only has to fit
// in the table; a cell past its edge throws the grid file's GrafeltoError). Every companion is
// read before the result is returned, so a caller that applies only a result
// changes nothing on failure. A companion that exists but cannot be decoded
// throws GrafeltoError naming it. A save of this project that died part way
// is first finished or undone (see saveProjectSet).
ProjectOpenResult openProjectSet(const QString& projectPath);
