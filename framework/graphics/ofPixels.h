// Pixels in memory: a grid of 8-bit pixels of 1, 3 or 4 channels, read and
// written a pixel at a time or all at once through their bytes. ofImage keeps
// its pixels in one (ofImage::getPixels). Nothing here needs a GL context.
//
// Positions are pixels, origin top-left, x right, y down; colour components
// are 0..255.
#pragma once

#include "ofGraphics.h"  // ofColor

#include <vector>

// Pixel (x, y) is the getNumChannels() bytes at getData() + (y * width + x) *
// channels: R, G, B, A for 4 channels (an image's layout), R, G, B for 3, one
// grey level for 1. Rows run top-down with no padding. A copy has bytes of its
// own; a move takes the bytes and leaves the source empty.
class ofPixels {
public:
    ofPixels() = default;
    ofPixels(const ofPixels& other) = default;
    ofPixels& operator=(const ofPixels& other) = default;
    ofPixels(ofPixels&& other) noexcept;
    ofPixels& operator=(ofPixels&& other) noexcept;

    // --- Allocation ---
    // NOTE: the limits are loadImage's (ofImage.h), counted in pixels whatever
    // the channels, so that any pixels can become an image: sides positive and
    // at most 32768, and at most 64 Mi pixels (256 MiB as RGBA; 8192 x 8192 is
    // the largest square). Channels are 1, 3 or 4. Anything else is refused in
    // one OF_ERROR line and leaves the pixels empty.

    // Make w x h pixels of `channels` channels, every byte 0 (transparent black as RGBA).
    void allocate(int w, int h, int channels);
    bool isAllocated() const;  // True when it holds pixels.
    // Drop the pixels: empty, their memory given back.
    void clear();

    // --- Pixels ---
    // NOTE: a position outside the pixels, or any position of empty pixels,
    // reads as transparent black, ofColor(0, 0, 0, 0), and is never written.

    // The colour of pixel (x, y); 3 channels read alpha 255, 1 channel (v, v, v, 255).
    ofColor getColor(int x, int y) const;
    // Set pixel (x, y), each component clamped to 0..255 and rounded to the
    // nearest whole number; 3 channels drop alpha; 1 channel stores the luma
    // (299 r + 587 g + 114 b) / 1000 of the rounded components, rounded, so a
    // grey keeps its level.
    void setColor(int x, int y, const ofColor& color);
    // The bytes, width x height x channels of them (layout above); null when empty.
    unsigned char* getData();
    const unsigned char* getData() const;

    int getWidth() const;        // Width in pixels; 0 when empty.
    int getHeight() const;       // Height in pixels; 0 when empty.
    int getNumChannels() const;  // Bytes a pixel: 1, 3 or 4; 0 when empty.

private:
    friend class ofImage;  // decodes, grabs and converts into its own pixels without a copy
    // allocate, naming `caller` in the error line.
    bool allocateAs(int w, int h, int channels, const char* caller);

    std::vector<unsigned char> data;  // width * height * channels bytes, rows top-down
    int width = 0;                    // pixels
    int height = 0;                   // pixels
    int channels = 0;                 // 1, 3 or 4; 0 when empty
};
