/*
 * Keeps a copy of unsaved work on disk and brings it back after a run that ended without saving.
 * Once start() has run, an edit starts a timer, and its timeout takes a snapshot, encodes it as
 * JSON and writes it to a file named after the process. Work that is unchanged again has its copy
 * removed. In a later run offerLeftovers() goes through the copies whose lock can be taken,
 * decodes each and either recovers or removes it. Encoder and decoder must agree on keys, names
 * and the order of array elements.
 */
#include "document/work_recovery.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLockFile>

#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "calibration/calibration_table.h"
#include "document/curve_set.h"
#include "document/work_session.h"
#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/user_dialogs.h"
#include "platform/whole_file.h"
#include "table/data_table.h"

namespace {

// Compared as a whole when a copy is read, so changing this text makes the copies already on disk
// unreadable, and offerLeftovers() removes those.
const QString kFormat = QStringLiteral("grafelto recovery 1");
// 64 MiB, the most that is read from a copy.
constexpr qint64 kMaxCopySize = qint64(64) << 20;

// These names are stored in the copies: renaming one makes an older copy that holds it fail in
// decodeRecoveryCopy().
const std::pair<PlotType, const char16_t*> kPlotTypeNames[] = {
    {PlotType::Linear, u"linear"},
    {PlotType::SemiLogX, u"semi-log x"},
    {PlotType::SemiLogY, u"semi-log y"},
    {PlotType::LogLog, u"log-log"},
};
const std::pair<RecoveryCopy::Source, const char16_t*> kSources[] = {
    {RecoveryCopy::Source::Picture, u"picture"},
    {RecoveryCopy::Source::Project, u"project"},
    {RecoveryCopy::Source::Pasted, u"pasted"},
};

template <typename T, std::size_t N>
QString nameOf(const std::pair<T, const char16_t*> (&names)[N], T value) {
    // A value without an entry gives an empty name, which the decoder then refuses; a new plot
    // type or source needs its row in the table.
    for (const auto& [v, name] : names) {
        if (v == value) {
            return QString::fromUtf16(name);
        }
    }
    return {};
}

// The copy's files: recovery-<pid>.json, its lock and, for a pasted
// picture, recovery-<pid>.bmp.
QString copyName(qint64 pid) {
    // The ".json" ending matters elsewhere: pastedPicturePath() cuts off its five characters, and
    // leftovers() searches by the same pattern.
    return QStringLiteral("recovery-%1.json").arg(pid);
}

}  // namespace

