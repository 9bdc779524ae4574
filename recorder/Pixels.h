// A recording's frames, and rows of their pixels packed into 24-bit ones,
// four pixels at a time: 16 bytes in, 12 out, in whole words.
//
// A frame is a 32-bit FreeImage bitmap (rows bottom-up) whose pixels are in
// the frame buffer's own order, RGBA, as glReadPixels packs GL_RGBA from it:
// a copy, where FreeImage's own order, BGRA, would be a conversion of every
// pixel. Each output puts red and blue where it wants them (kRed, kBlue);
// the GIF's quantiser, FreeImage's, gets FreeImage's order.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstring>

namespace recorder {

static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2, "BGRA in memory, little-endian words");

// --- A frame's channels --- (byte offsets in a pixel of a frame, or of its
// 24-bit copies: the GIF's scaled frames)
const int kRed = 0;
const int kGreen = 1;
const int kBlue = 2;

// The orders for packPixels: a frame's pixel word, R | G << 8 | B << 16 | A << 24,
// as RGB or as BGR.
inline uint32_t asRgb(uint32_t p) {
    return p;
}
inline uint32_t asBgr(uint32_t p) {
    return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
}

// Writes `width` pixels of `in` to `out`, three bytes each: the low three
// bytes of order(pixel), where pixel is the frame's word R | G << 8 | B << 16 | A << 24.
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
