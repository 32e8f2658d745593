#pragma once

#include "platform/user_dialogs.h"

// The program's dialogs: Qt's message boxes, file, colour and print dialogs,
// each owned by the active window.
class QtDialogs final : public UserDialogs {
public:
    MsgResult message(const QString& text, const QString& caption, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<TColor> chooseColor(TColor initial) override;
    std::optional<QStringList> textForm(const TextFormRequest& request) override;
    bool printDialog(QPrinter& printer) override;
    bool printerSetup(QPrinter& printer) override;
    bool runLongWork(const LongWorkRequest& request,
                     const std::function<void(WorkProgress&)>& work) override;

protected:
    std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request) override;
};

// The Qt name filter ("Label (*.a *.b)") for one label and pattern pair of a
// file dialog request.
QString qtNameFilter(const QString& label, const QString& patterns);
