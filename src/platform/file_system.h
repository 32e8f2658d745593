#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The operations through which the program changes files on the disk. Each
// call is one step that either succeeds (0) or fails with the system's error
// number. Tests put a layer of their own in place to fail a chosen step or to
// stop the process there.
class FileSystem {
public:
    FileSystem() = default;
    virtual ~FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Creates a file that must not exist yet; `fd` receives its descriptor.
    int createNew(const QByteArray& path, mode_t mode, int& fd);
    int setMode(int fd, mode_t mode);
    // Writes all `length` bytes.
    int write(int fd, const char* data, qint64 length);
    // Puts the file's bytes on the disk.
    int sync(int fd);
    int close(int fd);
    int rename(const QByteArray& from, const QByteArray& to);
    // Removes a file; one that is not there is no error.
    int remove(const QByteArray& path);
    // Puts the folder's entries (names created, renamed, removed) on the disk.
    int syncFolder(const QByteArray& folder);

    // The layer in use.
    static FileSystem& current();

protected:
    enum class Step { Create, SetMode, Write, Sync, Close, Rename, Remove, SyncFolder };
    // Called before every step; a non-zero result fails it with that errno.
    virtual int before(Step, const QByteArray& /*path*/) { return 0; }
};

// Makes `layer` the layer in use until this goes away (tests only).
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& layer);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

// The system's words for an error number ("No space left on device").
QString systemReason(int error);

// The one error every failed write raises: it names the file and the reason.
[[noreturn]] void cannotCreate(const QString& path, const QString& reason);
