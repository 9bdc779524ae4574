// What the image module does differently on each platform: turning file
// bytes into pixels and back. One source file per platform implements these
// (ofImageFreeImage.cpp through FreeImage, ofImageWeb.cpp through the
// browser), and the build picks one; ofImage.cpp, the same everywhere, reads
// and writes the files and holds the pixels, the texture and the grabs.
// Also the size limits that the image module and ofPixels share.
// Internal to the framework: not installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --- Limits ---
// The largest pixels loadImage decodes and allocate makes (ofImage.h): a side
// of at most kMaxImageSide pixels and at most kMaxImageBytes as RGBA. The side
// is above GL's texture limit on many machines (16384), which draw reports.
constexpr int64_t kMaxImageSide = 32768;                // pixels
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;  // 256 MiB: 64 Mi pixels, 8192 x 8192 say
constexpr int kMaxImageMiB = static_cast<int>(kMaxImageBytes >> 20);

// Whether w x h pixels (both positive) are within the limits.
inline bool withinImageLimits(int64_t w, int64_t h) {
    return w <= kMaxImageSide && h <= kMaxImageSide && w * h * 4 <= kMaxImageBytes;
}

enum class ImageFormat { Unknown, Png, Jpeg, Bmp };

// The bytes of the file `fileName` (not empty) to w x h 8-bit RGBA pixels,
// rows top-down; false with the reason in `why`, for the error line.
bool decodeImage(const std::string& fileName, const std::vector<unsigned char>& bytes,
                 std::vector<unsigned char>& rgba, int& w, int& h, std::string& why);

// w x h RGBA pixels, rows top-down, to the bytes of a `format` file (not
// Unknown); alpha is kept for PNG only. False with the reason in `why`.
bool encodeImage(const std::vector<unsigned char>& rgba, int w, int h, ImageFormat format,
                 std::vector<unsigned char>& bytes, std::string& why);

// The file `fileName` has just been written by saveImage, whole.
void imageFileSaved(const std::string& fileName);

// True when some pixel of the RGBA pixels has alpha < 255.
bool anyTransparent(const std::vector<unsigned char>& rgba);
