#pragma once

#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

#include "document/curve_info.h"
#include "platform/types.h"
#include "workspace/point_entry.h"


// The headers of the data table's X and Y columns and their widths.
struct TableLabels {
    QString x;
    QString y;
    int widthX = 0;
    int widthY = 0;
    friend bool operator==(const TableLabels&, const TableLabels&) = default;
};

// Everything an edit of the points can change, in a form that is cheap to
// keep: the picture, the strips and the marker record follow from it, since
// drawing the same points in the same order over the same picture gives the
// same pixels.
struct EditState {
    std::vector<PointEntry> points;  // point n is points[n - 1]
    TableLabels labels;
    friend bool operator==(const EditState&, const EditState&) = default;
};

// One step of the work as what it changed: the points from index `at`
// (point at + 1) that it took away and those it put in their place, and the
// table's labels before and after. A step costs what it changed, not what
// the work holds: a capture keeps one point, whatever came before it.
struct EditStep {
    // The curve whose points changed, or that the curve change was to.
    int curve = 0;
    std::size_t at = 0;
    std::vector<PointEntry> removed;
    std::vector<PointEntry> inserted;
    TableLabels labelsBefore;
    TableLabels labelsAfter;
    // A step may instead add a curve (curveAfter), rename it (curveBefore
    // to curveAfter) or remove it (curveBefore, with its points in
    // `removed`).
    enum class CurveChange { None, Added, Renamed, Removed };
    CurveChange curveChange = CurveChange::None;
    CurveInfo curveBefore;
    CurveInfo curveAfter;
    // Or it is a group of steps, done in order and undone in reverse, as
    // one (Find Curves: the curves made and their extractions).
    std::vector<EditStep> group;

    // The step from `before` to `after`: what lies between the points
    // they share at the start and at the end.
    static EditStep between(const EditState& before, const EditState& after);
    bool changesNothing() const {
        return curveChange == CurveChange::None && group.empty() && removed == inserted &&
               labelsBefore == labelsAfter;
    }
};

// The steps of one piece of work, for Undo and Redo; undoing a step puts
// back what it removed, redoing it puts in again what it inserted. A new
// step drops the steps undone before it.
class EditHistory final {
public:
    void clear();
    void record(EditStep step);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step to undo; it counts as undone. Only when canUndo.
    const EditStep& undo();
    // The step to redo; it counts as done. Only when canRedo.
    const EditStep& redo();
    // The last step done, when it is the last of all: nullptr otherwise.
    const EditStep* last() const;
    // Forgets the last step as if it had never been (only when last()).
    void dropLast();

private:
    std::vector<EditStep> steps_;
    std::size_t done_ = 0;  // steps_[0 .. done_) are done
};
