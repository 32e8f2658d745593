#pragma once

#include <QString>

#include <stdexcept>

#include "platform/user_dialogs.h"

// The error a service throws when it fails (a file, a decode, a conversion).
// Its text is the message the application's error report shows, so it is
// written for the user.
class GrafeltoError : public std::runtime_error {
public:
    explicit GrafeltoError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A refusal the user is told about in a message box of its own: the error's
// text with its own caption and icon, as the message was written. Services
// throw it where they used to show the box themselves; the error report
// shows it.
class UserNotice : public GrafeltoError {
public:
    UserNotice(const QString& text, const QString& caption, MsgIcon icon)
        : GrafeltoError(text), caption_(caption), icon_(icon) {}

    const QString& caption() const noexcept { return caption_; }
    MsgIcon icon() const noexcept { return icon_; }

private:
    QString caption_;
    MsgIcon icon_;
};

// The two arithmetic faults the program reports in the words users know.
inline const QString kFloatDivisionByZero = QStringLiteral("Floating point division by zero");
inline const QString kFloatInvalidOperation = QStringLiteral("Invalid floating point operation");
