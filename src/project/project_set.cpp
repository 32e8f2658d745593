#include "project/project_set.h"

#include "project/curve_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "workspace/working_state.h"
#include "calibration/calibration_table.h"
#include "platform/content_hash.h"
#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/string_grid.h"
#include "platform/whole_file.h"
#include "table/data_table.h"

namespace {

using namespace ProjectMessages;

ProjectMessage sorry(const QString& text) {
    return ProjectMessage{text, kSorry, MsgIcon::Stop};
}

// A save replaces up to six files, and the set must never be seen half
// replaced. So the new files are first written under temporary names and put
// on the disk; then a journal naming them is put on the disk, and only then
// are they moved into place, each replaced file first moved aside to a backup
// name. The journal says either "commit" (finish the moves) or "undo" (put the
// backups back). The next save or open of the same project, or the failed save
// itself, settles whatever a journal left: a set is thus wholly the old one or
// wholly the new one. Without a journal, any temporary or backup of the
// project is a leftover of a save that never committed, and is removed.
//
// Every name is derived from the project file's name and a file's place in the
// save, so that a later run finds them without a journal. Because anyone can
// write a file of that name, a journal is acted on only when it describes
// this set and nothing else: each target is one of the set's own names, each
// temporary and backup is a regular file in the folder, and each file the
// save wrote still holds the bytes the journal records for it. Any other
// journal is set aside with everything it refers to, untouched.
class SaveJournal {
public:
    static constexpr int kMaxFiles = 8;

    struct Entry {
        int index = 0;
        bool hadOld = false;    // a file stood at the target before the save
        FileFingerprint wrote;  // what the save put into the temporary
        QString target;         // bare name in the folder
    };
    enum class State { Commit, Undo };

    explicit SaveJournal(const QString& projectPath)
        : folder_(QFileInfo(projectPath).absolutePath() + u'/'),
          projectName_(QFileInfo(projectPath).fileName()),
          prefix_(saveRecordPrefix(projectPath)) {
        const CompanionNames names = CompanionNames::forBase(projectBaseName(projectPath));
        ownNames_ = {projectName_,     names.image,      names.data,
                     names.calibration, names.pointStrip, names.calibrationStrip,
                     names.curves};
    }

    const QString& folder() const { return folder_; }
    QString tempName(int index) const { return prefix_ + QStringLiteral(".%1.new").arg(index); }
    QString backupName(int index) const { return prefix_ + QStringLiteral(".%1.old").arg(index); }
    QString journalName() const { return prefix_ + QStringLiteral(".journal"); }
    QString journalPath() const { return folder_ + journalName(); }
    QString in(const QString& name) const { return folder_ + name; }

    // Puts the journal on the disk: the moment a save commits or turns back.
    void write(State state, const std::vector<Entry>& entries) const {
        QByteArray text = kHeader + '\n';
        text += state == State::Commit ? "commit\n" : "undo\n";
        for (const Entry& e : entries) {
            text += QByteArray::number(e.index) + '\t' + (e.hadOld ? '1' : '0') + '\t' +
                    QByteArray::number(e.wrote.size) + '\t' +
                    QByteArray::number(e.wrote.hash, 16).rightJustified(16, '0') + '\t' +
                    e.target.toUtf8() + '\n';
        }
        text += "end\n";
        DurableFile file(journalPath(), prefix_ + QStringLiteral(".journal.new"));
        file.write(text);
        file.commit();
    }