QByteArray encodeRecoveryCopy(const RecoveryCopy& copy) {
    QJsonObject root;
    root[u"format"] = kFormat;
    root[u"source"] = nameOf(kSources, copy.source);
    root[u"path"] = copy.path;
    root[u"savedAt"] = copy.savedAt.toUTC().toString(Qt::ISODateWithMs);
    root[u"plotType"] = nameOf(kPlotTypeNames, copy.plotType);
    root[u"calclickNo"] = copy.calclickNo;
    QJsonArray rows;
    for (const QStringList& row : copy.calibrationRows) {
        rows.append(QJsonArray::fromStringList(row));
    }
    root[u"calibration"] = rows;
    const TableLabels& labels = copy.edits.labels;
    QJsonObject labelObject;
    labelObject[u"x"] = labels.x;
    labelObject[u"y"] = labels.y;
    labelObject[u"widthX"] = labels.widthX;
    labelObject[u"widthY"] = labels.widthY;
    root[u"labels"] = labelObject;
    const auto pointArray = [](const std::vector<PointEntry>& entries) {
        QJsonArray points;
        for (const PointEntry& p : entries) {
            // Six elements whose order the decoder relies on: the whole pixel, the exact position,
            // then the two table cells as texts.
            points.append(QJsonArray{p.pixel.X, p.pixel.Y, p.exact.x(), p.exact.y(), p.x, p.y});
        }
        return points;
    };
    root[u"points"] = pointArray(copy.edits.points);
    // Without a curve list the copy stands for a single curve under its default name, and
    // recover() takes its points from "points" alone.
    if (!copy.curves.empty()) {
        QJsonArray curves;
        for (const RecoveryCopy::Curve& c : copy.curves) {
            QJsonObject curve;
            curve[u"name"] = c.info.name;
            curve[u"color"] = qint64(c.info.color);
            curve[u"points"] = pointArray(c.points);
            curves.append(curve);
        }
        root[u"curves"] = curves;
        root[u"currentCurve"] = copy.currentCurve;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Either returns a copy that passed all the checks below or throws a GrafeltoError naming the
// file, so recover() can index rows and cells without checking again. Missing keys read as empty
// or undefined JSON values, which most checks turn into an error.
RecoveryCopy decodeRecoveryCopy(const QByteArray& bytes, const QString& name) {
    const auto bad = [&name](const QString& what) {
        return GrafeltoError(
            QStringLiteral("The recovery copy \"%1\" cannot be read: %2.").arg(name, what));
    };
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw bad(QStringLiteral("it is not a recovery copy"));
    }
    const QJsonObject root = document.object();
    if (root[u"format"].toString() != kFormat) {
        throw bad(QStringLiteral("it is not a recovery copy of this program"));
    }
    RecoveryCopy copy;
    // Finds the value for a stored name by exact match, and throws rather than fall back on a
    // default.
    const auto pick = [&](const auto& names, const QString& text, auto& out, const char* what) {
        for (const auto& [value, n] : names) {
            if (text == QString::fromUtf16(n)) {
                out = value;
                return;
            }
        }
        throw bad(QStringLiteral("its %1 is not known").arg(QString::fromLatin1(what)));
    };
    pick(kSources, root[u"source"].toString(), copy.source, "source");
    pick(kPlotTypeNames, root[u"plotType"].toString(), copy.plotType, "plot type");
    copy.path = root[u"path"].toString();
    if (copy.path.isEmpty()) {
        throw bad(QStringLiteral("it names no picture"));
    }
    copy.savedAt = QDateTime::fromString(root[u"savedAt"].toString(), Qt::ISODateWithMs);
    if (!copy.savedAt.isValid()) {
        throw bad(QStringLiteral("it has no time"));
    }
    const QJsonValue clicks = root[u"calclickNo"];
    // A whole number from 0 to 3 passes; 2.5 fails because its floor is 2.
    if (!clicks.isDouble() || clicks.toDouble() != std::floor(clicks.toDouble()) ||
        clicks.toInt() < 0 || clicks.toInt() > 3) {
        throw bad(QStringLiteral("its count of calibration clicks is out of range"));
    }
    copy.calclickNo = clicks.toInt();
    const QJsonArray rows = root[u"calibration"].toArray();
    if (rows.size() != 3) {
        throw bad(QStringLiteral("it does not hold three calibration rows"));
    }
    for (const auto& row : rows) {
        const QJsonArray cells = row.toArray();
        QStringList texts;
        for (const auto& cell : cells) {
            if (!cell.isString()) {
                throw bad(QStringLiteral("a calibration cell is not a text"));
            }
            texts << cell.toString();
        }
        // recover() reads cells 0 to 3 of each row, so a shorter row must not get through.
        if (texts.size() != 4) {
            throw bad(QStringLiteral("a calibration row does not hold four cells"));
        }
        copy.calibrationRows.push_back(texts);
    }
    const QJsonObject labels = root[u"labels"].toObject();
    const auto width = [&](const QJsonValue& v) {
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100000 ||
            v.toDouble() != std::floor(v.toDouble())) {
            throw bad(QStringLiteral("a column width is out of range"));
        }
        return v.toInt();
    };
    copy.edits.labels = TableLabels{labels[u"x"].toString(), labels[u"y"].toString(),
                                    width(labels[u"widthX"]), width(labels[u"widthY"])};
    // Shared by the calls of readPoints(), so the limit holds for the points of all curves
    // together, not for each curve alone.
    std::int64_t total = 0;
    const auto readPoints = [&](const QJsonArray& points) {
    total += points.size();
    if (total > PointLimits::kMaxPoints) {
        throw bad(QStringLiteral("it holds more points than a curve can"));
    }
    std::vector<PointEntry> entries;
    for (const auto& value : points) {
        const QJsonArray p = value.toArray();
        if (p.size() != 6 || !p[0].isDouble() || !p[1].isDouble() || !p[2].isDouble() ||
            !p[3].isDouble() || !p[4].isString() || !p[5].isString()) {
            throw bad(QStringLiteral("a point is not whole"));
        }
        const double px = p[0].toDouble();
        const double py = p[1].toDouble();
        const QPointF exact(p[2].toDouble(), p[3].toDouble());
        // 2^30 fits an int, so the range is tested on the doubles before they are narrowed to a
        // TPoint.
        constexpr double kLimit = 1 << 30;
        if (std::abs(px) > kLimit || std::abs(py) > kLimit || px != std::floor(px) ||
            py != std::floor(py) || !std::isfinite(exact.x()) || !std::isfinite(exact.y())) {
            throw bad(QStringLiteral("a point's position is out of range"));
        }
        entries.push_back(PointEntry{TPoint{int(px), int(py)}, p[4].toString(),
                                     p[5].toString(), exact});
    }
    return entries;
    };
    copy.edits.points = readPoints(root[u"points"].toArray());
    // "points" and "curves" are counted apart, since the current curve's points can stand in both.
    total = 0;
    const QJsonArray curves = root[u"curves"].toArray();
    for (const auto& value : curves) {
        const QJsonObject c = value.toObject();
        // A missing or non-numeric colour becomes -1 and fails the range test below, instead of
        // passing as 0, which is black.
        const double color = c[u"color"].toDouble(-1);
        if (!c[u"name"].isString() || color < 0 || color > 0xFFFFFF || color != std::floor(color)) {
            throw bad(QStringLiteral("a curve is not whole"));
        }
        copy.curves.push_back(RecoveryCopy::Curve{
            CurveInfo{c[u"name"].toString(), TColor(color)}, readPoints(c[u"points"].toArray())});
    }
    // A missing index reads as 0, the first curve. With two curves 0 and 1 pass and 2 is refused;
    // without a curve list the index is not checked.
    copy.currentCurve = root[u"currentCurve"].toInt(0);
    if (!copy.curves.empty() &&
        (copy.currentCurve < 0 || copy.currentCurve >= int(copy.curves.size()))) {
        throw bad(QStringLiteral("its current curve is not one of its curves"));
    }
    return copy;
}

