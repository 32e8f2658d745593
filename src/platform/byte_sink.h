#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Where an encoder writes the bytes of a file, in order.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Throws GrafeltoError naming the file when the bytes cannot be written.
    virtual void write(const uchar* data, qint64 length) = 0;
};

// Collects the bytes in memory.
class ByteArraySink final : public ByteSink {
public:
    explicit ByteArraySink(QByteArray& bytes) : bytes_(bytes) {}
    void write(const uchar* data, qint64 length) override {
        bytes_.append(reinterpret_cast<const char*>(data), length);
    }

private:
    QByteArray& bytes_;
};

// Writes into an open device (a file the caller manages, and flushes to the
// disk at the end: the bytes of a file device are sent on to the disk a
// megabyte at a time as they are written, as SaveFileSink sends its own).
class DeviceSink final : public ByteSink {
public:
    DeviceSink(QIODevice& device, const QString& name) : device_(device), name_(name) {}
    void write(const uchar* data, qint64 length) override;

private:
    QIODevice& device_;
    QString name_;
    qint64 written_ = 0;    // bytes handed to a file device so far
    qint64 scheduled_ = 0;  // of those, bytes already sent on to the disk
};

// Writes into a file that is kept only when every byte got there: the bytes
// go to a temporary file beside it, which commit() puts in its place.
class SaveFileSink final : public ByteSink {
public:
    // Opens the file; throws GrafeltoError naming it when that fails.
    explicit SaveFileSink(const QString& path);

    void write(const uchar* data, qint64 length) override;
    // Replaces the file by what was written; throws GrafeltoError when that fails.
    // Without it the destructor discards everything and leaves the old file.
    void commit();

private:
    QSaveFile file_;
    QString name_;
    qint64 written_ = 0;    // bytes handed to the file so far
    qint64 scheduled_ = 0;  // of those, bytes already sent on to the disk
};
