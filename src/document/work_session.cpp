#include "document/work_session.h"

WorkSession::WorkSession() {
    // The calibration dialog takes the picture's clicks while it is shown.
    calibration.onDialogShown = [this](bool shown) { tools.setCalibrating(shown); };
}
