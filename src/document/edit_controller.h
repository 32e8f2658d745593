#pragma once

#include <Qt>

#include <functional>
#include <optional>
#include <vector>

#include "document/edit_history.h"
#include "platform/types.h"

class CalibrationSession;
class CaptureController;
class WorkDocument;

// Edits of the captured points as steps that Undo and Redo walk through: a
// capture and a right-click undo (through the capture controller), Delete
// Point, moving a point by keys or by dragging its marker, and any other
// change to the table wrapped in recordChange (a relabelling). Each step
// keeps the points and the table's labels before and after it; going to
// either takes the markers off from the first point that differs, last
// drawn first, and draws them again over the picture's own pixels, so the
// picture, the strips and the table are exactly what capturing those points
// in order would have given.
class EditController final {
public:
    EditController(WorkDocument& document, CalibrationSession& calibration,
                   CaptureController& capture);

    // A press on the picture (Image1MouseDown). A left press on the centre of
    // the marker of the one selected row takes hold of that point: moving the
    // pointer further than a couple of pixels drags it, releasing without
    // such a move captures a point there as any click does. Any other press
    // goes to the capture controller, and what it changes in the points is
    // one step.
    void press(Qt::MouseButton button, double x, double y);
    // A whole click that can hold no point (in the magnifier): a capture or
    // a right-click undo, as one step.
    void click(Qt::MouseButton button, double x, double y);
    // The pointer moved while a drag holds a point: the point, its values and
    // its marker follow.
    void dragTo(int x, int y);
    // The left button went up: the drag, if it moved the point, is one step
    // (or the capture, if it did not).
    void release();
    bool dragging() const { return drag_.has_value(); }

    // Edit > Undo and Edit > Redo.
    void Undo();
    void Redo();
    // Edit > Delete Point: the points of the selected rows go; the rows
    // below close up and their markers take their new numbers.
    void DeletePointClick();
    // Moves the point of the one selected row by (dx, dy) picture pixels,
    // kept on the picture; its values are mapped again.
    void moveSelectedPoint(int dx, int dy);
    // A double click at (x, y): on a point's marker (within `reach` picture
    // pixels of its centre) it selects that point's row, and the point the
    // double click's first press captured there is taken back as if it had
    // never been. True when a row was selected.
    bool selectPointAt(double x, double y, double reach);
    // The points of the selected rows, for the picture to ring their markers.
    std::vector<TPoint> selectedPoints() const;
    // Runs `change` (a dialog that may change the table's labels) and keeps
    // what it changed as one step.
    void recordChange(const std::function<void()>& change);

    // Curve commands, each one step of the history: a new curve after the
    // others, made current; a curve renamed; a curve deleted with its
    // points (never the last one); another curve made current (no step).
    void newCurve(const CurveInfo& info);
    void renameCurve(int curve, const QString& name);
    void deleteCurve(int curve);
    void selectCurve(int curve);

    // The steps recorded from beginGroup() to endGroup() are undone and
    // redone as one.
    void beginGroup();
    void endGroup();

    // The points and labels as the document holds them now.
    EditState current() const;
    // Makes the document hold `target`, markers and all.
    void apply(const EditState& target);

private:
    // The data row whose point the move commands act on: the selection when
    // it is one row holding a point, otherwise 0.
    int selectedPointRow() const;
    // `row`'s point moved to (x, y) with its values mapped there; nullopt,
    // with a message when `tell`, when the values there cannot be recorded.
    std::optional<PointEntry> movedTo(int row, int x, int y, bool tell) const;
    void record(const EditState& before);
    void record(EditStep step);
    // Undoes (`back`) or redoes a step.
    void applyStep(const EditStep& step, bool back);
    void applyLabels(const TableLabels& labels);
    TableLabels labels() const;
    // A press that may capture a point or take the last one back, kept as
    // the step it made.
    void capture(Qt::MouseButton button, double x, double y);

    // The steps of the group being recorded, while one is.
    std::optional<std::vector<EditStep>> group_;

    struct Drag {
        int row = 0;
        PointEntry before;
        TPoint press{};
        // The exact position pressed, which a press and release without a
        // move captures.
        double exactX = 0;
        double exactY = 0;
        bool moving = false;
    };

    WorkDocument& document_;
    CalibrationSession& calibration_;
    CaptureController& capture_;
    std::optional<Drag> drag_;
};
