/*
 * Turns a curve the user has clicked into data points appended to the document's series. A click
 * handled by pickAt() stores the colour and starting pixel that highlight() and extract() then
 * use, so a pick and a calibration must both exist before an extraction can run. extract() takes
 * one of four routes: markers, a vector path's own vertices, a vector path read at chosen X
 * values, or pixels followed by CurveExtractor. Each route builds a CurveExtraction first and
 * changes the series only through append() inside recordChange(), so an error or a cancel before
 * that point adds nothing.
 */
#include "document/extract_commands.h"

#include "analysis/curve_colour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/marker_finder.h"
#include "calibration/calibration_model.h"
#include "calibration/calibration_table.h"
#include "calibration/plot_type.h"
#include "document/calibration_session.h"
#include "document/edit_controller.h"
#include "document/work_document.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"

// Keeps references, so the document, session and edit controller must outlive this object. It
// starts with no view and no pick.
ExtractCommands::ExtractCommands(WorkDocument& document, CalibrationSession& calibration,
                                 EditController& edits)
    : document_(document), calibration_(calibration), edits_(edits) {}

bool ExtractCommands::calibrated() const {
    // Read from the session on each call rather than cached, so a calibration made or dropped
    // elsewhere shows at once.
    return calibration_.getBool(QStringLiteral("calibrated"));
}

void ExtractCommands::updateExtractCommand() {
    if (view_ != nullptr) {
        view_->enableExtractCommand(calibrated());
    }
}

void ExtractCommands::toolsExtractCurveExecute() {
    if (view_ == nullptr) {
        return;
    }
    if (!calibrated()) {
        view_->enableExtractCommand(false);
        return;
    }
    view_->showExtractDialog();
}

std::pair<double, double> ExtractCommands::calibrationXRange() const {
    const StringGrid& grid = document_.calibrationTable;
    double low = std::numeric_limits<double>::infinity();
    // Starting from an inverted range lets the first number set both ends; the range stays
    // inverted only if no cell could be read.
    double high = -low;
    for (int row = 1; row <= 3 && row < grid.RowCount(); ++row) {
        try {
            // textToReal() throws before either end is touched, so a bad cell costs only itself:
            // cells 5, x and 20 give (5, 20), and a lone 5 gives (5, 5).
            const double x = textToReal(grid.Cells(CalibrationTable::kDataXCol, row));
            low = std::min(low, x);
            high = std::max(high, x);
        } catch (const GrafeltoError&) {
            // A cell that is not a number gives no end of the range.
        }
    }
    if (low > high) {
        return {0.0, 0.0};
    }
    return {low, high};
}

// Makes no history step itself; the extraction routes each call it inside recordChange(), and
// another caller that wants undo must do the same.
AppendedPoints ExtractCommands::append(const CurveExtraction& extraction) {
    const AppendedPoints appended = appendCurvePoints(extraction.samples, document_.series);
    document_.refreshZoom();
    return appended;
}

int ExtractCommands::pickReach(double zoom) {
    // Rounded up so that the reach never falls short of two screen pixels: zoom 0.25 gives 8 and
    // zoom 0.3 gives 7. A zoom of 1 or more, or one that is zero or negative, gives 2.
    return zoom > 0.0 && zoom < 1.0 ? int(std::ceil(2.0 / zoom)) : 2;
}

ExtractCommands::Pick ExtractCommands::pickAt(int x, int y, int reach) {
    const QImage& picture = document_.picture.image();
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) {
        return Pick::OffPicture;
    }
    const CurvePick picked = pickCurve(picture, x, y, reach);
    if (!picked.onCurve()) {
        return Pick::Paper;
    }
    // The pick and its starting pixel change together, and only once a curve is found, so the
    // early returns above leave the last pair intact.
    pick_ = picked;
    start_ = QPointF(picked.at);
    // A frame or grid line is already stored as the pick by now; the result only lets the caller
    // tell the user what was hit.
    switch (picked.kind) {
    case CurvePick::Kind::Frame:
        return Pick::Frame;
    case CurvePick::Kind::GridLine:
        return Pick::GridLine;
    default:
        return Pick::Picked;
    }
}

int ExtractCommands::defaultTolerance() const {
    return int(std::lround(pick_ ? pick_->tolerance : kDefaultCurveTolerance));
}

QImage ExtractCommands::highlight(int tolerance, QRgb colour) const {
    if (!pick_ || document_.picture.Empty()) {
        return QImage();
    }
    // Matches with the caller's tolerance, not the one measured at the pick, so a tolerance can be
    // previewed without changing the pick.
    return curveMatchMask(document_.picture.image(), pick_->colour, pick_->paper, tolerance,
                          colour);
}

