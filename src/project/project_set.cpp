#include "project/project_set.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

#include "workspace/working_state.h"
#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/whole_file.h"
#include "table/data_table.h"

namespace {

using namespace ProjectMessages;

ProjectMessage sorry(const QString& text) {
    return ProjectMessage{text, kSorry, MsgIcon::Stop};
}

[[noreturn]] void cannotCreate(const QString& path, const QString& reason) {
    throw GrafeltoError(QStringLiteral("Cannot Create file ") + path + QStringLiteral(": ") +
                        reason);
}

// The files of a save, written under temporary names in the target folder
// and moved into place together once all of them are written. Whatever has
// not been moved into place when this goes away is removed.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    ~StagedFiles() {
        for (const Entry& e : entries_) {
            if (!e.placed) {
                QFile::remove(e.temp);
            }
        }
    }

    void stage(const QString& path, const QByteArray& bytes) {
        stage(path, [&](QIODevice& out) {
            if (out.write(bytes) != bytes.size()) {
                throw GrafeltoError(out.errorString());
            }
        });
    }

    // Stages a file whose bytes `write` puts into the open temporary file.
    void stage(const QString& path, const std::function<void(QIODevice&)>& write) {
        const QFileInfo target(path);
        QFile file;
        // A fresh name each time: NewOnly never opens a file that is there.
        for (int attempt = 0;; ++attempt) {
            // A short name of its own, so that a target name close to the
            // longest a folder allows still gets a temporary name.
            file.setFileName(
                target.absolutePath() +
                QStringLiteral("/.grafelto-%1.tmp")
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                break;
            }
            if (!file.exists() || attempt == 16) {
                cannotCreate(path, file.errorString());
            }
        }
        entries_.push_back(Entry{path, file.fileName(), false});
        QString failure;
        try {
            write(file);
            if (!file.flush()) {
                failure = file.errorString();
            }
        } catch (const GrafeltoError& e) {
            failure = e.message();
        }
        if (failure.isEmpty() && ::fsync(file.handle()) != 0) {
            // On the disk before it replaces anything, so that a crash right
            // after the move cannot leave an empty file in place of a good one.
            failure = QString::fromLocal8Bit(std::strerror(errno));
        }
        file.close();
        if (failure.isEmpty() && file.error() != QFileDevice::NoError) {
            failure = file.errorString();
        }
        if (!failure.isEmpty()) {
            cannotCreate(path, failure);
        }
    }

    // Moves every file into place in the order staged.
    void place() {
        // A folder (or a device) where a file goes would stop the moves half
        // way: find it before anything is replaced.
        for (const Entry& e : entries_) {
            const QFileInfo existing(e.path);
            if (existing.exists() && !existing.isSymLink() && !existing.isFile()) {
                cannotCreate(e.path,
                             QStringLiteral("Something that is not a file is in its place."));
            }
        }
        for (Entry& e : entries_) {
            if (std::rename(QFile::encodeName(e.temp).constData(),
                            QFile::encodeName(e.path).constData()) != 0) {
                cannotCreate(e.path, QString::fromLocal8Bit(std::strerror(errno)));
            }
            e.placed = true;
        }
    }

private:
    struct Entry {
        QString path;
        QString temp;
        bool placed;
    };
    std::vector<Entry> entries_;
};

