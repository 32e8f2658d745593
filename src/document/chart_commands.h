#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "analysis/axis_detector.h"
#include "analysis/curve_finder.h"
#include "document/extract_commands.h"

class CalibrationSession;
class EditController;
class TextReader;
class WorkDocument;

// Reading a chart by itself: its axes into the calibration (Detect Axes),
// its curves by colour (Find Curves), and the two with extraction for a
// picture digitized without a window.
class ChartCommands final {
public:
    ChartCommands(WorkDocument& document, CalibrationSession& calibration, EditController& edits,
                  ExtractCommands& extraction);
    ~ChartCommands();
    ChartCommands(const ChartCommands&) = delete;
    ChartCommands& operator=(const ChartCommands&) = delete;

    // Detect Axes needs a picture, Find Curves a calibration too.
    bool pictureOpen() const;
    bool calibrated() const;

    // The axes of the picture, their labels read: from a PDF page's own
    // words where it has them, and its points on the page's own tick
    // strokes.
    AxisDetection detectAxes();
    // Tools > Detect Axes: when both axes have a scale, the calibration
    // table takes the three points where the outer labelled ticks' lines
    // cross, marked on the picture, and the plot type the labels show, and
    // the calibration dialog opens for the user to check them and press
    // Calibrate. Otherwise it throws UserNotice saying what it found, and
    // nothing changes.
    void toolsDetectAxesExecute();
    // The same, solved at once (no dialog): for a run without a window.
    void calibrateFromAxes();

    // The plot area: inside the axis lines when they are found, else the
    // whole picture.
    QRect plotArea() const;
    // The data X at the plot area's left and right ends.
    std::pair<double, double> plotXRange() const;
    // The curves of the plot area by their colours.
    std::vector<FoundCurve> findCurves() const;
    // The name a found curve takes: its legend's text when there is one and
    // it reads as a line of text, else nothing.
    QString legendName(const FoundCurve& curve);

    // One curve for each of `curves` (the current one takes the first when
    // it has no points yet; the others' markers are drawn in the colour
    // found), named after its legend when it has one, each extracted over the plot's X range from
    // its start as `settings` say (Step X or Points; the tolerance each
    // curve's pick measures), all as one step of the history. Returns the
    // report ("3 curves extracted, 612 points"); a cancelled extraction
    // stops there, keeping the curves done.
    QString extractCurves(const std::vector<FoundCurve>& curves, const ExtractRequest& settings);

private:
    TextReader& reader();
    // The points moved onto the page's own tick strokes, when it has them.
    void snapToTicks(AxisDetection& found) const;

    WorkDocument& document_;
    CalibrationSession& calibration_;
    EditController& edits_;
    ExtractCommands& extraction_;
    std::unique_ptr<TextReader> reader_;
};
