/*
 * Plays the part of the user without showing anything: a call first records its request or counts
 * it, then takes the front entry of the matching answer queue, and with that queue empty it falls
 * back to a dismissing answer. Each kind of dialog has its own queue, except that print and
 * printer setup share one through answerPrint, so their answers must be queued in the order the
 * dialogs will open. Long work takes no queued answer: it runs at once, steered by
 * cancelLongWorkAt.
 */
#include "platform/scripted_dialogs.h"

MsgResult ScriptedDialogs::message(const QString& text, const QString& caption, MsgButtons buttons,
                                   MsgIcon icon) {
    messages.push_back(Message{text, caption, buttons, icon});
    if (!messageAnswers.empty()) {
        MsgResult r = messageAnswers.front();
        messageAnswers.pop_front();
        return r;
    }
    // A yes/no question has no Cancel button, so its unanswered result is No.
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
        return MsgResult::Cancel;
    }
    return MsgResult::Cancel;
}

std::optional<FileDialogResult> ScriptedDialogs::runFileDialog(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    // The entry is copied out before pop_front destroys it. A queued cancel is an empty optional,
    // and it is used up just as a chosen file is.
    const bool confirmed = fileAnswers.front().has_value();
    FileDialogResult answer = confirmed ? *fileAnswers.front() : FileDialogResult{QString(), 0};
    fileAnswers.pop_front();
    if (!confirmed) {
        return std::nullopt;
    }
    return answer;
}

std::optional<TColor> ScriptedDialogs::chooseColor(TColor initial) {
    colorRequests.push_back(initial);
    if (colorAnswers.empty()) {
        return std::nullopt;
    }
    auto r = colorAnswers.front();
    colorAnswers.pop_front();
    return r;
}

std::optional<QStringList> ScriptedDialogs::textForm(const TextFormRequest& request) {
    formRequests.push_back(request);
    if (formAnswers.empty()) {
        return std::nullopt;
    }
    const bool filled = formAnswers.front().has_value();
    QStringList texts = filled ? *formAnswers.front() : QStringList();
    formAnswers.pop_front();
    if (!filled) {
        return std::nullopt;
    }
    return texts;
}

bool ScriptedDialogs::answerPrint(QPrinter& printer) {
    bool accept = false;
    if (!printAnswers.empty()) {
        accept = printAnswers.front();
        printAnswers.pop_front();
    }
    // The hook runs before the return, so the caller already finds the printer set up when it sees
    // true.
    if (accept && configurePrinter) {
        configurePrinter(printer);
    }
    return accept;
}

bool ScriptedDialogs::printDialog(QPrinter& printer) {
    ++printDialogs;
    return answerPrint(printer);
}

bool ScriptedDialogs::printerSetup(QPrinter& printer) {
    ++printerSetups;
    return answerPrint(printer);
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList out;
    for (const auto& m : messages) {
        out << m.text;
    }
    return out;
}

// Drops both the records and the unused answers, but leaves configurePrinter in place.
void ScriptedDialogs::clear() {
    messages.clear();
    fileRequests.clear();
    colorRequests.clear();
    formRequests.clear();
    longWorkRequests.clear();
    cancelLongWorkAt = -1;
    printDialogs = 0;
    printerSetups = 0;
    messageAnswers.clear();
    fileAnswers.clear();
    colorAnswers.clear();
    formAnswers.clear();
    printAnswers.clear();
}

bool ScriptedDialogs::runLongWork(const LongWorkRequest& request,
                                  const std::function<void(WorkProgress&)>& work) {
    longWorkRequests.push_back(request);
    struct Scripted final : WorkProgress {
        int reports = 0;
        int cancelAt = -1;
        void setProgress(std::int64_t, std::int64_t) override { ++reports; }
        // With cancelAt 2 the first report leaves this false and the second makes it true; reports
        // only grow, so it stays true. With 0 the work is cancelled before its first report.
        bool cancelled() const override { return cancelAt >= 0 && reports >= cancelAt; }
    } progress;
    progress.cancelAt = cancelLongWorkAt;
    try {
        work(progress);
    } catch (...) {
        // Once cancelled, an exception counts as the work's way of stopping and ends here; before
        // that it is a real failure and goes on to the caller.
        if (!progress.cancelled()) {
            throw;
        }
    }
    // Work that ignores the cancellation and runs to its end still gives false.
    return !progress.cancelled();
}