// What the pictures must be for the numbers to make sense: strips of their
// fixed sizes where points or calibration clicks need them, and every point
// inside the picture. `pointStrip` and `calibrationStrip` may be null when
// not needed.
std::optional<QString> pictureProblem(const ProjectFile& file, const Bitmap& picture,
                                      const Bitmap* pointStrip, const Bitmap* calibrationStrip) {
    auto stripProblem = [](const Bitmap* strip, int width, const QString& name,
                           const QString& what) -> std::optional<QString> {
        if (!strip || strip->Empty()) {
            return QStringLiteral("The project has no %1.").arg(what);
        }
        if (strip->Width() != width || strip->Height() != kStripHeight) {
            return QStringLiteral("The %1 \"%2\" is %3 x %4 pixels instead of %5 x %6.")
                .arg(what, name)
                .arg(strip->Width())
                .arg(strip->Height())
                .arg(width)
                .arg(kStripHeight);
        }
        return std::nullopt;
    };
    if (file.pointCount > 0) {
        if (auto p = stripProblem(pointStrip, kPointStripWidth, file.names.pointStrip,
                                  QStringLiteral("point marker strip"))) {
            return p;
        }
    }
    if (file.calclickNo > 0) {
        if (auto p =
                stripProblem(calibrationStrip, kCalibrationStripWidth, file.names.calibrationStrip,
                             QStringLiteral("calibration marker strip"))) {
            return p;
        }
    }
    for (std::size_t i = 0; i < file.points.size(); ++i) {
        const TPoint p = file.points[i];
        if (p.X < 0 || p.Y < 0 || p.X >= picture.Width() || p.Y >= picture.Height()) {
            return QStringLiteral("Point %1 of the project (%2, %3) lies outside its picture.")
                .arg(i + 1)
                .arg(p.X)
                .arg(p.Y);
        }
    }
    return std::nullopt;
}

// Names that a project file may record: a file name alone, with no folder.
bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

std::vector<TPoint> ProjectSnapshot::pointsOf(const WorkingState& state) {
    const int count = std::clamp(state.pointCount, 0, WorkingState::kMaxPoints);
    return std::vector<TPoint>(state.pointPixels.begin() + 1,
                               state.pointPixels.begin() + 1 + count);
}

std::optional<ProjectMessage> saveProjectSet(const QString& projectPath, const ProjectSnapshot& s) {
    const QString base = projectBaseName(projectPath);
    // A tab or a line break would split the names in the project file, and a
    // backslash would make them names that opening refuses.
    if (base.contains(u'\t') || base.contains(u'\n') || base.contains(u'\r') ||
        base.contains(u'\\')) {
        return ProjectMessage{
            QStringLiteral("A project cannot be saved as \"%1\": its name holds a tab, a line "
                           "break or a backslash.")
                .arg(base),
            kError, MsgIcon::Stop};
    }
    if (s.picture.Empty()) {
        return ProjectMessage{kNoImage, kError, MsgIcon::Stop};
    }

    ProjectFile file;
    file.names = CompanionNames::forBase(base);
    file.pointCount = s.pointCount;
    file.markerStripOffset = s.markerStripOffset;
    file.calclickNo = s.calclickNo;
    file.points = s.points;
    std::optional<QString> problem = file.problem();
    if (!problem) {
        problem = pictureProblem(file, s.picture, &s.pointStrip, &s.calibrationStrip);
    }
    if (problem) {
        // The set would not open again: say so rather than write it.
        throw GrafeltoError(QStringLiteral("The project cannot be saved. ") + *problem);
    }

    const QString folder = QFileInfo(projectPath).absolutePath() + u'/';
    StagedFiles files;
    // The picture goes straight from its pixels into the file.
    files.stage(folder + file.names.image,
                [&](QIODevice& out) { s.picture.writeBmp(out, folder + file.names.image); });
    if (!s.pointStrip.Empty()) {
        files.stage(folder + file.names.pointStrip, s.pointStrip.encodeBmp());
    }
    if (!s.calibrationStrip.Empty()) {
        files.stage(folder + file.names.calibrationStrip, s.calibrationStrip.encodeBmp());
    }
    files.stage(folder + file.names.calibration, GridCellFile::encode(s.calibrationGrid));
    files.stage(folder + file.names.data, GridCellFile::encode(s.dataGrid));
    files.stage(projectPath, file.text());
    files.place();
    return std::nullopt;
}

void OpenedProject::storeNumbers(WorkingState& state) const {
    state.pointCount = file.pointCount;
    state.markerStripOffset = file.markerStripOffset;
    state.calclickNo = file.calclickNo;
    for (std::size_t i = 0; i < file.points.size() && i < std::size_t(WorkingState::kMaxPoints);
         ++i) {
        state.pointPixels[i + 1] = file.points[i];
    }
    state.imageFileName = file.names.image;
}

