#pragma once

#include <QByteArray>
#include <QString>

class DurableFile;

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

// Writes into a file that is kept only when every byte got there (the
// caller commits it).
class DurableFileSink final : public ByteSink {
public:
    explicit DurableFileSink(DurableFile& file) : file_(file) {}
    void write(const uchar* data, qint64 length) override;

private:
    DurableFile& file_;
};
