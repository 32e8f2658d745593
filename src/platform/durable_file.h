#pragma once

#include <QByteArray>
#include <QString>

#include "platform/content_hash.h"

// A file written whole or not at all. The bytes go to a temporary file in the
// target's folder, created with the mode of the file it will replace; commit()
// puts them on the disk, moves the temporary over the target and flushes the
// folder, so that after a failure or a crash the target is either the old file
// or the new one. A DurableFile that goes away uncommitted removes its
// temporary. Every failure throws GrafeltoError naming the target file and the
// system's reason, once.
class DurableFile {
public:
    // `tempName`, a bare name, fixes the temporary's name in the folder (a
    // stale file of that name is replaced); without it a fresh one is chosen.
    explicit DurableFile(const QString& path, const QString& tempName = {});
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    void write(const char* data, qint64 length);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // Puts every byte on the disk and closes the file; it then waits under
    // its temporary name for someone to move it into place. After this the
    // temporary is the caller's: the destructor no longer removes it.
    void finish();
    // finish(), then the move over the target and the folder flush.
    void commit();

    const QString& path() const { return path_; }
    const QString& tempPath() const { return tempPath_; }
    // The size and hash of every byte written so far.
    FileFingerprint fingerprint() const { return FileFingerprint{hash_.size(), hash_.digest()}; }

private:
    void flushBuffer();
    [[noreturn]] void fail(int error);

    QString path_;
    QString tempPath_;
    int fd_ = -1;
    bool finished_ = false;
    QByteArray buffer_;
    qint64 written_ = 0;    // bytes handed to the system so far
    qint64 scheduled_ = 0;  // of those, bytes already sent on to the disk
    ContentHash hash_;
};

// Writes a whole file through a DurableFile.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// The folder part of `path`, without a trailing separator.
QString folderOf(const QString& path);