    // Finishes or undoes what a journal describes, then removes every
    // leftover of the project's saves. A journal that does not describe this
    // set is set aside instead, with every temporary and backup of the
    // project, and nothing else is touched; the returned text then says so.
    std::optional<QString> settle() const {
        std::optional<QString> setAside;
        if (exists(journalPath())) {
            std::vector<Entry> entries;
            State state = State::Undo;
            std::optional<QString> problem = read(state, entries);
            if (!problem) {
                problem = mismatch(state, entries);
            }
            if (problem) {
                setAside = putAside(*problem);
            } else {
                if (state == State::Commit) {
                    rollForward(entries);
                } else {
                    rollBack(entries);
                }
                syncFolder();
                remove(journalPath());
                syncFolder();
            }
        }
        bool removed = false;
        for (const QString& name : leftoverNames()) {
            // Only files and links are leftovers of a save; a folder of the
            // same name is not the program's to remove.
            if (isFileOrLink(in(name))) {
                remove(in(name));
                removed = true;
            }
        }
        if (removed) {
            syncFolder();
        }
        return setAside;
    }

    void rollForward(const std::vector<Entry>& entries) const {
        for (const Entry& e : entries) {
            if (exists(in(tempName(e.index)))) {
                move(in(tempName(e.index)), in(e.target));
            }
        }
    }

    void rollBack(const std::vector<Entry>& entries) const {
        for (const Entry& e : entries) {
            const bool temp = exists(in(tempName(e.index)));
            if (exists(in(backupName(e.index)))) {
                move(in(backupName(e.index)), in(e.target));
            } else if (!temp && !e.hadOld && exists(in(e.target))) {
                // The save created this file: it goes again.
                remove(in(e.target));
            }
            if (temp) {
                remove(in(tempName(e.index)));
            }
        }
    }

    void move(const QString& from, const QString& to) const {
        if (const int e =
                FileSystem::current().rename(QFile::encodeName(from), QFile::encodeName(to))) {
            cannotCreate(to, systemReason(e));
        }
    }
    void remove(const QString& path) const {
        if (const int e = FileSystem::current().remove(QFile::encodeName(path))) {
            cannotCreate(path, systemReason(e));
        }
    }
    void syncFolder() const {
        if (const int e = FileSystem::current().syncFolder(QFile::encodeName(folder_))) {
            cannotCreate(folder_, systemReason(e));
        }
    }
    static bool exists(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    }

private:
    static inline const QByteArray kHeader = QByteArrayLiteral("grafelto save journal 2");

    static bool isRegular(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
    }
    static bool isFileOrLink(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
               (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
    }

    // Every name a save of this project uses for its own bookkeeping.
    QStringList leftoverNames() const {
        QStringList names;
        for (int i = 0; i < kMaxFiles; ++i) {
            names << tempName(i) << backupName(i);
        }
        names << prefix_ + QStringLiteral(".journal.new");
        return names;
    }

    // A number of decimal digits only, no sign, no space.
    static std::optional<qint64> digits(const QByteArray& text, qint64 max) {
        if (text.isEmpty() || text.size() > 18) {
            return std::nullopt;
        }
        qint64 value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return value <= max ? std::optional<qint64>(value) : std::nullopt;
    }

    // Reads the journal; what is wrong with it when it is not one that a save
    // of this program writes.
    std::optional<QString> read(State& state, std::vector<Entry>& entries) const {
        QString malformed = QStringLiteral("it is not a save record of this program.");
        QByteArray bytes;
        try {
            bytes = readWholeFile(journalPath(), 64 * 1024, SymlinkPolicy::Refuse);
        } catch (const GrafeltoError&) {
            return malformed;
        }
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.size() < 4 || lines[0] != kHeader || lines[lines.size() - 2] != "end" ||
            !lines.back().isEmpty() || (lines[1] != "commit" && lines[1] != "undo")) {
            return malformed;
        }
        state = lines[1] == "commit" ? State::Commit : State::Undo;
        for (qsizetype i = 2; i < lines.size() - 2; ++i) {
            const QList<QByteArray> fields = lines[i].split('\t');
            if (fields.size() != 5) {
                return malformed;
            }
            const auto index = digits(fields[0], kMaxFiles - 1);
            const auto size = digits(fields[2], qint64(1) << 62);
            bool hexOk = fields[3].size() == 16;
            for (const char c : fields[3]) {
                hexOk = hexOk && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
            }
            if (!index || !size || !hexOk || (fields[1] != "0" && fields[1] != "1")) {
                return malformed;
            }
            Entry entry;
            entry.index = int(*index);
            entry.hadOld = fields[1] == "1";
            entry.wrote = FileFingerprint{*size, fields[3].toULongLong(nullptr, 16)};
            entry.target = QString::fromUtf8(fields[4]);
            // Compared as bytes, so that a name that is not UTF-8, or holds a
            // NUL, never passes for one of the set's names.
            if (!ownNames_.contains(entry.target) || entry.target.toUtf8() != fields[4]) {
                return QStringLiteral("it names \"%1\", which is not one of the files of "
                                      "\"%2\".")
                    .arg(QString::fromUtf8(fields[4]).replace(QChar(0), u'?'), projectName_);
            }
            for (const Entry& other : entries) {
                if (other.index == entry.index || other.target == entry.target) {
                    return malformed;
                }
            }
            entries.push_back(entry);
        }
        return std::nullopt;
    }