std::optional<QString> ExtractCommands::extract(const ExtractRequest& request) {
    // Cleared before any check, so a call that is refused or throws does not leave the previous
    // cancel showing.
    lastCancelled_ = false;
    if (!calibrated()) {
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return std::nullopt;
    }
    if (!pick_) {
        showMessage(QStringLiteral("Click the curve on the picture first."),
                    QStringLiteral("Extract Curve"), MsgIcon::Information);
        return std::nullopt;
    }
    // Markers branch off before the X values are made, so the step and points fields are not read
    // for them.
    if (request.markers) {
        return extractMarkers(request);
    }
    const PlotType plotType = document_.plotType();
    const double fromX = textToReal(request.fromX);
    const double toX = textToReal(request.toX);
    if (request.vertices) {
        // Vertices exist only on a vector path, so there is no pixel route to fall back on here,
        // unlike the X-value extraction below.
        const VectorPath* path = pickedPath();
        if (path == nullptr) {
            throw GrafeltoError(
                QStringLiteral("The curve picked is not a vector path: choose Step X or Points."));
        }
        if (!std::isfinite(fromX) || !std::isfinite(toX)) {
            throw GrafeltoError(QStringLiteral("From X and To X must be numbers."));
        }
        const CurveExtraction got = pathVertices(*path, fromX, toX);
        AppendedPoints appended;
        edits_.recordChange([&] { appended = append(got); });
        return extractionReport(got, appended) + QStringLiteral(" from the vector path");
    }
    // Only the field in use is parsed: text left in Points cannot fail an extraction by step, nor
    // the reverse.
    const std::vector<double> xs =
        request.byStep ? curveXValuesByStep(fromX, toX, textToReal(request.step), plotType)
                       : curveXValuesByCount(fromX, toX, textToInt(request.points), plotType);
    // A curve the page drew as a path is read from the path itself.
    if (const VectorPath* path = pickedPath()) {
        const CurveExtraction got = extractAlongPath(*path, xs);
        AppendedPoints appended;
        edits_.recordChange([&] { appended = append(got); });
        return extractionReport(got, appended) + QStringLiteral(" from the vector path");
    }
    // The extractor gets the picked colours and start pixel but the request's tolerance, since the
    // user may have changed it after the pick.
    CurveExtractor extractor(document_.picture.image(), document_.calibration.coefficients(),
                             plotType);
    extractor.colour = pick_->colour;
    extractor.paper = pick_->paper;
    extractor.tolerance = request.tolerance;
    extractor.start = start_;
    // Thousands of X values on a large picture take a while: the extraction
    // runs off the window's thread, with its progress and Cancel.
    CurveExtraction got;
    // The work fills only the local result; the series is touched after runLongWork() returns, so
    // cancelling needs no undoing.
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{QStringLiteral("Extract Curve"), QStringLiteral("Following the curve...")},
        [&](WorkProgress& progress) { got = extractor.extract(xs, &progress); });
    if (!finished) {
        lastCancelled_ = true;
        // Returned as a report, not as nullopt, which stands for a missing calibration or pick;
        // lastCancelled() tells it from a success.
        return QStringLiteral("Extraction cancelled: no point was added.");
    }
    // The whole extraction is one step of the edit history.
    AppendedPoints appended;
    edits_.recordChange([&] { appended = append(got); });
    return extractionReport(got, appended);
}

// Looked up afresh on each call, so once the document's vectors are emptied the same pick is read
// from pixels instead.
const VectorPath* ExtractCommands::pickedPath() const {
    if (!pick_ || document_.vectors.paths.empty()) {
        return nullptr;
    }
    // Within a pixel or two of the pick, of the picked colour (or the
    // colour a thin stroke of it leaves).
    constexpr double kReach = 2.5;
    const VectorPath* path = document_.vectors.strokeNear(start_, kReach);
    if (path == nullptr) {
        return nullptr;
    }
    // Measures the picked colour on the blend from the path's colour to the paper. A path that
    // merely passes nearby in an unrelated colour is turned down, and the caller falls back to
    // pixels.
    const CurveColour blends(fromQColor(path->colour), pick_->paper, kMaxMeasuredTolerance);
    const QRgb picked = qRgb(colorRed(pick_->colour), colorGreen(pick_->colour), colorBlue(pick_->colour));
    return blends.coverage(picked) > 0.0F ? path : nullptr;
}

