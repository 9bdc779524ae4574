// The pixels module: ofPixels' bytes, their allocation within the image
// limits, and one pixel's colour in and out. Called by application code and by
// the image module (ofImage keeps its RGBA pixels in an ofPixels), on any
// thread that owns the object.
#include "ofPixels.h"

#include "ofImageCodec.h"  // the image limits
#include "ofUtils.h"

#include <cstddef>
#include <utility>

// --- Constants ---
// Rec. 601 luma weights in thousandths: a grey (v, v, v) gives exactly v.
static const int kLumaRed = 299;
static const int kLumaGreen = 587;
static const int kLumaBlue = 114;
// The alpha of pixels without an alpha channel; a byte like the others, so
// that ofColor gets four arguments of one type.
static const unsigned char kOpaque = 255;

// --- Helpers ---
// A component on the 0..255 scale to a byte: clamped, rounded to nearest; NaN gives 0.
static unsigned char toByte(float v) {
    return v > 0 ? (v < 255 ? static_cast<unsigned char>(v + 0.5f) : 255) : 0;
}

// --- ofPixels ---
ofPixels::ofPixels(ofPixels&& other) noexcept
    : data(std::move(other.data)), width(other.width), height(other.height), channels(other.channels) {
    other.clear();
}

ofPixels& ofPixels::operator=(ofPixels&& other) noexcept {
    if (this == &other) return *this;
    data = std::move(other.data);
    width = other.width;
    height = other.height;
    channels = other.channels;
    other.clear();
    return *this;
}

void ofPixels::allocate(int w, int h, int channelCount) {
    allocateAs(w, h, channelCount, "ofPixels::allocate");
}

bool ofPixels::allocateAs(int w, int h, int channelCount, const char* caller) {
    const bool bSized = w > 0 && h > 0;
    const bool bWithin = bSized && withinImageLimits(w, h);
    const bool bChannels = channelCount == 1 || channelCount == 3 || channelCount == 4;
    if (!bSized || !bWithin || !bChannels) {
        clear();
        if (!bSized) {
            ofLog(OF_ERROR, "%s: cannot allocate %d x %d pixels: a side is not positive", caller, w, h);
        } else if (!bWithin) {
            ofLog(OF_ERROR, "%s: cannot allocate %d x %d pixels: over the limit of %lld a side and %d MiB of RGBA pixels",
                  caller, w, h, static_cast<long long>(kMaxImageSide), kMaxImageMiB);
        } else {
            ofLog(OF_ERROR, "%s: cannot allocate %d x %d pixels of %d channels: pixels have 1, 3 or 4", caller, w, h,
                  channelCount);
        }
        return false;
    }
    data.assign(static_cast<size_t>(w) * h * channelCount, 0);  // keeps the memory of pixels as large
    width = w;
    height = h;
    channels = channelCount;
    return true;
}

bool ofPixels::isAllocated() const {
    return width > 0 && height > 0;
}

void ofPixels::clear() {
    std::vector<unsigned char>().swap(data);  // gives the memory back
    width = 0;
    height = 0;
    channels = 0;
}

ofColor ofPixels::getColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return ofColor(0, 0, 0, 0);
    const unsigned char* p = data.data() + (static_cast<size_t>(y) * width + x) * channels;
    if (channels == 1) return ofColor(p[0], p[0], p[0], kOpaque);
    return ofColor(p[0], p[1], p[2], channels == 4 ? p[3] : kOpaque);
}

void ofPixels::setColor(int x, int y, const ofColor& color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    unsigned char* p = data.data() + (static_cast<size_t>(y) * width + x) * channels;
    const unsigned char r = toByte(color.red), g = toByte(color.green), b = toByte(color.blue);
    if (channels == 1) {
        p[0] = static_cast<unsigned char>((kLumaRed * r + kLumaGreen * g + kLumaBlue * b + 500) / 1000);
        return;
    }
    p[0] = r;
    p[1] = g;
    p[2] = b;
    if (channels == 4) p[3] = toByte(color.alpha);
}

unsigned char* ofPixels::getData() {
    return isAllocated() ? data.data() : nullptr;
}

const unsigned char* ofPixels::getData() const {
    return isAllocated() ? data.data() : nullptr;
}

int ofPixels::getWidth() const {
    return width;
}

int ofPixels::getHeight() const {
    return height;
}

int ofPixels::getNumChannels() const {
    return channels;
}