    // What in the folder does not agree with the journal: a temporary or a
    // backup that is not a regular file, or a file the save wrote that no
    // longer holds its bytes.
    std::optional<QString> mismatch(State state, const std::vector<Entry>& entries) const {
        auto notRegular = [](const QString& name) {
            return QStringLiteral("\"%1\" is not a regular file.").arg(name);
        };
        auto notWritten = [](const QString& name) {
            return QStringLiteral("\"%1\" does not hold what the save wrote.").arg(name);
        };
        for (const Entry& e : entries) {
            const QString temp = tempName(e.index);
            const QString backup = backupName(e.index);
            const bool hasTemp = exists(in(temp));
            const bool hasBackup = exists(in(backup));
            if (hasTemp && !isRegular(in(temp))) {
                return notRegular(temp);
            }
            if (hasBackup && !isRegular(in(backup))) {
                return notRegular(backup);
            }
            if (exists(in(e.target)) && !isFileOrLink(in(e.target))) {
                return notRegular(e.target);
            }
            if (state == State::Commit && hasTemp && fingerprintOfFile(in(temp)) != e.wrote) {
                return notWritten(temp);
            }
            if (state == State::Undo && !hasTemp && !hasBackup && !e.hadOld &&
                exists(in(e.target)) && fingerprintOfFile(in(e.target)) != e.wrote) {
                return notWritten(e.target);
            }
        }
        return std::nullopt;
    }

    // Renames the journal and the project's leftovers aside, under names no
    // save uses, and says where the journal went.
    QString putAside(const QString& problem) const {
        const QString stamp =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
        QString suffix = QStringLiteral(".aside-") + stamp;
        for (int n = 2; exists(journalPath() + suffix) && n < 1000; ++n) {
            suffix = QStringLiteral(".aside-%1-%2").arg(stamp).arg(n);
        }
        move(journalPath(), journalPath() + suffix);
        for (const QString& name : leftoverNames()) {
            if (exists(in(name))) {
                move(in(name), in(name + suffix));
            }
        }
        syncFolder();
        return QStringLiteral("A leftover save record in this folder does not match this "
                              "project and was set aside: %1 It is kept as \"%2\".")
            .arg(problem, journalName() + suffix);
    }

    QString folder_;
    QString projectName_;
    QString prefix_;
    QStringList ownNames_;
};

// The files of one save, written under their temporary names and moved into
// place together once all of them are on the disk.
class SetWriter {
public:
    explicit SetWriter(const QString& projectPath) : journal_(projectPath) {
        // A save that died or failed earlier is settled first, so that its
        // names are free and the set it left is whole.
        setAside_ = journal_.settle();
    }

    // What settling found, when it set a leftover journal aside.
    const std::optional<QString>& setAside() const { return setAside_; }

