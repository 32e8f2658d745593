#pragma once

#include <QString>

class CalibrationSession;
class CaptureController;
class WorkDocument;

// Saving the work as a project set and opening one into the work.
class ProjectCommands final {
public:
    ProjectCommands(WorkDocument& document, CalibrationSession& calibration,
                    CaptureController& capture);

    // File > Save Project As: the save dialog, then ProjectSaveAsAccept().
    void ProjectSaveAsExecute();
    void ProjectSaveAsAccept(const QString& path);

    // File > Open Project File: the open dialog, then FileProjectOpenAccept().
    void FileProjectOpenExecute();
    // Reads and checks the whole set first, so that a project that cannot be
    // read leaves the work exactly as it was; then puts it into the work,
    // solves its calibration under the plot type in force and draws the
    // markers the switches ask for.
    void FileProjectOpenAccept(const QString& path);

private:
    WorkDocument& document_;
    CalibrationSession& calibration_;
    CaptureController& capture_;
};
