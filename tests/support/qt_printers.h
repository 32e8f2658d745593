#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show a QString in a failure message as its text rather
// than as a list of bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