    // Writes one file, whose bytes `write` puts into it.
    void stage(const QString& name, const std::function<void(DurableFile&)>& write) {
        const int index = int(entries_.size());
        DurableFile file(journal_.in(name), journal_.tempName(index));
        // Recorded before the first byte: a failure removes the temporary.
        entries_.push_back(
            SaveJournal::Entry{index, SaveJournal::exists(journal_.in(name)), {}, name});
        try {
            write(file);
            file.finish();
            entries_.back().wrote = file.fingerprint();
        } catch (...) {
            entries_.pop_back();
            throw;
        }
    }
    void stage(const QString& name, const QByteArray& bytes) {
        stage(name, [&](DurableFile& file) { file.write(bytes); });
    }

    ~SetWriter() {
        if (!placed_) {
            for (const SaveJournal::Entry& e : entries_) {
                ::unlink(QFile::encodeName(journal_.in(journal_.tempName(e.index))).constData());
            }
        }
    }
    SetWriter(const SetWriter&) = delete;
    SetWriter& operator=(const SetWriter&) = delete;

    // Moves every file into place, or none: on failure the earlier set is put
    // back and the failure thrown.
    void place() {
        // A folder (or a device) where a file goes would stop the moves half
        // way: find it before anything is replaced.
        for (const SaveJournal::Entry& e : entries_) {
            const QFileInfo existing(journal_.in(e.target));
            if (existing.exists() && !existing.isSymLink() && !existing.isFile()) {
                cannotCreate(journal_.in(e.target),
                             QStringLiteral("Something that is not a file is in its place."));
            }
        }
        try {
            journal_.write(SaveJournal::State::Commit, entries_);
        } catch (const GrafeltoError&) {
            // Nothing has been moved: without its journal the save never was.
            ::unlink(QFile::encodeName(journal_.journalPath()).constData());
            throw;
        }
        placed_ = true;
        try {
            for (const SaveJournal::Entry& e : entries_) {
                if (e.hadOld) {
                    journal_.move(journal_.in(e.target), journal_.in(journal_.backupName(e.index)));
                }
                journal_.move(journal_.in(journal_.tempName(e.index)), journal_.in(e.target));
            }
            journal_.syncFolder();
            journal_.remove(journal_.journalPath());
        } catch (const GrafeltoError&) {
            undo();
            throw;
        }
        // The new set stands. What follows only tidies up: a failure leaves
        // a backup that the next save or open of the project removes.
        std::optional<GrafeltoError> failure;
        auto tidy = [&](const std::function<void()>& step) {
            try {
                step();
            } catch (const GrafeltoError& e) {
                if (!failure) {
                    failure = e;
                }
            }
        };
        tidy([&] { journal_.syncFolder(); });
        for (const SaveJournal::Entry& e : entries_) {
            if (e.hadOld) {
                tidy([&] { journal_.remove(journal_.in(journal_.backupName(e.index))); });
            }
        }
        tidy([&] { journal_.syncFolder(); });
        if (failure) {
            throw GrafeltoError(QStringLiteral("The project was saved, but its folder could not "
                                               "be tidied up. ") +
                                failure->message());
        }
    }

private:
    // Turns a save that failed after it committed back to the earlier set.
    // When even that fails, the journal still says commit and the next open
    // finishes the save instead: the set is whole either way.
    void undo() noexcept {
        try {
            journal_.write(SaveJournal::State::Undo, entries_);
            journal_.rollBack(entries_);
            journal_.syncFolder();
            journal_.remove(journal_.journalPath());
            journal_.syncFolder();
        } catch (const GrafeltoError&) {
            // The journal left behind finishes the save at the next open.
        }
    }