ProjectOpenResult openProjectSet(const QString& projectPath) {
    auto stop = [](const ProjectMessage& m) { return ProjectOpenResult{std::nullopt, m}; };

    if (!projectPath.contains(QStringLiteral(".ppr"), Qt::CaseSensitive)) {
        return stop(ProjectMessage{kNotAProject, kInvalidFileType, MsgIcon::Stop});
    }
    QByteArray text;
    try {
        text = readWholeFile(projectPath, kMaxProjectFileSize, SymlinkPolicy::Follow);
    } catch (const GrafeltoError&) {
        return stop(sorry(kCannotOpen));
    }
    ProjectFileParse parsed = parseProjectFile(text);
    if (!parsed.file) {
        return stop(sorry(parsed.problem));
    }

    OpenedProject project;
    project.file = std::move(*parsed.file);
    const ProjectFile& file = project.file;
    const QString folder = QFileInfo(projectPath).absolutePath() + u'/';

    // The bytes of a companion, or nullopt when there is no regular file of
    // that bare name in the project's folder.
    auto companion = [&](const QString& name, qint64 maxSize) -> std::optional<QByteArray> {
        if (!isBareName(name)) {
            return std::nullopt;
        }
        try {
            return readWholeFile(folder + name, maxSize, SymlinkPolicy::Refuse);
        } catch (const GrafeltoError&) {
            return std::nullopt;
        }
    };
    // A file that holds the whole grid must give the table its own shape. One
    // that holds part of it keeps the table's shape and only has to fit in
    // it; a cell past the edge makes it a malformed grid file.
    auto gridProblem = [&](const GridCellFile::Contents& c, int cols, int rows, const QString& name,
                           const QString& what) -> std::optional<QString> {
        if (!c.fullGrid) {
            GridCellFile::checkFits(c, cols, rows, folder + name);
            return std::nullopt;
        }
        if (c.colCount == cols && c.rowCount == rows) {
            return std::nullopt;
        }
        return QStringLiteral("The project's %1 \"%2\" does not hold a table of %3 columns and "
                              "%4 rows.")
            .arg(what, name)
            .arg(cols)
            .arg(rows);
    };

    if (file.pointCount != 0) {
        const auto bytes = companion(file.names.pointStrip, kMaxStripFileSize);
        if (!bytes) {
            return stop(sorry(kNoPointStrip));
        }
        project.pointStrip = Bitmap::decodeBmp(*bytes, folder + file.names.pointStrip);
    }
    if (file.calclickNo != 0) {
        const auto bytes = companion(file.names.calibrationStrip, kMaxStripFileSize);
        if (!bytes) {
            return stop(sorry(kNoCalibrationStrip));
        }
        project.calibrationStrip = Bitmap::decodeBmp(*bytes, folder + file.names.calibrationStrip);
    }
    {
        const auto bytes = companion(file.names.data, kMaxGridFileSize);
        if (!bytes) {
            return stop(sorry(kNoData));
        }
        project.dataGrid = GridCellFile::decode(*bytes, folder + file.names.data);
        if (auto p = gridProblem(project.dataGrid, DataTable::kColCount, DataTable::kRowCount,
                                 file.names.data, QStringLiteral("data file"))) {
            return stop(sorry(*p));
        }
    }
    {
        // The picture is read from the file straight into its rows.
        const QString path = folder + file.names.image;
        const QFileInfo info(path);
        if (!isBareName(file.names.image) || info.isSymLink() || !info.isFile() ||
            info.size() > kMaxImageFileSize) {
            return stop(sorry(kNoImageFile));
        }
        project.picture.LoadFromBmp(path);
    }
    {
        const auto bytes = companion(file.names.calibration, kMaxGridFileSize);
        if (!bytes) {
            return stop(sorry(kNoCalibration));
        }
        project.calibrationGrid = GridCellFile::decode(*bytes, folder + file.names.calibration);
        if (auto p = gridProblem(project.calibrationGrid, CalibrationTable::kColCount,
                                 CalibrationTable::kRowCount, file.names.calibration,
                                 QStringLiteral("calibration file"))) {
            return stop(sorry(*p));
        }
    }
    if (auto p = pictureProblem(file, project.picture,
                                project.pointStrip ? &*project.pointStrip : nullptr,
                                project.calibrationStrip ? &*project.calibrationStrip : nullptr)) {
        return stop(sorry(*p));
    }
    return ProjectOpenResult{std::move(project), std::nullopt};
}