qint64 WorkRecovery::currentProcessId() {
    return qint64(::getpid());
}

WorkRecovery::WorkRecovery(WorkSession& session, QString folder, qint64 id)
    : session_(session), folder_(std::move(folder)), id_(id) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { write(); });
}

// Leaves the copy on disk, where a later run can offer it; a caller that wants it gone runs
// discard() first.
WorkRecovery::~WorkRecovery() = default;

QString WorkRecovery::defaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/grafelto");
}

QString WorkRecovery::copyPath() const {
    return folder_ + u'/' + copyName(id_);
}

// `copy` must end in ".json": "recovery-123.json" gives "recovery-123.bmp".
QString WorkRecovery::pastedPicturePath(const QString& copy) const {
    QString path = copy;
    path.replace(path.size() - 5, 5, QStringLiteral(".bmp"));
    return path;
}

// Until this has run no signal is followed and write() does nothing. The lock is taken before the
// first copy can be written, so that another instance does not take a running program's copy for a
// leftover.
void WorkRecovery::start() {
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(copyPath() + QStringLiteral(".lock"));
    // With 0, QLockFile does not call an existing lock stale because of its age; one whose process
    // is gone can still be taken over.
    lock_->setStaleLockTime(0);
    lock_->tryLock(0);
    WorkDocument& document = session_.document;
    connect(&document, &WorkDocument::editsChanged, this, [this] { changed(); });
    // Another picture makes the saved bitmap outdated, so the next write of pasted work saves it
    // again.
    connect(&document, &WorkDocument::pictureSizeChanged, this,
            [this] { pastedCopyStale_ = true; });
}

void WorkRecovery::changed() {
    // Work that was saved, or that has no picture, needs no copy, and one left behind would be
    // offered later as unsaved.
    if (!session_.document.workChanged() || !session_.document.state.imageOpen()) {
        timer_.stop();
        removeOwn();
        return;
    }
    // A running timer is not started again: during steady editing the copy is written one delay
    // after the first edit instead of being put off by each new one.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void WorkRecovery::writeNow() {
    // The write below does the pending timer's job, so the timer need not fire for the same edits.
    timer_.stop();
    if (session_.document.workChanged() && session_.document.state.imageOpen()) {
        write();
    } else {
        removeOwn();
    }
}

void WorkRecovery::discard() {
    timer_.stop();
    removeOwn();
}

