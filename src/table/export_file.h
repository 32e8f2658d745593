#pragma once

#include <QByteArray>
#include <QString>

// Writes an export file whole or not at all: the bytes go to a temporary file
// beside `path`, which then replaces it, so a failure never leaves half a
// file. Throws GrafeltoError ("Cannot Create file <path>: <reason>") when the
// file cannot be created or written.
void writeExportFile(const QString& path, const QByteArray& bytes);
