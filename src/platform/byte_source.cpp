/*
 * Serves byte ranges to a decoder, either as a pointer straight into an array in memory or by
 * filling the caller's buffer from an open file.
 */
#include "platform/byte_source.h"

#include "platform/errors.h"

const uchar* MemoryByteSource::read(qint64 offset, qint64 length, uchar* buffer) {
    Q_UNUSED(buffer);
    Q_ASSERT(offset >= 0 && length >= 0 && offset + length <= size());
    return reinterpret_cast<const uchar*>(bytes_.constData()) + offset;
}

// The size is taken once, so later range checks use the length the file had here.
FileByteSource::FileByteSource(QFile& file, const QString& name)
    : file_(file), name_(name), size_(file.size()) {}

// Back-to-back ranges need no seek, as the file already stands at the next offset.
const uchar* FileByteSource::read(qint64 offset, qint64 length, uchar* buffer) {
    Q_ASSERT(offset >= 0 && length >= 0 && offset + length <= size());
    // A file that shrinks while it is read ends up here as a short read.
    if ((file_.pos() != offset && !file_.seek(offset)) ||
        file_.read(reinterpret_cast<char*>(buffer), length) != length) {
        throw GrafeltoError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(name_, file_.errorString()));
    }
    return buffer;
}
