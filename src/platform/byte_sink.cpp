#include "platform/byte_sink.h"

#include "platform/errors.h"

#ifdef __linux__
#include <fcntl.h>
#endif

namespace {

// A durable save makes its file durable before it takes the old one's
// place, and waiting there for a large picture's worth of bytes would double
// the time of a save. So each time another megabyte is waiting, ask the
// kernel to start putting it on the disk while the encoder goes on; the final
// sync then has little left to do. This only schedules writes: correctness
// rests on the final sync. `written` counts the bytes handed to the file,
// `scheduled` those of them already sent on.
void startWriteback(QFileDevice& file, qint64 written, qint64& scheduled) {
#ifdef __linux__
    constexpr qint64 kChunk = 1 << 20;
    if (written - scheduled < kChunk || !file.flush()) {
        return;
    }
    const int fd = file.handle();
    if (fd >= 0) {
        // A refusal (an old kernel, a file system without it) costs nothing
        // but the head start.
        ::sync_file_range(fd, scheduled, written - scheduled, SYNC_FILE_RANGE_WRITE);
    }
    scheduled = written;
#else
    (void)file;
    (void)written;
    (void)scheduled;
#endif
}

}  // namespace

SaveFileSink::SaveFileSink(const QString& path) : file_(path), name_(path) {
    if (!file_.open(QIODevice::WriteOnly)) {
        throw GrafeltoError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(name_, file_.errorString()));
    }
}

void SaveFileSink::write(const uchar* data, qint64 length) {
    if (file_.write(reinterpret_cast<const char*>(data), length) != length) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(name_, file_.errorString()));
    }
    written_ += length;
    startWriteback(file_, written_, scheduled_);
}

void DeviceSink::write(const uchar* data, qint64 length) {
    if (device_.write(reinterpret_cast<const char*>(data), length) != length) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(name_, device_.errorString()));
    }
    // A file is sent on to the disk as it is written, as a saved picture is:
    // whoever manages it flushes it to the disk at the end.
    if (auto* file = qobject_cast<QFileDevice*>(&device_)) {
        written_ += length;
        startWriteback(*file, written_, scheduled_);
    }
}

void SaveFileSink::commit() {
    if (!file_.commit()) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(name_, file_.errorString()));
    }
}
