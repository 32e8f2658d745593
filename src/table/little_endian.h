#pragma once

#include <QByteArray>

#include <bit>
#include <cstdint>

// Appending and patching little-endian integers and doubles in a byte
// buffer, as the binary export formats store them.
namespace LittleEndian {

inline void put8(QByteArray& out, std::uint8_t v) {
    out.append(char(v));
}

inline void put16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void put32(QByteArray& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((v >> shift) & 0xFF));
    }
}

inline void put64(QByteArray& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.append(char((v >> shift) & 0xFF));
    }
}

inline void putDouble(QByteArray& out, double v) {
    put64(out, std::bit_cast<std::uint64_t>(v));
}

// Overwrites four bytes at `pos`, which must already exist.
inline void patch32(QByteArray& out, qsizetype pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[pos + i] = char((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace LittleEndian