RecoveryCopy WorkRecovery::snapshot() {
    WorkDocument& document = session_.document;
    RecoveryCopy copy;
    // The project comes first, because opening it brings back its picture as well; the picture's
    // own name counts only when there is no project.
    if (!document.projectPath.isEmpty()) {
        copy.source = RecoveryCopy::Source::Project;
        copy.path = document.projectPath;
    } else if (document.state.imageFileName == QStringLiteral("Clipboard")) {
        copy.source = RecoveryCopy::Source::Pasted;
        copy.path = pastedPicturePath(copyPath());
    } else {
        copy.source = RecoveryCopy::Source::Picture;
        // Made absolute because the run that recovers the work may have another working folder.
        copy.path = QFileInfo(document.state.imageFileName).absoluteFilePath();
    }
    copy.savedAt = QDateTime::currentDateTimeUtc();
    copy.plotType = document.plotType();
    copy.calclickNo = document.state.calclickNo;
    const StringGrid& table = document.calibrationTable;
    for (int row = 1; row <= 3; ++row) {
        QStringList cells;
        // Four neighbouring columns from kPixelXCol on; recover() puts them back by the same
        // offsets.
        for (int col = CalibrationTable::kPixelXCol; col < CalibrationTable::kPixelXCol + 4; ++col) {
            cells << table.Cells(col, row);
        }
        copy.calibrationRows.push_back(cells);
    }
    copy.edits = session_.edits.current();
    const CurveSet& curves = session_.document.curves;
    // One curve that still has its default name is fully described by `edits`, so the list is left
    // out; a second curve or a new name brings it in.
    if (curves.count() > 1 || curves.info(0).name != CurveSet::defaultName(1)) {
        for (int c = 0; c < curves.count(); ++c) {
            copy.curves.push_back(RecoveryCopy::Curve{CurveInfo{curves.info(c).name, curves.colorOf(c)},
                                                      curves.points(c)});
        }
        copy.currentCurve = curves.current();
    }
    return copy;
}

void WorkRecovery::write() {
    // No lock object means that start() has not run.
    if (!lock_) {
        return;
    }
    const RecoveryCopy copy = snapshot();
    // The bitmap is saved before the JSON that names it, and the flag falls only after the save
    // returned, so a save that throws is tried again at the next write.
    if (copy.source == RecoveryCopy::Source::Pasted && pastedCopyStale_) {
        // The pasted picture exists nowhere else: keep it once, its own
        // pixels without the markers.
        session_.document.picture.SaveToFile(copy.path);
        pastedCopyStale_ = false;
    }
    writeWholeFile(copyPath(), encodeRecoveryCopy(copy));
}

void WorkRecovery::removeOwn() {
    removeLeftover(copyPath());
    // The bitmap went with the copy, so the next write of pasted work has to save it anew even
    // though the picture is the same.
    pastedCopyStale_ = true;
}

void WorkRecovery::removeLeftover(const QString& path) const {
    // QFile::remove() only returns false for a file that is not there, so copies without a bitmap
    // need no case of their own.
    QFile::remove(path);
    QFile::remove(pastedPicturePath(path));
}

// The copies of other runs, newest first by the file's modification time, which is also the order
// in which they are offered.
std::vector<QString> WorkRecovery::leftovers() const {
    std::vector<std::pair<QDateTime, QString>> found;
    const QDir dir(folder_);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("recovery-*.json")}, QDir::Files, QDir::Name)) {
        const QString path = info.absoluteFilePath();
        // Both sides are made absolute, as the folder may have been given as a relative path.
        if (path == QFileInfo(copyPath()).absoluteFilePath()) {
            continue;
        }
        // A copy whose program still runs holds its lock.
        QLockFile other(path + QStringLiteral(".lock"));
        if (!other.tryLock(0)) {
            continue;
        }
        // The lock was taken only as a test; it is not held while the user is asked.
        other.unlock();
        found.emplace_back(info.lastModified(), path);
    }
    // Pairs compare by time first and by path when the times are equal, so the order is definite.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<QString> paths;
    paths.reserve(found.size());
    for (const auto& f : found) {
        paths.push_back(f.second);
    }
    return paths;
}

