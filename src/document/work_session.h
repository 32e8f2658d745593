#pragma once

#include "document/calibration_session.h"
#include "document/capture_controller.h"
#include "document/chart_commands.h"
#include "document/edit_controller.h"
#include "document/export_commands.h"
#include "document/extract_commands.h"
#include "document/image_commands.h"
#include "document/picture_tool.h"
#include "document/pointer_tracker.h"
#include "document/project_commands.h"
#include "document/work_document.h"

// A piece of work with everything that changes it: the document, the
// controllers and commands, and the tools the picture's mouse goes to. The
// main window is handed one and shows it; a test or a run without a window
// uses one the same way.
class WorkSession final {
public:
    WorkSession();
    WorkSession(const WorkSession&) = delete;
    WorkSession& operator=(const WorkSession&) = delete;

    WorkDocument document;
    CalibrationSession calibration{document};
    CaptureController capture{document, calibration};
    PointerTracker pointer{document, calibration};
    ImageCommands images{document, calibration};
    ProjectCommands projects{document, calibration, capture};
    ExportCommands exports{document};
    EditController edits{document, calibration, capture};
    ExtractCommands extraction{document, calibration, edits};
    ChartCommands charts{document, calibration, edits, extraction};

    CaptureTool captureTool{edits};
    CalibrationTool calibrationTool{document, calibration};
    PictureTools tools{captureTool, calibrationTool};
};
