#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

class QPrinter;

// Every message box, question, file dialog, colour dialog and print dialog of
// the program goes through this one interface: the program installs the Qt
// implementation, tests install ScriptedDialogs and answer without a screen.

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgResult { OK, Cancel, Yes, No };
// The icon words the program's messages use. Warning and Exclamation show the
// same picture, and so do Error and Stop; they stay apart so that each message
// keeps the word it was written with.
enum class MsgIcon { None, Information, Warning, Exclamation, Error, Stop };

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;                  // empty: the platform's default title
    QStringList filters;            // pairs of label and patterns: {"Bitmap File", "*.bmp", ...}
    int filterIndex = 1;            // the filter selected at start, counted from 1
    QString defaultExt;             // appended to a name typed without an extension
    QString fileName;               // the name the dialog offers at start (save), or empty
    bool mustExist = false;         // open: the chosen file must exist
    bool confirmOverwrite = false;  // save: ask before replacing a file
};

// A small form of one-line edits, each under its label, with OK and Cancel.
struct TextFormRequest {
    QString title;
    QStringList labels;
    QStringList values;  // the text each edit starts with; missing ones start empty
    QString note;        // a line under the edits, or empty
    // Check boxes under the edits, unticked at start; the answer holds, after
    // the edits' texts, "1" for each ticked box and "0" for each other.
    QStringList checks;
    // The boxes ticked at start instead, and a swatch of each colour here
    // beside the box of the same place.
    bool checksTicked = false;
    std::vector<TColor> checkColours;
    // The OK button's caption, when not "OK".
    QString okText;
};

// What long work reports while it runs and how it learns that the user
// cancelled it. Called from the work's own thread.
class WorkProgress {
public:
    WorkProgress() = default;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;
    virtual ~WorkProgress() = default;
    // `done` of `total` steps are done.
    virtual void setProgress(std::int64_t done, std::int64_t total) = 0;
    virtual bool cancelled() const = 0;
};

// Work that may take longer than a moment: a picture decoded, a curve
// extracted.
struct LongWorkRequest {
    QString title;  // the progress window's title
    QString label;  // what it says is going on
};

struct FileDialogResult {
    QString path;     // absolute path of the chosen file
    int filterIndex;  // the filter in force when the user confirmed, counted from 1
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A modal message box or question. Returns the button pressed.
    virtual MsgResult message(const QString& text, const QString& caption, MsgButtons buttons,
                              MsgIcon icon) = 0;

    // A file dialog. A confirmed choice makes the folder of the chosen file
    // the process's working folder, where bare companion names are resolved.
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request);

    // The colour dialog, opening on `initial`; nullopt when cancelled.
    virtual std::optional<TColor> chooseColor(TColor initial) = 0;

    // The form; the texts of its edits in order when confirmed, nullopt
    // when cancelled.
    virtual std::optional<QStringList> textForm(const TextFormRequest& request) = 0;

    // The print dialog and the printer set-up dialog, both working on the
    // application's printer; false when cancelled.
    virtual bool printDialog(QPrinter& printer) = 0;
    virtual bool printerSetup(QPrinter& printer) = 0;

    // Runs `work` and returns once it is done: false when the user cancelled
    // it (the work then stops at its next look at `cancelled()`, its result
    // is not to be used, and what it throws on its way out is dropped). The
    // program runs it off the window's thread
    // and, when it takes more than half a second, shows its progress with a
    // Cancel button; the window takes no input meanwhile. `work` must touch
    // nothing that the window's thread uses. What it throws is thrown here.
    // This base runs it on the calling thread, never cancelled.
    virtual bool runLongWork(const LongWorkRequest& request,
                             const std::function<void(WorkProgress&)>& work);

protected:
    virtual std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request) = 0;
};

// The dialogs in use. The program and the test mains install one at start.
UserDialogs& dialogs();
void setDialogs(UserDialogs* dialogs);

// Shorthand for a message box with only an OK button.
inline void showMessage(const QString& text, const QString& caption, MsgIcon icon) {
    dialogs().message(text, caption, MsgButtons::OK, icon);
}
