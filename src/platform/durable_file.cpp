#include "platform/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_system.h"

namespace {

constexpr qint64 kBufferSize = 64 * 1024;

}  // namespace

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

DurableFile::DurableFile(const QString& path, const QString& tempName) : path_(path) {
    FileSystem& fs = FileSystem::current();
    const QString folder = folderOf(path) + u'/';
    const QByteArray target = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(target.constData(), &entry) == 0 && !S_ISREG(entry.st_mode) &&
        !S_ISDIR(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        // A device, a pipe or a socket is never replaced by a file.
        cannotCreate(path, QStringLiteral("It is not a regular file."));
    }
    // The replaced file's mode, so that a save never widens who may read it.
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A short name of its own, so that a target name close to the longest
        // a folder allows still gets a temporary name.
        tempPath_ = folder + (tempName.isEmpty() ? QStringLiteral(".grafelto-%1.tmp")
                                                       .arg(QRandomGenerator::global()->generate(),
                                                            8, 16, QLatin1Char('0'))
                                                 : tempName);
        const QByteArray native = QFile::encodeName(tempPath_);
        error = fs.createNew(native, 0666, fd_);
        if (error != EEXIST) {
            break;
        }
        if (!tempName.isEmpty()) {
            error = fs.remove(native);
            if (error != 0) {
                break;
            }
        }
    }
    if (fd_ < 0) {
        cannotCreate(path_, systemReason(error));
    }
    if (replacing) {
        if (const int e = fs.setMode(fd_, old.st_mode & 07777)) {
            // No destructor runs for a constructor that throws.
            ::close(fd_);
            ::unlink(QFile::encodeName(tempPath_).constData());
            fail(e);
        }
    }
    buffer_.reserve(kBufferSize);
}

DurableFile::~DurableFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!finished_) {
        ::unlink(QFile::encodeName(tempPath_).constData());
    }
}

void DurableFile::fail(int error) {
    cannotCreate(path_, systemReason(error));
}

void DurableFile::write(const char* data, qint64 length) {
    hash_.update(data, length);
    if (buffer_.size() + length > kBufferSize) {
        flushBuffer();
    }
    if (length >= kBufferSize) {
        if (const int e = FileSystem::current().write(fd_, data, length)) {
            fail(e);
        }
        written_ += length;
    } else {
        buffer_.append(data, length);
    }
}

void DurableFile::flushBuffer() {
    if (!buffer_.isEmpty()) {
        if (const int e = FileSystem::current().write(fd_, buffer_.constData(), buffer_.size())) {
            fail(e);
        }
        written_ += buffer_.size();
        buffer_.clear();
    }
#ifdef __linux__
    // The final sync of a large picture would otherwise wait for every byte
    // at once: each time another megabyte is waiting, ask the kernel to start
    // putting it on the disk while the encoder goes on. This only schedules
    // writes; durability rests on finish().
    constexpr qint64 kChunk = 1 << 20;
    if (written_ - scheduled_ >= kChunk) {
        ::sync_file_range(fd_, scheduled_, written_ - scheduled_, SYNC_FILE_RANGE_WRITE);
        scheduled_ = written_;
    }
#endif
}

void DurableFile::finish() {
    FileSystem& fs = FileSystem::current();
    flushBuffer();
    if (const int e = fs.sync(fd_)) {
        fail(e);
    }
    const int fd = fd_;
    fd_ = -1;
    if (const int e = fs.close(fd)) {
        fail(e);
    }
    finished_ = true;
}

void DurableFile::commit() {
    finish();
    FileSystem& fs = FileSystem::current();
    const QByteArray temp = QFile::encodeName(tempPath_);
    if (const int e = fs.rename(temp, QFile::encodeName(path_))) {
        ::unlink(temp.constData());
        fail(e);
    }
    if (const int e = fs.syncFolder(QFile::encodeName(folderOf(path_)))) {
        fail(e);
    }
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    DurableFile file(path);
    file.write(bytes);
    file.commit();
}