// Puts the copy at `path` into the work. The copy is decoded before the document is touched, and
// the picture or project is opened before the calibration and points are laid over it. An
// exception on the way leaves the leftover on disk, because it is removed last.
void WorkRecovery::recover(const QString& path) {
    const RecoveryCopy copy = decodeRecoveryCopy(
        readWholeFile(path, kMaxCopySize, SymlinkPolicy::Refuse), path);
    WorkDocument& document = session_.document;
    switch (copy.source) {
    case RecoveryCopy::Source::Picture:
        session_.images.FileOpen1Accept(copy.path);
        break;
    case RecoveryCopy::Source::Project:
        session_.projects.FileProjectOpenAccept(copy.path);
        break;
    case RecoveryCopy::Source::Pasted: {
        Bitmap picture;
        picture.LoadFromBmp(copy.path);
        session_.images.showOpenedPicture(std::move(picture), QStringLiteral("Clipboard"));
        break;
    }
    }
    // The openers above are not asked for a result, so an empty picture is the sign that nothing
    // was opened.
    if (document.picture.Empty()) {
        throw GrafeltoError(QStringLiteral("The picture of the unsaved work, \"%1\", could not be "
                                           "opened.")
                                .arg(copy.path));
    }
    // The calibration as it stood: its markers off, the table and clicks
    // back, the markers on again, and the solve under the plot type kept.
    session_.capture.hideCalibrationMarkers();
    StringGrid& table = document.calibrationTable;
    for (int row = 1; row <= 3; ++row) {
        for (int i = 0; i < 4; ++i) {
            table.SetCells(CalibrationTable::kPixelXCol + i, row,
                           copy.calibrationRows[std::size_t(row - 1)][i]);
        }
    }
    // The count is back before the markers are shown again, so they are drawn for the restored
    // state.
    document.state.calclickNo = copy.calclickNo;
    if (document.calMarkersShown()) {
        session_.capture.showCalibrationMarkers();
    }
    // Set before the solve, which works under the plot type in force.
    document.setPlotType(copy.plotType);
    try {
        session_.calibration.solveTable();
    } catch (const GrafeltoError&) {
        // The table was not complete yet: the work goes on uncalibrated.
        session_.calibration.setBool(QStringLiteral("calibrated"), false);
        document.showNoCalibration();
    }
    if (copy.curves.empty()) {
        session_.edits.apply(copy.edits);
    } else {
        // Every curve back, their markers drawn again with the calibration's.
        std::vector<CurveInfo> infos;
        std::vector<std::vector<PointEntry>> points;
        for (const RecoveryCopy::Curve& c : copy.curves) {
            infos.push_back(c.info);
            points.push_back(c.points);
        }
        // The curves go in with their stored order and current index, so `currentCurve` points at
        // the same curve as when the copy was made.
        document.curves.load(std::move(infos), std::move(points), copy.currentCurve);
        if (document.pointMarkersShown()) {
            session_.capture.showPointMarkers();
        }
        // Taken after the load, this state already holds the current curve's restored points; only
        // the labels are replaced, so applying it brings back the headings and column widths.
        EditState labelsOnly = session_.edits.current();
        labelsOnly.labels = copy.edits.labels;
        session_.edits.apply(labelsOnly);
    }
    document.refreshZoom();
    // The recovered work is still unsaved. The flag's signal also reaches changed(), which starts
    // the timer for this run's own copy.
    document.setWorkChanged(true);
    removeLeftover(path);
}

// Yes recovers one copy and ends the round, so older ones stay on disk for another start. An error
// from recover() goes on to the caller.
void WorkRecovery::offerLeftovers() {
    for (const QString& path : leftovers()) {
        QDateTime savedAt;
        try {
            // The whole copy is decoded although only its time is shown, so an unreadable one is
            // reported and removed before the user is asked about it.
            savedAt = decodeRecoveryCopy(readWholeFile(path, kMaxCopySize, SymlinkPolicy::Refuse),
                                         path)
                          .savedAt;
        } catch (const GrafeltoError& e) {
            showMessage(e.message() + QStringLiteral(" It was removed."),
                        QStringLiteral("Recover Unsaved Work"), MsgIcon::Warning);
            removeLeftover(path);
            continue;
        }
        // The copy holds UTC; the question shows the user's local time.
        const QString when = QLocale().toString(savedAt.toLocalTime(), QLocale::ShortFormat);
        const MsgResult answer = dialogs().message(
            QStringLiteral("Recover the unsaved work from %1?").arg(when),
            QStringLiteral("Recover Unsaved Work"), MsgButtons::YesNo, MsgIcon::Warning);
        if (answer == MsgResult::Yes) {
            recover(path);
            return;
        }
        // Any answer but Yes ends up here and deletes the copy for good, along with its pasted
        // picture.
        removeLeftover(path);
    }
}
