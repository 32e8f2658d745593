#include "platform/whole_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace {

[[noreturn]] void cannotOpen(const QString& path, const QString& reason) {
    throw FileOpenError(path, reason);
}

QString tooLarge(qint64 maxSize) {
    return QStringLiteral("It is larger than the %1 bytes such a file can hold.").arg(maxSize);
}

// The system's words, ended as a sentence like the program's own reasons.
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error)) + u'.';
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

QByteArray readWholeFile(const QString& path, qint64 maxSize, SymlinkPolicy symlinks) {
    // O_NONBLOCK keeps a pipe from blocking the open until a writer comes;
    // the descriptor is checked with fstat, so what is read is what was
    // checked.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (symlinks == SymlinkPolicy::Refuse) {
        flags |= O_NOFOLLOW;
    }
    const QByteArray native = QFile::encodeName(path);
    Descriptor file{::open(native.constData(), flags)};
    if (file.fd < 0) {
        const int error = errno;
        cannotOpen(path,
                   error == ELOOP ? QStringLiteral("It is a symbolic link.") : systemError(error));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        cannotOpen(path, systemError(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        cannotOpen(path, QStringLiteral("It is not a regular file."));
    }
    if (info.st_size > maxSize) {
        cannotOpen(path, tooLarge(maxSize));
    }
    // The size may change while the file is read: read until the end, but
    // never past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxSize) {
                cannotOpen(path, tooLarge(maxSize));
            }
            bytes.resize(qsizetype(std::min<qint64>(maxSize + 1, used * 2 + 4096)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + used, std::size_t(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw GrafeltoError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(path, systemError(errno)));
        }
        if (n == 0) {
            break;
        }
        used += n;
    }
    if (used > maxSize) {
        cannotOpen(path, tooLarge(maxSize));
    }
    bytes.truncate(qsizetype(used));
    return bytes;
}
