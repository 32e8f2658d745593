#include "platform/byte_sink.h"

#include "platform/durable_file.h"

void DurableFileSink::write(const uchar* data, qint64 length) {
    file_.write(reinterpret_cast<const char*>(data), length);
}
