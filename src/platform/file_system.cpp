/*
 * Wraps the system's file calls so that each returns 0 or an errno value. Every step first asks
 * before(), and a nonzero answer becomes the step's result in place of the real call. Callers
 * reach the layer through current(), which a ScopedFileSystem can redirect for its lifetime.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace {

FileSystem& systemLayer() {
    static FileSystem layer;
    return layer;
}

// Null means that the system layer is in use. The pointer does not own its layer, which must
// outlive the scope that installed it.
FileSystem* g_layer = nullptr;

// Call it right after the failing call, before anything else can change errno. A zero errno
// becomes EIO, because 0 would read as success.
int lastError() {
    return errno != 0 ? errno : EIO;
}

}  // namespace

FileSystem& FileSystem::current() {
    return g_layer ? *g_layer : systemLayer();
}

int FileSystem::createNew(const QByteArray& path, mode_t mode, int& fd) {
    fd = -1;
    if (const int e = before(Step::Create, path)) {
        return e;
    }
    // O_EXCL makes an existing name fail with EEXIST, which DurableFile relies on to try again.
    // The umask still narrows `mode`: 0666 under 022 gives 0644.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    return fd < 0 ? lastError() : 0;
}

int FileSystem::setMode(int fd, mode_t mode) {
    if (const int e = before(Step::SetMode, {})) {
        return e;
    }
    return ::fchmod(fd, mode) == 0 ? 0 : lastError();
}

int FileSystem::write(int fd, const char* data, qint64 length) {
    if (const int e = before(Step::Write, {})) {
        return e;
    }
    // The system may take fewer bytes than asked: if 60 of 100 are written, the next round sends
    // the remaining 40. An interrupted call is repeated from the same place.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(length));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        data += n;
        length -= n;
    }
    return 0;
}

int FileSystem::sync(int fd) {
    if (const int e = before(Step::Sync, {})) {
        return e;
    }
    return ::fsync(fd) == 0 ? 0 : lastError();
}

int FileSystem::close(int fd) {
    // The descriptor is closed on this path too, so a caller must not use or close it again
    // whatever the result.
    if (const int e = before(Step::Close, {})) {
        ::close(fd);
        return e;
    }
    // The descriptor is gone even when close reports an error.
    return ::close(fd) == 0 ? 0 : lastError();
}

int FileSystem::rename(const QByteArray& from, const QByteArray& to) {
    if (const int e = before(Step::Rename, to)) {
        return e;
    }
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : lastError();
}

int FileSystem::remove(const QByteArray& path) {
    if (const int e = before(Step::Remove, path)) {
        return e;
    }
    // A file that is already gone counts as removed.
    return ::unlink(path.constData()) == 0 || errno == ENOENT ? 0 : lastError();
}

int FileSystem::syncFolder(const QByteArray& folder) {
    if (const int e = before(Step::SyncFolder, folder)) {
        return e;
    }
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    // The result is taken before the folder is closed, since close may overwrite errno.
    int result = ::fsync(fd) == 0 ? 0 : lastError();
    // Some file systems cannot flush a folder; their entries are as durable
    // as they get.
    if (result == EINVAL || result == ENOTSUP) {
        result = 0;
    }
    ::close(fd);
    return result;
}

// Remembers the layer it displaces, so scopes can nest; they must end in reverse order for the
// right one to come back.
ScopedFileSystem::ScopedFileSystem(FileSystem& layer) : previous_(g_layer) {
    g_layer = &layer;
}

ScopedFileSystem::~ScopedFileSystem() {
    g_layer = previous_;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void cannotCreate(const QString& path, const QString& reason) {
    // The system's words come without a full stop; the program's own have one.
    const bool ended = reason.endsWith(u'.') || reason.endsWith(u'!') || reason.endsWith(u'?');
    throw GrafeltoError(QStringLiteral("Cannot Create file ") + path + QStringLiteral(": ") +
                        reason + (ended ? QString() : QStringLiteral(".")));
}
