#include "platform/byte_sink.h"

#include "platform/errors.h"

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
}

void DeviceSink::write(const uchar* data, qint64 length) {
    if (device_.write(reinterpret_cast<const char*>(data), length) != length) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(name_, device_.errorString()));
    }
}

void SaveFileSink::commit() {
    if (!file_.commit()) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(name_, file_.errorString()));
    }
}
