#pragma once

#include "platform/user_dialogs.h"

// Dialogs for a run without a window: nobody is there to answer, so each
// form takes the values it offers (a PDF's first page at the default
// resolution), a question the answer that does the least (Cancel, or No),
// and file, colour and
// print dialogs are cancelled. A message is kept, not shown: the run
// reports the last one as the reason a file failed.
class BatchDialogs final : public UserDialogs {
public:
    MsgResult message(const QString& text, const QString& caption, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<TColor> chooseColor(TColor initial) override;
    std::optional<QStringList> textForm(const TextFormRequest& request) override;
    bool printDialog(QPrinter& printer) override;
    bool printerSetup(QPrinter& printer) override;

    // The last message's text, and taking it away.
    QString takeLastMessage();

protected:
    std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request) override;

private:
    QString lastMessage_;
};
