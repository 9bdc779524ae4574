// Image files the tests write themselves, byte by byte, so that what the
// image module decodes is checked against an encoder that is not its own:
// PNG (every colour type, 8 and 16 bits, uncompressed deflate blocks) and
// 24-bit BMP; files whose headers claim what their bytes do not hold. Plus a
// test pattern whose every pixel differs from its neighbours in each channel,
// and a temporary folder.
#pragma once

#include "Files.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace imagefiles {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;  // 0..255
};

// The test pattern: 7 x 5 pixels (an odd width, so BMP rows need padding).
// Every channel changes along x or y, so a flip, a transposition or a swap of
// channels shows; alpha runs from 0 at the top-left to 255 when bAlpha.
const int kPatternW = 7;
const int kPatternH = 5;
inline Rgba pattern(int x, int y, bool bAlpha = false, int variant = 0) {
    Rgba c{20 + 30 * x, 10 + 35 * y, 200 - 15 * x - 10 * y, 255};
    c.r = (c.r + 37 * variant) % 256;
    c.g = (c.g + 71 * variant) % 256;
    if (bAlpha) c.a = 40 * x + 10 * y > 255 ? 255 : 40 * x + 10 * y;
    return c;
}

using PixelFn = std::function<Rgba(int x, int y)>;

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// --- PNG ---
inline void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}

inline uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putChunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    put32(png, crc32(body));
}

// colourType: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA; bitDepth 8 or 16
// (a 16-bit sample is v * 257, whose high byte is v). Grey is the pixel's red.
// A gamma other than 0 is written as a gAMA chunk (file gamma x 100000).
inline std::string pngBytes(int w, int h, const PixelFn& pixel, int colourType = 6, int bitDepth = 8,
                            uint32_t gamma = 0) {
    std::string raw;  // filter byte 0 (none), then the samples, row after row from the top
    for (int y = 0; y < h; y++) {
        raw += '\0';
        for (int x = 0; x < w; x++) {
            const Rgba c = pixel(x, y);
            std::vector<int> samples;
            if (colourType == 0 || colourType == 4) samples = {c.r};
            if (colourType == 2 || colourType == 6) samples = {c.r, c.g, c.b};
            if (colourType == 4 || colourType == 6) samples.push_back(c.a);
            for (int v : samples) {
                if (bitDepth == 16) raw += static_cast<char>(v);  // high byte of v * 257 is v
                raw += static_cast<char>(v);
            }
        }
    }
    // zlib stream of stored deflate blocks (at most 65535 bytes each).
    std::string z = "\x78\x01";
    for (size_t at = 0;;) {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool bLast = at + n == raw.size();
        z += static_cast<char>(bLast ? 1 : 0);
        z += static_cast<char>(n & 0xff);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xff);
        z += static_cast<char>((~n >> 8) & 0xff);
        z.append(raw, at, n);
        at += n;
        if (bLast) break;
    }
    uint32_t a = 1, b = 0;  // Adler-32 of the uncompressed data
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    ihdr += static_cast<char>(bitDepth);
    ihdr += static_cast<char>(colourType);
    ihdr += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", ihdr);
    if (gamma != 0) {
        std::string gama;
        put32(gama, gamma);
        putChunk(png, "gAMA", gama);
    }
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", "");
    return png;
}

// A PNG whose IHDR claims w x h RGBA pixels (any 32-bit values) and whose
// IDAT holds one row of a 1-pixel-wide image: 73 bytes whatever it claims.
inline std::string pngClaiming(uint32_t w, uint32_t h) {
    std::string ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr += std::string("\x08\x06\0\0\0", 5);  // 8 bits, RGBA, deflate, adaptive filtering, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", std::string("\x78\x01\x01\x05\x00\xfa\xff\0\0\0\0\0\x00\x05\x00\x01", 16));
    putChunk(png, "IEND", "");
    return png;
}

// --- BMP ---
inline void put16le(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

inline void put32le(std::string& s, uint32_t v) {
    put16le(s, v & 0xffff);
    put16le(s, v >> 16);
}

// The 54 bytes of a BMP's file header and BITMAPINFOHEADER claiming w x h
// pixels (h < 0: rows top-down) of `bits` each, the pixels at `offset`.
inline std::string bmpHeader(int32_t w, int32_t h, uint32_t imageBytes, int bits = 24, uint32_t compression = 0,
                             uint32_t offset = 54) {
    std::string bmp = "BM";
    put32le(bmp, 54 + imageBytes);
    put32le(bmp, 0);
    put32le(bmp, offset);
    put32le(bmp, 40);  // BITMAPINFOHEADER
    put32le(bmp, static_cast<uint32_t>(w));
    put32le(bmp, static_cast<uint32_t>(h));
    put16le(bmp, 1);
    put16le(bmp, static_cast<uint32_t>(bits));
    put32le(bmp, compression);
    put32le(bmp, imageBytes);
    put32le(bmp, 2835);  // 72 dpi
    put32le(bmp, 2835);
    put32le(bmp, 0);
    put32le(bmp, 0);
    return bmp;
}

// A 58-byte BMP: the header of a 24-bit w x h image and 4 bytes of pixels.
inline std::string bmpClaiming(int32_t w, int32_t h, uint32_t compression = 0, uint32_t offset = 54) {
    return bmpHeader(w, h, 4, 24, compression, offset) + std::string(4, '\0');
}

// 24 bits a pixel in blue, green, red order, rows bottom-up (top-down when
// bTopDown, the header's height negative), each padded to 4 bytes.
inline std::string bmpBytes(int w, int h, const PixelFn& pixel, bool bTopDown = false) {
    const uint32_t rowBytes = static_cast<uint32_t>((w * 3 + 3) / 4 * 4);
    std::string bmp = bmpHeader(w, bTopDown ? -h : h, rowBytes * static_cast<uint32_t>(h));
    for (int i = 0; i < h; i++) {
        const int y = bTopDown ? i : h - 1 - i;
        std::string row;
        for (int x = 0; x < w; x++) {
            const Rgba c = pixel(x, y);
            row += static_cast<char>(c.b);
            row += static_cast<char>(c.g);
            row += static_cast<char>(c.r);
        }
        row.resize(rowBytes, '\0');
        bmp += row;
    }
    return bmp;
}

// --- Folder ---
// A fresh folder under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char dir[] = "/tmp/mousesketch-images-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        path = dir;
    }
    ~TempDir() { harness::removeTree(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

}  // namespace imagefiles
