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
    // Save Project As, offering the last project's name; true when the set
    // was saved.
    bool saveProjectAs();

    // Before the work is put away: when it changed since the last project
    // save or open, asks whether to save it. Yes saves it as a project and
    // goes on only when that succeeded; No goes on; Cancel, or a cancelled
    // save dialog, keeps the work. True to go on.
    bool mayDiscardWork();

    // File > Open Project File: the open dialog, then FileProjectOpenAccept().
    void FileProjectOpenExecute();
    // Reads and checks the whole set first, so that a project that cannot be
    // read leaves the work exactly as it was; then puts it into the work,
    // solves its calibration under the plot type in force and draws the
    // markers the switches ask for.
    void FileProjectOpenAccept(const QString& path);

private:
    bool save(const QString& path);

    WorkDocument& document_;
    CalibrationSession& calibration_;
    CaptureController& capture_;
};
