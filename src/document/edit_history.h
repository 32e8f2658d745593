#pragma once

#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

#include "platform/types.h"

// One captured point as the work holds it: the pixel its marker is on, the
// texts of its table row and the exact picture position it was taken at.
struct PointEntry {
    TPoint pixel{};
    QString x;
    QString y;
    QPointF exact;
    friend bool operator==(const PointEntry&, const PointEntry&) = default;
};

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

// The steps of one piece of work, for Undo and Redo. Each step keeps the
// state before and after it; undoing goes back to the first, redoing forward
// to the second. A new step drops the steps undone before it.
class EditHistory final {
public:
    void clear();
    void record(EditState before, EditState after);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The state to go back to; the step counts as undone. Only when canUndo.
    const EditState& undo();
    // The state to go forward to; the step counts as done. Only when canRedo.
    const EditState& redo();
    // The last step done, when it is the last of all: nullptr otherwise.
    const EditState* lastBefore() const;
    const EditState* lastAfter() const;
    // Forgets the last step as if it had never been (only when lastBefore()).
    void dropLast();

private:
    struct Step {
        EditState before;
        EditState after;
    };
    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0 .. done_) are done
};
