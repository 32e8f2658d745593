/*
 * Holds the dialogs in use as one process-wide pointer, along with the parts of the interface that
 * need no screen: the change of working folder after a file dialog, and long work run in place.
 */
#include "platform/user_dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {
UserDialogs* current = nullptr;
}  // namespace

std::optional<FileDialogResult> UserDialogs::fileDialog(const FileDialogRequest& request) {
    auto result = runFileDialog(request);
    // A cancelled dialog leaves the working folder as it was.
    if (result) {
        QDir::setCurrent(QFileInfo(result->path).absolutePath());
    }
    return result;
}

UserDialogs& dialogs() {
    if (current == nullptr) {
        // A programming fault: every main installs its dialogs first.
        std::fputs("grafelto: no dialogs installed\n", stderr);
        std::abort();
    }
    return *current;
}

// The pointer is kept but not owned: the object must outlive its use here, and null makes the next
// dialogs() abort.
void setDialogs(UserDialogs* dialogs) {
    current = dialogs;
}

bool UserDialogs::runLongWork(const LongWorkRequest& /*request*/,
                              const std::function<void(WorkProgress&)>& work) {
    struct Quiet final : WorkProgress {
        void setProgress(std::int64_t, std::int64_t) override {}
        bool cancelled() const override { return false; }
    } progress;
    work(progress);
    return true;
}
