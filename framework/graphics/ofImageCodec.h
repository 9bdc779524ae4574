// What the image module does differently on each platform: turning file
// bytes into pixels and back. One source file per platform implements these
// (ofImageFreeImage.cpp through FreeImage, ofImageWeb.cpp through the
// browser), and the build picks one; ofImage.cpp, the same everywhere, reads
// and writes the files and holds the pixels, the texture and the grabs.
// Internal to the framework: not installed.
#pragma once

#include <string>
#include <vector>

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
