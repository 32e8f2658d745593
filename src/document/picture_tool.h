#pragma once

#include <Qt>

class CalibrationSession;
class EditController;
class WorkDocument;

// What a press, a move and a release on the picture mean, for one way of
// working with it. Positions are in picture coordinates (whole numbers at
// pixel centres, between them when the view is zoomed in).
class PictureTool {
public:
    PictureTool() = default;
    PictureTool(const PictureTool&) = delete;
    PictureTool& operator=(const PictureTool&) = delete;
    virtual ~PictureTool() = default;

    virtual void press(Qt::MouseButton button, double x, double y) = 0;
    // The pointer moved (with or without a button held).
    virtual void move(double /*x*/, double /*y*/) {}
    virtual void release(Qt::MouseButton /*button*/, double /*x*/, double /*y*/) {}
    // A whole click where nothing can be held or dragged (in the magnifier).
    virtual void click(Qt::MouseButton button, double x, double y) {
        press(button, x, y);
        release(button, x, y);
    }
};

// Capturing: a left press captures a point or takes hold of the selected
// point's marker to drag it, a right press takes the last point back; each
// change of the points is one step of the edit history.
class CaptureTool final : public PictureTool {
public:
    explicit CaptureTool(EditController& edits) : edits_(edits) {}
    void press(Qt::MouseButton button, double x, double y) override;
    void move(double x, double y) override;
    void release(Qt::MouseButton button, double x, double y) override;
    void click(Qt::MouseButton button, double x, double y) override;

private:
    EditController& edits_;
};

// Calibrating: a left press places the next reference point, a right press
// takes the last one back. Either changes the work.
class CalibrationTool final : public PictureTool {
public:
    CalibrationTool(WorkDocument& document, CalibrationSession& calibration)
        : document_(document), calibration_(calibration) {}
    void press(Qt::MouseButton button, double x, double y) override;

private:
    WorkDocument& document_;
    CalibrationSession& calibration_;
};

// Which tool the picture's mouse goes to. Capturing unless a dialog that
// works on the picture is open: the calibration dialog takes the clicks
// while it is shown, and otherwise a dialog may lend a tool of its own (the
// curve extraction's colour pick) for as long as it is shown. The dialogs
// say when they open and close; nothing asks which one is visible.
class PictureTools final {
public:
    PictureTools(PictureTool& capture, PictureTool& calibration)
        : capture_(capture), calibration_(calibration) {}
    PictureTools(const PictureTools&) = delete;
    PictureTools& operator=(const PictureTools&) = delete;

    void setCalibrating(bool calibrating) { calibrating_ = calibrating; }
    bool calibrating() const { return calibrating_; }
    // `tool` takes the clicks while no calibration is on; nullptr hands
    // them back to capturing.
    void lend(PictureTool* tool) { lent_ = tool; }

    PictureTool& active() const {
        return calibrating_ ? calibration_ : lent_ != nullptr ? *lent_ : capture_;
    }
    void press(Qt::MouseButton button, double x, double y) { active().press(button, x, y); }
    void move(double x, double y) { active().move(x, y); }
    void release(Qt::MouseButton button, double x, double y) { active().release(button, x, y); }
    void click(Qt::MouseButton button, double x, double y) { active().click(button, x, y); }

private:
    PictureTool& capture_;
    PictureTool& calibration_;
    PictureTool* lent_ = nullptr;
    bool calibrating_ = false;
};
