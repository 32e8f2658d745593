#pragma once

#include <QByteArray>
#include <QtEndian>

// Appending little-endian integers and doubles to a byte buffer, as the
// binary export formats store them. Qt's <QtEndian> does the byte order;
// this only grows the buffer by the value's size.
namespace LittleEndian {

template <class T> void put(QByteArray& out, T v) {
    const qsizetype at = out.size();
    out.resize(at + qsizetype(sizeof(T)));
    qToLittleEndian<T>(v, out.data() + at);
}

}  // namespace LittleEndian
