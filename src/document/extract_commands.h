#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

#include "analysis/curve_extractor.h"
#include "document/curve_points.h"

class CalibrationSession;
struct VectorPath;
class EditController;
class WorkDocument;

// The curve-extraction dialog and its menu command as the commands drive
// them.
class ExtractDialogView {
public:
    ExtractDialogView() = default;
    ExtractDialogView(const ExtractDialogView&) = delete;
    ExtractDialogView& operator=(const ExtractDialogView&) = delete;
    virtual ~ExtractDialogView() = default;

    // Shows the dialog and brings it to the front.
    virtual void showExtractDialog() = 0;
    virtual void enableExtractCommand(bool enabled) = 0;
};

// What the Extract Curve dialog's fields hold when Extract is pressed.
struct ExtractRequest {
    QString fromX;
    QString toX;
    bool byStep = false;  // Step X chosen rather than Points
    QString step;
    QString points;
    // The picked vector path's own vertices between From X and To X,
    // rather than points at X values.
    bool vertices = false;
    int tolerance = 0;
    // Scatter markers like the one picked, rather than the picked line.
    bool markers = false;
};

// Curve extraction as the user works it: when the command may run, the X
// range the dialog starts with, the curve picked on the picture, its
// highlight, and the extraction itself, whose points join the series as
// one step of the edit history.
class ExtractCommands final {
public:
    ExtractCommands(WorkDocument& document, CalibrationSession& calibration,
                    EditController& edits);

    // The dialog and the command, once they exist; without them the
    // commands change the work only.
    void attachView(ExtractDialogView* view) { view_ = view; }

    // An extraction needs a calibration in force.
    bool calibrated() const;
    // The command is enabled exactly while a calibration is in force. The
    // calibration changes in many places, so the window calls this whenever
    // the user can reach the command.
    void updateExtractCommand();
    // Tools > Extract Curve: shows the dialog; without a calibration (the
    // command was reached before its state was brought up to date) it only
    // disables the command.
    void toolsExtractCurveExecute();

    // The lowest and highest data X among the calibration table's three
    // points; a cell that is not a number gives no end of the range, and
    // (0, 0) when none is a number.
    std::pair<double, double> calibrationXRange() const;

    // Picks the curve under picture pixel (x, y), within `reach` pixels
    // (more when the view is zoomed out), where the extraction will start. A
    // pixel off the picture, or a click on the paper, picks nothing and
    // keeps the last pick. A click that finds nothing near but the frame or
    // a grid line picks it and says so.
    enum class Pick { Picked, OffPicture, Paper, Frame, GridLine };
    Pick pickAt(int x, int y, int reach = 2);
    // How far a pick looks at zoom `zoom`: two screen pixels, in picture
    // pixels (two at least).
    static int pickReach(double zoom);
    const std::optional<CurvePick>& pick() const { return pick_; }
    // Whether the pick lies on a path of a vector page, which can be read
    // exactly.
    bool pickedAPath() const { return pickedPath() != nullptr; }
    // The pick's starting tolerance.
    int defaultTolerance() const;
    // The picture's pixels that match the picked colour within `tolerance`,
    // in `highlight`, the rest transparent; a null image without a pick.
    QImage highlight(int tolerance, QRgb colour) const;

    // Extract: reads the request, walks the picked curve at its X values
    // (or, when the picked curve is a path of the page, reads the path at
    // them exactly, and the report ends "from the vector path")
    // (off the window's thread, with progress and Cancel) and appends the
    // points found after those already there, as one step. Returns the
    // report ("n points extracted, k skipped", or that it was cancelled and
    // nothing was added); without a
    // calibration or a pick it says so in a message and returns nothing.
    // Fields that are not numbers, or X values that cannot be made, throw
    // GrafeltoError with the message for the user.
    // With `markers`, finds every marker like the picked one between From
    // X and To X instead and captures each at its centre, in the order of
    // X, as one step ("n markers found", and how many of them overlapped
    // others); a pick that is no marker is said in the report and adds
    // nothing. With `vertices`, takes the picked path's own vertices
    // between From X and To X, from From X on.
    std::optional<QString> extract(const ExtractRequest& request);
    // Whether the last extraction was cancelled by the user.
    bool lastCancelled() const { return lastCancelled_; }

    // Appends extracted points to the series after those there, each with
    // its numbered marker, and shows the magnifier again over the new
    // markers.
    AppendedPoints append(const CurveExtraction& extraction);

private:
    std::optional<QString> extractMarkers(const ExtractRequest& request);
    // The page's stroked path under the pick, of its colour, when the
    // picture came from a vector page; nullptr otherwise.
    const VectorPath* pickedPath() const;
    // The path's points at each X (interpolated along its segments in the
    // X axis's own space), exact to the path; an X it does not reach is
    // skipped.
    CurveExtraction extractAlongPath(const VectorPath& path, const std::vector<double>& xs) const;
    // The path's own vertices whose X lies between `fromX` and `toX`, in
    // the path's order, running from `fromX`.
    CurveExtraction pathVertices(const VectorPath& path, double fromX, double toX) const;

    WorkDocument& document_;
    CalibrationSession& calibration_;
    EditController& edits_;
    ExtractDialogView* view_ = nullptr;
    std::optional<CurvePick> pick_;
    QPointF start_;
    bool lastCancelled_ = false;
};
