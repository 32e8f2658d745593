/*
 * Answers each dialog request at once with a fixed or offered value, so a caller that would wait
 * for a user goes straight on. The one state is the latest message text: message() overwrites it,
 * and takeLastMessage() hands it over and leaves it empty.
 */
#include "platform/batch_dialogs.h"

#include <utility>

MsgResult BatchDialogs::message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) {
    lastMessage_ = text;
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return MsgResult::Cancel;
}

std::optional<TColor> BatchDialogs::chooseColor(TColor) {
    return std::nullopt;
}

std::optional<QStringList> BatchDialogs::textForm(const TextFormRequest& request) {
    QStringList texts;
    for (qsizetype i = 0; i < request.labels.size(); ++i) {
        // A label with no matching value gets an empty string, since value() checks the index.
        texts << request.values.value(i);
    }
    // The ticks follow the texts: two labels and one check give three entries.
    for (qsizetype i = 0; i < request.checks.size(); ++i) {
        texts << (request.checksTicked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return texts;
}

bool BatchDialogs::printDialog(QPrinter&) {
    return false;
}

bool BatchDialogs::printerSetup(QPrinter&) {
    return false;
}

QString BatchDialogs::takeLastMessage() {
    return std::exchange(lastMessage_, QString());
}

std::optional<FileDialogResult> BatchDialogs::runFileDialog(const FileDialogRequest&) {
    return std::nullopt;
}
