#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include "calibration/plot_type.h"
#include "document/curve_info.h"
#include "document/edit_history.h"

class QLockFile;
class WorkSession;

// What a recovery copy keeps of a piece of work: where its picture came
// from (a picture file, a project, or a copy of a pasted picture kept beside
// the recovery file), the plot type, the calibration table's three rows and
// clicks, and the points with the table's labels. Everything else follows
// from these when the work is put back together.
struct RecoveryCopy {
    enum class Source { Picture, Project, Pasted };
    Source source = Source::Picture;
    QString path;
    QDateTime savedAt;
    PlotType plotType = PlotType::Linear;
    int calclickNo = 0;
    std::vector<QStringList> calibrationRows;  // rows 1 to 3, four cells each
    EditState edits;
    // Work of several curves: every curve with its points (the current
    // one's as `edits` holds them too); empty for one curve of its default
    // name.
    struct Curve {
        CurveInfo info;
        std::vector<PointEntry> points;
        friend bool operator==(const Curve&, const Curve&) = default;
    };
    std::vector<Curve> curves;
    int currentCurve = 0;

    friend bool operator==(const RecoveryCopy&, const RecoveryCopy&) = default;
};

QByteArray encodeRecoveryCopy(const RecoveryCopy& copy);
// Throws GrafeltoError naming `name` when the bytes are not a whole copy.
RecoveryCopy decodeRecoveryCopy(const QByteArray& bytes, const QString& name);

// Keeps a recovery copy of the work while it holds changes that are not
// saved, so that a crash, a killed process or a logout loses at most the
// last few seconds. The copy is a small file in the user's state folder,
// written through the durable writer a short while after a change (changes
// in quick succession make one write), and removed once the work is saved,
// replaced by a new piece of work or given up on a clean exit. Each running
// program holds a lock on its own copy, so copies whose lock is free are
// leftovers of programs that did not end cleanly.
class WorkRecovery final : public QObject {
    Q_OBJECT
public:
    // How long after a change its copy is written.
    static constexpr int kDelayMs = 2000;

    // `id` names this program's copy (its process id; tests give others).
    WorkRecovery(WorkSession& session, QString folder, qint64 id = currentProcessId());
    static qint64 currentProcessId();
    ~WorkRecovery() override;

    // $XDG_STATE_HOME/grafelto, or ~/.local/state/grafelto.
    static QString defaultFolder();

    // Takes this program's lock and follows the work from now on.
    void start();
    // Writes the copy at once when the work holds unsaved changes (the
    // program is about to be stopped), or removes it when it does not.
    void writeNow();
    // The work was given up or saved and the program ends: no copy stays.
    void discard();

    // The copies of programs that ended without a clean exit, newest first.
    std::vector<QString> leftovers() const;
    // Puts the work of a leftover copy into the session, as changed work,
    // and removes the copy. Throws GrafeltoError when the copy cannot be
    // read or its picture cannot be opened; the copy then stays.
    void recover(const QString& copyPath);
    // Removes a leftover copy and what belongs to it.
    void removeLeftover(const QString& copyPath) const;
    // At start: asks "Recover the unsaved work from <time>?" for the newest
    // leftover and puts it back on Yes; No removes it and asks about the
    // next. A copy that cannot be read is said so and removed.
    void offerLeftovers();

    QString copyPath() const;

private:
    void changed();
    void write();
    void removeOwn();
    QString pastedPicturePath(const QString& copyPath) const;
    RecoveryCopy snapshot();

    WorkSession& session_;
    QString folder_;
    qint64 id_;
    QTimer timer_;
    std::unique_ptr<QLockFile> lock_;
    bool pastedCopyStale_ = true;
};
