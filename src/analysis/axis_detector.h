#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "calibration/plot_type.h"

class TextReader;

// One tick mark of an axis with its label, when one was read.
struct AxisTick {
    // Where the tick's centre line meets the axis, along the axis: a picture
    // X for the X axis, a picture Y for the Y axis (pixel (i, j) has its
    // centre at (i, j)).
    double position = 0.0;
    QString text;                 // the label as read, empty when none
    std::optional<double> value;  // the label's number, when it is one
};

// An axis line of the plot and what is known of its scale.
struct DetectedAxis {
    bool found = false;
    double line = 0.0;  // the line's centre across it (a picture Y for the X axis)
    double from = 0.0;  // its extent along it
    double to = 0.0;
    std::vector<AxisTick> ticks;
    int labelsRead = 0;  // ticks whose label is a number
    // Whether the read labels agree with their ticks' places on one scale,
    // and that scale: value (its logarithm on a log axis) = offset + slope *
    // position.
    bool scaled = false;
    bool log = false;
    double offset = 0.0;
    double slope = 0.0;
    // The two labelled ticks farthest apart that the scale goes through:
    // their values, as the calibration takes them.
    double lowValue = 0.0;
    double highValue = 0.0;

    // The position of `value` on the scale.
    double positionOf(double value) const;
};

// A reference point for the calibration: a picture position and its data
// values.
struct DetectedPoint {
    QPointF pixel;
    double dataX = 0.0;
    double dataY = 0.0;
};

struct AxisDetection {
    DetectedAxis x;
    DetectedAxis y;
    // Set when both axes have a scale: the plot type and three reference
    // points where the lines of the outer labelled ticks cross.
    bool complete = false;
    PlotType plotType = PlotType::Linear;
    std::array<DetectedPoint, 3> points{};
    // The plot area: inside the axis lines, as far as they reach.
    QRect plotArea;
    // What was found when the detection is not complete, for the user
    // ("Found the X axis but no readable labels on the Y axis.").
    QString message;
};

// Finds the X axis (the lowest long straight dark line along a row that has
// tick marks) and the Y axis (the leftmost such line along a column), their
// tick marks to a fraction of a pixel, and their labels, which `reader`
// reads. Each axis's scale is the linear or logarithmic one that the most
// labels agree with to within a pixel (a misread label is left out); a scale
// needs two labels, and three when three or more were read, so that a
// single misread label cannot set it. Axes are taken to be upright.
// Without a reader only the lines, ticks and plot area are found.
//
// A page that writes its text (a PDF's words, in picture coordinates) is
// read from that text instead, exactly: the words within a label's box
// are its label, a raised last word its exponent; a box no word lies in
// is read by `reader`.
struct PageWord {
    QRectF box;
    QString text;
};
AxisDetection detectAxes(const QImage& picture, TextReader* reader,
                         const std::vector<PageWord>* words = nullptr);

// The number a tick label writes: "0.5", "-2" (with a minus sign or a
// hyphen), "1,000" (a comma before three digits groups thousands; before
// other counts it is a decimal point), "1e3", "1E+03". Nothing for other
// text.
std::optional<double> labelNumber(const QString& text);
