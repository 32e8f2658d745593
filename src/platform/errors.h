#pragma once

#include <QString>

#include <stdexcept>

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

// The two arithmetic faults the program reports in the words users know.
inline const QString kFloatDivisionByZero = QStringLiteral("Floating point division by zero");
inline const QString kFloatInvalidOperation = QStringLiteral("Invalid floating point operation");