    SaveJournal journal_;
    std::vector<SaveJournal::Entry> entries_;
    bool placed_ = false;
    std::optional<QString> setAside_;
};

std::optional<QString> stripSizeProblem(QSize size, int width, const QString& name,
                                        const QString& what) {
    if (size != QSize(width, kStripHeight)) {
        return QStringLiteral("The %1 \"%2\" is %3 x %4 pixels instead of %5 x %6.")
            .arg(what, name)
            .arg(size.width())
            .arg(size.height())
            .arg(width)
            .arg(kStripHeight);
    }
    return std::nullopt;
}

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
        return stripSizeProblem(QSize(strip->Width(), strip->Height()), width, name, what);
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

ProjectMessage setAsideMessage(const QString& text) {
    return ProjectMessage{text, QStringLiteral("Leftover Save Record"), MsgIcon::Warning};
}

// Names that a project file may record: a file name alone, with no folder.
bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

QString saveRecordPrefix(const QString& projectPath) {
    // FNV-1a over the project file's name: short names that a folder of long
    // names still has room for.
    quint64 hash = 14695981039346656037ULL;
    for (const char c : QFileInfo(projectPath).fileName().toUtf8()) {
        hash = (hash ^ quint8(c)) * 1099511628211ULL;
    }
    return QStringLiteral(".grafelto-%1").arg(hash, 16, 16, QLatin1Char('0'));
}

std::vector<TPoint> ProjectSnapshot::pointsOf(const WorkingState& state) {
    const int count = std::clamp(state.pointCount, 0, WorkingState::kMaxPoints);
    return std::vector<TPoint>(state.pointPixels.begin() + 1,
                               state.pointPixels.begin() + 1 + count);
}

std::optional<ProjectMessage> saveProjectSet(const QString& projectPath, const ProjectSnapshot& s,
                                             std::optional<ProjectMessage>* notice) {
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
    file.extended = s.curves.valid();
    if (file.extended) {
        // The curves companion holds the points; the picture is its own
        // pixels, with no markers and so no strips.
        file.pointCount = 0;
        file.markerStripOffset = 0;
        file.points.clear();
    }
    std::optional<QString> problem = file.problem();
    if (!problem && !file.extended) {
        problem = pictureProblem(file, s.picture, &s.pointStrip, &s.calibrationStrip);
    }
    if (problem) {
        // The set would not open again: say so rather than write it.
        throw GrafeltoError(QStringLiteral("The project cannot be saved. ") + *problem);
    }

    SetWriter files(projectPath);
    if (notice && files.setAside()) {
        *notice = setAsideMessage(*files.setAside());
    }
    // The picture goes straight from its pixels into the file.
    files.stage(file.names.image, [&](DurableFile& out) { s.picture.writeBmp(out, s.marked); });
    if (file.extended) {
        files.stage(file.names.curves, s.curves.get());
    }
    if (!s.pointStrip.Empty() && !file.extended) {
        files.stage(file.names.pointStrip, s.pointStrip.encodeBmp());
    }
    if (!s.calibrationStrip.Empty() && !file.extended) {
        files.stage(file.names.calibrationStrip, s.calibrationStrip.encodeBmp());
    }
    files.stage(file.names.calibration, GridCellFile::encode(s.calibrationGrid));
    files.stage(file.names.data, GridCellFile::encode(s.dataGrid));
    files.stage(QFileInfo(projectPath).fileName(), file.text());
    files.place();
    return std::nullopt;
}

void OpenedProject::storeNumbers(WorkingState& state) const {
    state.calclickNo = file.calclickNo;
    state.imageFileName = file.names.image;
}

namespace {

// The companions of a set after its curves: strips, tables and picture,
// each checked as it is read; what `stop` makes of the first problem, or
// nothing when all are whole.
template <class Companion, class GridProblem, class Stop>
std::optional<ProjectOpenResult> readCompanions(OpenedProject& project, const Companion& companion,
                                                const GridProblem& gridProblem,
                                                const QString& folder, const Stop& stop) {
    const ProjectFile& file = project.file;
    if (file.pointCount != 0) {
        const auto bytes = companion(file.names.pointStrip, kMaxStripFileSize);
        if (!bytes) {
            return stop(sorry(kNoPointStrip));
        }
        // The size is checked from the headers, before any pixel is decoded.
        const QString path = folder + file.names.pointStrip;
        if (auto p =
                stripSizeProblem(Bitmap::bmpSize(*bytes, path), kPointStripWidth,
                                 file.names.pointStrip, QStringLiteral("point marker strip"))) {
            return stop(sorry(*p));
        }
        project.pointStrip = Bitmap::decodeBmp(*bytes, path);
    }
    if (file.calclickNo != 0 && !file.extended) {
        const auto bytes = companion(file.names.calibrationStrip, kMaxStripFileSize);
        if (!bytes) {
            return stop(sorry(kNoCalibrationStrip));
        }
        const QString path = folder + file.names.calibrationStrip;
        if (auto p = stripSizeProblem(Bitmap::bmpSize(*bytes, path), kCalibrationStripWidth,
                                      file.names.calibrationStrip,
                                      QStringLiteral("calibration marker strip"))) {
            return stop(sorry(*p));
        }
        project.calibrationStrip = Bitmap::decodeBmp(*bytes, path);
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
    if (auto p = file.extended
                     ? std::nullopt
                     : pictureProblem(file, project.picture,
                                      project.pointStrip ? &*project.pointStrip : nullptr,
                                      project.calibrationStrip ? &*project.calibrationStrip
                                                               : nullptr)) {
        return stop(sorry(*p));
    }
    return std::nullopt;
}

}  // namespace

ProjectOpenResult openProjectSet(const QString& projectPath) {
    std::optional<ProjectMessage> notice;
    auto stop = [&notice](const ProjectMessage& m) {
        return ProjectOpenResult{std::nullopt, m, notice};
    };

    // The same rule as every other way in: the name ends in ".ppr".
    if (!projectPath.endsWith(QStringLiteral(".ppr"), Qt::CaseSensitive)) {
        return stop(ProjectMessage{kNotAProject, kInvalidFileType, MsgIcon::Stop});
    }
    // Whatever an earlier save of this project left unfinished is settled
    // first, so that what is read is one whole set.
    if (const auto setAside = SaveJournal(projectPath).settle()) {
        notice = setAsideMessage(*setAside);
    }
    QByteArray text;
    try {
        text = readWholeFile(projectPath, kMaxProjectFileSize, SymlinkPolicy::Follow);
    } catch (const FileOpenError& e) {
        // Why, too: a name that is not there reads differently from one the
        // user may not read.
        return stop(sorry(kCannotOpen + u' ' + e.reason()));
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

    // The curves are read while the rest of the set is: a fault in them is
    // still the one reported, as they come first.
    std::future<CurveFile> curvesRead;
    if (file.extended) {
        // Named from the project's own base, as a save names it.
        const QString name = CompanionNames::forBase(projectBaseName(projectPath)).curves;
        auto bytes = companion(name, CurveFile::kMaxFileSize);
        if (!bytes) {
            return stop(sorry(kNoCurves));
        }
        const auto parse = [name](const QByteArray& text) {
            return CurveFile::parse(text, name, PointLimits::kMaxPoints);
        };
        try {
            curvesRead = std::async(std::launch::async, parse, std::move(*bytes));
        } catch (const std::system_error&) {
            // No thread to spare: read here, first.
            std::promise<CurveFile> now;
            now.set_value(parse(*bytes));
            curvesRead = now.get_future();
        }
    }
    std::optional<ProjectOpenResult> stopped;
    std::exception_ptr failed;
    try {
        stopped = readCompanions(project, companion, gridProblem, folder, stop);
    } catch (...) {
        failed = std::current_exception();
    }
    if (curvesRead.valid()) {
        project.curves = curvesRead.get();
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
    if (stopped) {
        return std::move(*stopped);
    }
    return ProjectOpenResult{std::move(project), std::nullopt, notice};
}

