#pragma once

#include <QRgb>

#include <cstdint>
#include <vector>

// How a BMP file stored its pixels, kept so that saving writes the same
// layout back. A picture decoded from a JPEG or made by SetSize is 24-bit
// with the 40-byte header, bottom-up.
struct BmpLayout {
    int bitCount = 24;          // 1, 4, 8, 16, 24 or 32
    std::vector<QRgb> palette;  // for 1, 4 and 8 bits: the file's colours
    std::uint32_t redMask = 0;  // for 16 and 32 bits; 0 when the file gave none
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    // The size of the file's information header: 12 (OS/2 core), 40, 52, 56,
    // 108 (version 4) or 124 (version 5).
    std::uint32_t headerSize = 40;
    // Rows stored from the top down (a negative height in the file).
    bool topDown = false;
    friend bool operator==(const BmpLayout&, const BmpLayout&) = default;
};
