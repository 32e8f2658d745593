/*
 * Turns one picture into a CSV by taking a session of its own through opening, calibrating,
 * finding curves, extracting and exporting. The order matters, as each step works on what the
 * earlier ones left in the session. Failures thrown as standard exceptions or GrafeltoError end up
 * as text in the outcome.
 */
#include "document/batch_digitize.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "analysis/curve_extractor.h"
#include "document/work_session.h"
#include "platform/batch_dialogs.h"
#include "platform/errors.h"

namespace {

// One sample every this many pixels across the plot.
constexpr int kPixelsPerSample = 4;

}  // namespace

// Only the last extension goes, so plot.v2.png gives plot.v2.csv.
QString digitizedCsvPath(const QString& picture, const QString& outputDir) {
    const QFileInfo info(picture);
    const QString name = info.completeBaseName() + QStringLiteral(".csv");
    const QDir folder(outputDir.isEmpty() ? info.absolutePath() : outputDir);
    return folder.absoluteFilePath(name);
}

DigitizeOutcome digitizeFile(const QString& picture, const QString& outputDir,
                             BatchDialogs& dialogs) {
    const QString name = QFileInfo(picture).fileName();
    DigitizeOutcome outcome;
    try {
        // Drops a message left from before, so that one taken after a failed opening concerns this
        // picture.
        dialogs.takeLastMessage();
        WorkSession session;
        session.images.FileOpen1Accept(QFileInfo(picture).absoluteFilePath());
        if (!session.charts.pictureOpen()) {
            const QString why = dialogs.takeLastMessage();
            throw GrafeltoError(why.isEmpty() ? QStringLiteral("the picture did not open") : why);
        }
        session.charts.calibrateFromAxes();
        const std::vector<FoundCurve> found = session.charts.findCurves();
        if (found.empty()) {
            throw GrafeltoError(QStringLiteral("Found no curves in the plot area."));
        }
        ExtractRequest settings;
        settings.byStep = false;
        // A plot 800 pixels wide gets 200 samples; one 6 pixels wide would get 1 and is raised to
        // 2.
        settings.points = QString::number(
            std::clamp(session.charts.plotArea().width() / kPixelsPerSample, 2, kMaxCurveSamples));
        session.charts.extractCurves(found, settings);
        session.exports.FileSaveAsCsvAllAccept(digitizedCsvPath(picture, outputDir));
        const CurveSet& curves = session.document.curves;
        // Set only after the export has returned, so a throw from any step above leaves ok false.
        outcome.ok = true;
        outcome.line = QStringLiteral("%1: %2 %3, %4 points")
                           .arg(name)
                           .arg(curves.count())
                           .arg(curves.count() == 1 ? QStringLiteral("curve") : QStringLiteral("curves"))
                           .arg(curves.totalPoints());
    } catch (const GrafeltoError& error) {
        outcome.line = QStringLiteral("%1: %2").arg(name, error.message());
    } catch (const std::exception& error) {
        outcome.line = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(error.what()));
    }
    return outcome;
}