CurveExtraction ExtractCommands::extractAlongPath(const VectorPath& path,
                                                 const std::vector<double>& xs) const {
    const MapCoefficients k = document_.calibration.coefficients();
    const PlotType plotType = document_.plotType();
    const bool log = logX(plotType);
    // Each vertex's data X, in the axis's own space (its logarithm on a log
    // axis), where it changes linearly along a segment.
    std::vector<double> u;
    u.reserve(path.points.size());
    for (const QPointF& v : path.points) {
        const double x = pixelToData(k, plotType, v.x(), v.y()).x;
        u.push_back(log ? std::log10(x) : x);
    }
    CurveExtraction got;
    // The click decides the branch for the first X where the path doubles back; after that each
    // sample found leads to the next. A skipped X leaves this unchanged.
    QPointF previous = start_;
    for (const double x : xs) {
        const double target = log ? std::log10(x) : x;
        // Where the path crosses X = x; nearest the sample before when it
        // crosses more than once.
        std::optional<QPointF> best;
        for (std::size_t i = 0; i + 1 < u.size(); ++i) {
            const double a = u[i];
            const double b = u[i + 1];
            // Both ends count, so an X exactly on a shared vertex matches both segments; the
            // strict comparison below then keeps the first of two equal distances.
            if (!(std::min(a, b) <= target && target <= std::max(a, b))) {
                continue;
            }
            // On a log axis a segment from X 1 to 100 has ends 0 and 2, so X 10 has target 1 and
            // lands halfway, t = 0.5. A segment with equal ends would divide by zero, so its first
            // vertex is taken.
            const double t = a == b ? 0.0 : (target - a) / (b - a);
            const QPointF at = path.points[i] + t * (path.points[i + 1] - path.points[i]);
            if (!best || QLineF(at, previous).length() < QLineF(*best, previous).length()) {
                best = at;
            }
        }
        if (!best) {
            ++got.skipped;
            continue;
        }
        // The data values come from the interpolated pixel, so the stored X is the calibration's
        // reading of that point and not a copy of the X asked for.
        const PixelData data = pixelToData(k, plotType, best->x(), best->y());
        if (!data.finite()) {
            ++got.skipped;
            continue;
        }
        got.samples.push_back({*best, data.x, data.y, true});
        previous = *best;
    }
    return got;
}

CurveExtraction ExtractCommands::pathVertices(const VectorPath& path, double fromX,
                                              double toX) const {
    const MapCoefficients k = document_.calibration.coefficients();
    const PlotType plotType = document_.plotType();
    // The limits are sorted so that From X may be the larger; the direction is restored at the
    // end.
    const double low = std::min(fromX, toX);
    const double high = std::max(fromX, toX);
    CurveExtraction got;
    for (const QPointF& v : path.points) {
        const PixelData data = pixelToData(k, plotType, v.x(), v.y());
        // A vertex drawn twice in a row (a path's closing point) is one.
        if (!data.finite() || data.x < low || data.x > high ||
            (!got.samples.empty() && got.samples.back().pixel == v)) {
            continue;
        }
        // Vertices left out are not counted as skipped, because no particular X was asked for.
        got.samples.push_back({v, data.x, data.y, true});
    }
    // From X first: a path drawn the other way round is read backwards.
    if (got.samples.size() > 1 &&
        std::abs(got.samples.front().dataX - fromX) > std::abs(got.samples.back().dataX - fromX)) {
        // With From X 10 and To X 0, samples running from 0 to 10 start 10 away and end 0 away, so
        // they are reversed. Equal distances keep the drawn order.
        std::reverse(got.samples.begin(), got.samples.end());
    }
    return got;
}

std::optional<QString> ExtractCommands::extractMarkers(const ExtractRequest& request) {
    const double fromX = textToReal(request.fromX);
    const double toX = textToReal(request.toX);
    if (!std::isfinite(fromX) || !std::isfinite(toX)) {
        throw GrafeltoError(QStringLiteral("From X and To X must be numbers."));
    }
    const QImage& picture = document_.picture.image();
    // A copy takes the request's tolerance, so the stored pick keeps its measured one for
    // defaultTolerance().
    CurvePick pick = *pick_;
    pick.tolerance = request.tolerance;
    MarkerSearch found;
    // The whole picture is searched; the X limits are applied to the centres afterwards.
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{QStringLiteral("Extract Curve"), QStringLiteral("Looking for markers...")},
        [&](WorkProgress& progress) { found = findMarkers(picture, pick, picture.rect(), &progress); });
    if (!finished) {
        lastCancelled_ = true;
        return QStringLiteral("Extraction cancelled: no point was added.");
    }
    if (!found.refused.isEmpty()) {
        // The finder's reason becomes the report, and no history step is made.
        return found.refused;
    }
    // Those between From X and To X, in the order of X from From X.
    const MapCoefficients k = document_.calibration.coefficients();
    const PlotType plotType = document_.plotType();
    const double low = std::min(fromX, toX);
    const double high = std::max(fromX, toX);
    CurveExtraction got;
    for (const QPointF& centre : found.centres) {
        const PixelData data = pixelToData(k, plotType, centre.x(), centre.y());
        if (data.finite() && data.x >= low && data.x <= high) {
            got.samples.push_back({centre, data.x, data.y});
        }
    }
    // Markers with the same X stay in the order they were found. From X 10 to To X 2 sorts
    // downwards, for example 9, 5, 3.
    std::stable_sort(got.samples.begin(), got.samples.end(),
                     [&](const CurveSample& a, const CurveSample& b) {
                         return fromX <= toX ? a.dataX < b.dataX : a.dataX > b.dataX;
                     });
    AppendedPoints appended;
    edits_.recordChange([&] { appended = append(got); });
    // Counts the points that joined the series, not the centres found; those that had no room are
    // reported separately below.
    QString report = QStringLiteral("%1 markers found").arg(appended.added);
    if (found.overlapping > 0) {
        report += QStringLiteral(", %1 of them overlapping").arg(found.overlapping);
    }
    if (appended.noRoom > 0) {
        report += QStringLiteral(", %1 did not fit").arg(appended.noRoom);
    }
    return report;
}
