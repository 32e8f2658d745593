#pragma once

#include <QString>

#include <memory>

class TCalibrateForm;
class TForm1;
class TZoomForm;
class WorkRecovery;
class WorkSession;

// The program's five windows, created once in this order and kept until the
// program ends. The main window owns the other four.
struct Windows {
    // The work the windows show; it outlives them.
    std::unique_ptr<WorkSession> session;
    std::unique_ptr<TForm1> Form1;
    TCalibrateForm* CalibrateForm = nullptr;
    TZoomForm* ZoomForm = nullptr;

    Windows();
    Windows(Windows&&) noexcept;
    Windows& operator=(Windows&&) noexcept;
    ~Windows();
};

// Creates the five windows: Form1 (its creation step runs first), then the
// calibration dialog (hidden), the magnifier (shown), the About box and the
// column-label dialog. The main window is not shown yet.
Windows createWindows();

// Shows the windows as the program starts: the main window maximised, the
// magnifier beside it.
void showAtStart(Windows& windows);

// Holds Qt's global thread pool to one thread for the first
// kStartingPoolMs of the event loop, while the windows are first painted,
// then gives it a thread per core again (showAtStart does this).
constexpr int kStartingPoolMs = 1000;
void holdThreadPoolWhileStarting();

// Opens the file named on the command line once the event loop runs, as a
// drop would: a project when its name ends in ".ppr", a picture otherwise,
// with the messages and error reports of the open commands.
void openAtStart(Windows& windows, const QString& file);

// Offers the unsaved work a program left behind, once the event loop runs.
void offerRecoveryAtStart(Windows& windows, WorkRecovery& recovery);
