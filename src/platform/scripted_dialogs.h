#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/user_dialogs.h"

// Dialogs for tests: answers are queued beforehand and every request is
// recorded, so a test can check the text, caption, buttons and icon of each
// message. A message with no queued answer gets OK (or Cancel for a
// question); a file, colour, form or print dialog with no queued answer is
// cancelled.
class ScriptedDialogs final : public UserDialogs {
public:
    struct Message {
        QString text;
        QString caption;
        MsgButtons buttons;
        MsgIcon icon;
    };

    // Queued answers, taken first in, first out.
    void answer(MsgResult result) { messageAnswers.push_back(result); }
    void chooseFile(const QString& path, int filterIndex = 1) {
        fileAnswers.push_back(FileDialogResult{path, filterIndex});
    }
    void cancelFile() { fileAnswers.push_back(std::nullopt); }
    void pickColor(TColor color) { colorAnswers.push_back(color); }
    void cancelColor() { colorAnswers.push_back(std::nullopt); }
    void fillForm(const QStringList& texts) { formAnswers.push_back(texts); }
    void cancelForm() { formAnswers.push_back(std::nullopt); }
    void acceptPrint(bool accept = true) { printAnswers.push_back(accept); }

    MsgResult message(const QString& text, const QString& caption, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<TColor> chooseColor(TColor initial) override;
    std::optional<QStringList> textForm(const TextFormRequest& request) override;
    bool printDialog(QPrinter& printer) override;
    bool printerSetup(QPrinter& printer) override;
    // Runs the work at once on the calling thread; it counts as cancelled
    // from its `cancelLongWorkAt`-th progress report on (never while < 0).
    bool runLongWork(const LongWorkRequest& request,
                     const std::function<void(WorkProgress&)>& work) override;
    std::vector<LongWorkRequest> longWorkRequests;
    int cancelLongWorkAt = -1;

    // What was shown, in order.
    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<TextFormRequest> formRequests;
    std::vector<TColor> colorRequests;  // the colour each colour dialog opened on
    int printDialogs = 0;
    int printerSetups = 0;

    // Optional hook run when a print dialog is accepted, to choose the output
    // (for instance a PDF file) the way a user would in the dialog.
    std::function<void(QPrinter&)> configurePrinter;

    // The texts of all messages shown so far.
    QStringList messageTexts() const;
    void clear();

    std::deque<MsgResult> messageAnswers;
    std::deque<std::optional<FileDialogResult>> fileAnswers;
    std::deque<std::optional<TColor>> colorAnswers;
    std::deque<std::optional<QStringList>> formAnswers;
    std::deque<bool> printAnswers;

protected:
    std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request) override;

private:
    // The next queued print answer, with the printer configured when accepted.
    bool answerPrint(QPrinter& printer);
};
