#pragma once

#include <QByteArray>
#include <QString>

#include "platform/errors.h"

// Reading a file in one piece: the one reader of whole files, capped.

enum class SymlinkPolicy { Follow, Refuse };

// The error of a file that cannot be read: "Cannot open file "<path>".
// <reason>", with the reason alone for callers that word it their own way.
class FileOpenError final : public GrafeltoError {
public:
    FileOpenError(const QString& path, const QString& reason)
        : GrafeltoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason)),
          reason_(reason) {}
    const QString& reason() const noexcept { return reason_; }

private:
    QString reason_;
};

// Reads a whole file into memory. Only a regular file no larger than
// `maxSize` bytes is read: a folder, a device or a pipe is refused without
// waiting on it, and with SymlinkPolicy::Refuse so is a symbolic link, so that
// a name can never lead the read anywhere else. Throws GrafeltoError naming
// the file when it cannot be opened or read, or breaks one of these rules.
QByteArray readWholeFile(const QString& path, qint64 maxSize,
                         SymlinkPolicy symlinks = SymlinkPolicy::Follow);

// (Writing a whole file: writeWholeFile in platform/durable_file.h.)
