/*
 * Turns what the free detection functions see in the picture into reference points and curves of
 * the work. The detected axes go to the calibration session, either as a proposal in its dialog or
 * solved at once. Extraction needs that calibration in force, because the plot's edges are
 * converted to data X before a curve is sampled. Each found curve is then named, picked at its
 * start and extracted, in that order, inside one group of the edit controller, so that a single
 * undo takes the whole batch back.
 */
#include "document/chart_commands.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "analysis/text_reader.h"
#include "calibration/calibration_model.h"
#include "document/calibration_session.h"
#include "document/curve_set.h"
#include "document/edit_controller.h"
#include "document/work_document.h"
#include "platform/errors.h"

namespace {

const QString kDetectCaption = QStringLiteral("Detect Axes");
const QString kFindCaption = QStringLiteral("Find Curves");

// A curve is sampled this far in from the axis lines, where it may touch
// them.
constexpr int kInset = 3;

// Seventeen significant digits bring a double back unchanged when the text is parsed, so a range
// handed on as text loses nothing: 0.1 becomes 0.10000000000000001.
QString numberText(double v) {
    return QString::number(v, 'g', 17);
}

}  // namespace

ChartCommands::ChartCommands(WorkDocument& document, CalibrationSession& calibration,
                             EditController& edits, ExtractCommands& extraction)
    : document_(document), calibration_(calibration), edits_(edits), extraction_(extraction) {}

ChartCommands::~ChartCommands() = default;

bool ChartCommands::pictureOpen() const {
    return !document_.picture.Empty();
}

bool ChartCommands::calibrated() const {
    return extraction_.calibrated();
}

// The reference stays good as long as this object lives, since the reader is kept once made. If
// making it throws, reader_ stays empty and the next call tries again.
TextReader& ChartCommands::reader() {
    // The engine's data takes a moment to load: once, on first use.
    if (!reader_) {
        reader_ = makeTesseractReader();
    }
    return *reader_;
}

AxisDetection ChartCommands::detectAxes() {
    if (!pictureOpen()) {
        throw UserNotice(QStringLiteral("Open a picture of a chart first."), kDetectCaption,
                         MsgIcon::Information);
    }
    // A PDF page's own words are its labels, exactly; the rest is read.
    std::vector<PageWord> words;
    words.reserve(document_.vectors.texts.size());
    for (const VectorText& t : document_.vectors.texts) {
        words.push_back({t.box, t.text});
    }
    // A page without words passes a null pointer, not an empty list. The reader is handed over
    // either way, so a page with words of its own loads the engine too.
    AxisDetection found =
        ::detectAxes(document_.picture.image(), &reader(), words.empty() ? nullptr : &words);
    if (found.complete && !document_.vectors.paths.empty()) {
        snapToTicks(found);
    }
    return found;
}

void ChartCommands::snapToTicks(AxisDetection& found) const {
    // Tick marks are short straight strokes across the axis lines. Where
    // the page drew one within a pixel of a point's X (a vertical stroke by
    // the X axis) or its Y (a horizontal one by the Y axis), the point takes
    // the stroke's exact place rather than its pixels' centre.
    // A tick is short against its axis and ends on the axis's stroke; both
    // grow with the resolution the page was drawn at.
    constexpr double kNear = 1.0;
    constexpr double kTickLength = 20.0;
    const auto snapAlong = [&](double& at, bool vertical, const DetectedAxis& axis) {
        const double axisLine = axis.line;
        // An axis from pixel 100 to 700 allows strokes up to 60 pixels long; one of 150 pixels
        // would give 15, so the floor of 20 applies.
        const double tickLength = std::max(kTickLength, 0.1 * (axis.to - axis.from));
        double best = kNear;
        std::optional<double> exact;
        for (const VectorPath& path : document_.vectors.paths) {
            for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
                const QPointF a = path.points[i];
                const QPointF b = path.points[i + 1];
                // The extent across the stroke's direction is zero for a truly vertical or
                // horizontal segment; the small allowance in the test below only absorbs rounding.
                const double across = vertical ? std::abs(a.x() - b.x()) : std::abs(a.y() - b.y());
                const double length = QLineF(a, b).length();
                // The nearer end counts, so a tick passes whichever side of the axis it points to.
                // With a stroke width of 1 that end may lie up to 3 pixels from the line.
                const double nearLine = vertical ? std::min(std::abs(a.y() - axisLine), std::abs(b.y() - axisLine))
                                                 : std::min(std::abs(a.x() - axisLine), std::abs(b.x() - axisLine));
                if (across > 1e-6 || length > tickLength || nearLine > 2.0 + path.width) {
                    continue;
                }
                const double place = vertical ? a.x() : a.y();
                // The comparison is strict and best starts at 1, so a stroke a full pixel away is
                // not taken, and of several the nearest wins: a point at 120.0 with strokes at
                // 120.4 and 119.7 moves to 119.7.
                if (std::abs(place - at) < best) {
                    best = std::abs(place - at);
                    exact = place;
                }
            }
        }
        if (exact) {
            at = *exact;
        }
    };
    for (DetectedPoint& p : found.points) {
        // X and Y are snapped apart from each other; a coordinate with no stroke near it keeps its
        // detected value.
        double x = p.pixel.x();
        double y = p.pixel.y();
        snapAlong(x, true, found.x);
        snapAlong(y, false, found.y);
        p.pixel = QPointF(x, y);
    }
}

