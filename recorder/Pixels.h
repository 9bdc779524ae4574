// Rows of 32-bit BGRA pixels (FreeImage's layout on little-endian machines)
// packed into 24-bit ones, four pixels at a time: 16 bytes in, 12 out,
// in whole words.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstring>

namespace recorder {

static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2, "BGRA in memory, little-endian words");

// Writes `width` pixels of `in` to `out`, three bytes each: the low three
// bytes of order(pixel), where pixel is the BGRA word B | G << 8 | R << 16 | A << 24.
template <typename Order>
inline void packPixels(const BYTE* in, BYTE* out, int width, Order order) {
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 12) {
        uint32_t p[4];
        memcpy(p, in, sizeof p);
        const uint32_t a = order(p[0]), b = order(p[1]), c = order(p[2]), d = order(p[3]);
        const uint32_t w[3] = {(a & 0xFFFFFF) | b << 24, (b >> 8 & 0xFFFF) | c << 16, (c >> 16 & 0xFF) | d << 8};
        memcpy(out, w, sizeof w);
    }
    for (; x < width; x++, in += 4, out += 3) {
        uint32_t p;
        memcpy(&p, in, sizeof p);
        const uint32_t q = order(p);
        out[0] = static_cast<BYTE>(q);
        out[1] = static_cast<BYTE>(q >> 8);
        out[2] = static_cast<BYTE>(q >> 16);
    }
}

}  // namespace recorder
