#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Random access to the bytes of a picture being decoded, either held in
// memory or read from the file on demand, so that pixel rows can be read
// straight into the picture without a copy of the whole file.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual qint64 size() const = 0;
    // The `length` bytes at `offset`, which must lie inside size(): either a
    // pointer into the source's own memory or `buffer`, after reading them
    // into it. Throws GrafeltoError naming the file when a read fails.
    virtual const uchar* read(qint64 offset, qint64 length, uchar* buffer) = 0;
};

// Bytes already in memory. The array must outlive the source.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(const QByteArray& bytes) : bytes_(bytes) {}

    qint64 size() const override { return bytes_.size(); }
    const uchar* read(qint64 offset, qint64 length, uchar* buffer) override;

private:
    const QByteArray& bytes_;
};

// An open file, read where the decoder asks. The file must outlive the source.
class FileByteSource final : public ByteSource {
public:
    FileByteSource(QFile& file, const QString& name);

    qint64 size() const override { return size_; }
    const uchar* read(qint64 offset, qint64 length, uchar* buffer) override;

private:
    QFile& file_;
    QString name_;
    qint64 size_;
};