namespace {

// Reads the first three detected points without a check, so callers test `complete` first.
std::array<CalibrationSession::ReferencePoint, 3> referencePoints(const AxisDetection& d) {
    std::array<CalibrationSession::ReferencePoint, 3> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {d.points[i].pixel.x(), d.points[i].pixel.y(), d.points[i].dataX,
                     d.points[i].dataY};
    }
    return points;
}

}  // namespace

void ChartCommands::toolsDetectAxesExecute() {
    const AxisDetection found = detectAxes();
    if (!found.complete) {
        throw UserNotice(found.message, kDetectCaption, MsgIcon::Information);
    }
    // The dialog opens first, so that its Cancel goes back to the table as
    // it was before.
    calibration_.toolsCalibrateExecute();
    // Only proposed, not solved: the calibration is left for the user to confirm in the dialog.
    calibration_.proposePoints(referencePoints(found), found.plotType);
}

void ChartCommands::calibrateFromAxes() {
    const AxisDetection found = detectAxes();
    if (!found.complete) {
        throw GrafeltoError(found.message);
    }
    // The points must be in the table before it is solved. A failed detection has already thrown
    // above, so the table is untouched then.
    calibration_.proposePoints(referencePoints(found), found.plotType);
    calibration_.solveTable();
}

QRect ChartCommands::plotArea() const {
    const QImage& picture = document_.picture.image();
    // No reader is passed, as only the lines matter here and not their labels. The detection runs
    // anew on each call.
    const AxisDetection lines = ::detectAxes(picture, nullptr);
    return lines.plotArea.isValid() ? lines.plotArea : picture.rect();
}

std::pair<double, double> ChartCommands::plotXRange() const {
    const QRect area = plotArea();
    const MapCoefficients k = document_.calibration.coefficients();
    const PlotType type = document_.plotType();
    const double y = area.center().y();
    // Both ends are taken at the plot's middle height and moved 3 pixels inward: an area from 50
    // to 450 is converted at 53 and 447. The smaller value is returned first, so an axis that
    // falls from 10 to 0 still gives a rising range.
    const PixelData left = pixelToData(k, type, area.left() + kInset, y);
    const PixelData right = pixelToData(k, type, area.right() - kInset, y);
    return {std::min(left.x, right.x), std::max(left.x, right.x)};
}

std::vector<FoundCurve> ChartCommands::findCurves() const {
    if (!pictureOpen()) {
        return {};
    }
    return ::findCurves(document_.picture.image(), plotArea());
}

QString ChartCommands::legendName(const FoundCurve& curve) {
    if (curve.legendText.isEmpty() || !pictureOpen()) {
        return {};
    }
    const QImage& picture = document_.picture.image();
    // The legend's box is clipped to the picture first, so that the copy has no made-up pixels
    // beyond the edge for the reader to see.
    const QString read =
        reader().readWords(picture.copy(curve.legendText.intersected(picture.rect()))).trimmed();
    const bool oneLine = !read.contains(u'\n') && !read.contains(u'\r') && !read.contains(u'\t');
    // At least one letter or digit is required, so a stray line read as "---" gives no name while
    // "Run 2" does.
    const bool legible = std::any_of(read.begin(), read.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return oneLine && legible ? read : QString();
}

QString ChartCommands::extractCurves(const std::vector<FoundCurve>& curves,
                                     const ExtractRequest& settings) {
    if (!calibrated()) {
        throw UserNotice(QStringLiteral("This image must 1st be calibrated!"),
                         QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
    }
    const auto [fromX, toX] = plotXRange();
    // A NaN on the left passes through min and max and fails the finite test. A NaN on the right
    // makes both return the left value, and the equality catches it.
    if (!std::isfinite(fromX) || !std::isfinite(toX) || fromX == toX) {
        throw UserNotice(QStringLiteral("The calibration gives the plot no range of X."),
                         kFindCaption, MsgIcon::Warning);
    }
    CurveSet& set = document_.curves;
    const std::size_t pointsBefore = set.totalPoints();
    int made = 0;
    edits_.beginGroup();
    try {
        for (const FoundCurve& curve : curves) {
            const QString legend = legendName(curve);
            // Only the first found curve may use the current one, and only while that has no
            // points; this keeps existing points from being mixed with extracted ones.
            if (made > 0 || set.pointCount(set.current()) > 0) {
                const int number = set.count() + 1;
                // Its markers in the curve's own colour, so that each set of
                // crosses is seen to go with its line.
                edits_.newCurve(CurveInfo{legend.isEmpty() ? CurveSet::defaultName(number) : legend,
                                          curve.colour});
            } else if (!legend.isEmpty()) {
                edits_.renameCurve(set.current(), legend);
            }
            ++made;
            // The pick comes before the request is filled in, because the default tolerance read
            // below depends on it. A start outside the picture leaves the curve without points,
            // and the loop goes on.
            if (extraction_.pickAt(curve.start.x(), curve.start.y()) ==
                ExtractCommands::Pick::OffPicture) {
                continue;
            }
            ExtractRequest request = settings;
            request.fromX = numberText(fromX);
            request.toX = numberText(toX);
            request.markers = false;
            request.tolerance = extraction_.defaultTolerance();
            extraction_.extract(request);
            if (extraction_.lastCancelled()) {
                break;
            }
        }
    } catch (...) {
        // The group is closed on an error too; left open, it would swallow later edits instead of
        // letting them reach the history. What was done before the error stays and can be undone.
        edits_.endGroup();
        throw;
    }
    edits_.endGroup();
    const std::size_t added = set.totalPoints() - pointsBefore;
    return QStringLiteral("%1 %2 extracted, %3 points")
        .arg(made)
        .arg(made == 1 ? QStringLiteral("curve") : QStringLiteral("curves"))
        .arg(added);
}
