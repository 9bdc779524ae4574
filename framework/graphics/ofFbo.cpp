// The off-screen buffer module: ofFbo's frame buffer and colour texture, made
// and drawn through the renderer (ofRenderer.h), natively GL's frame buffer
// objects, in a page WebGL's. Called by application code on the thread that
// owns the GL context.
#include "ofFbo.h"

#include "ofGraphics.h"
#include "ofImageCodec.h"  // the image limits
#include "ofRenderer.h"
#include "ofUtils.h"

#include <algorithm>  // std::swap_ranges
#include <vector>

// --- Constants ---
static const float kFlippedTexCoords[8] = {0, 1, 1, 1, 1, 0, 0, 0};  // the texture's top row is the buffer's last

// --- State ---
static const ofFbo* openBuffer = nullptr;  // the buffer between begin() and end(); one at a time

// --- ofFbo ---
ofFbo::ofFbo(ofFbo&& other) noexcept
    : framebuffer(other.framebuffer), texture(other.texture), width(other.width), height(other.height) {
    // Zeroing the source hands over ownership: its destructor still runs release(), which skips
    // names that are 0, so the frame buffer and texture are deleted once, by their new owner.
    other.framebuffer = 0;
    other.texture = 0;
    other.width = 0;
    other.height = 0;
}

ofFbo& ofFbo::operator=(ofFbo&& other) noexcept {
    // Without this test a self-move would have release() delete the very buffer it is meant to
    // keep.
    if (this == &other) return *this;
    // This object's own GL objects go first, since the next lines overwrite the only record of
    // their names.
    release();
    framebuffer = other.framebuffer;
    texture = other.texture;
    width = other.width;
    height = other.height;
    other.framebuffer = 0;
    other.texture = 0;
    other.width = 0;
    other.height = 0;
    return *this;
}

ofFbo::~ofFbo() {
    release();
}

bool ofFbo::allocate(int w, int h) {
    // Releasing before the size check means a refused size also leaves the buffer unallocated,
    // with width and height 0.
    release();
    const int maxSide = rendererMaxTextureSize();
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || !withinImageLimits(w, h)) {
        ofLog(OF_ERROR,
              "ofFbo::allocate: cannot make a %d x %d buffer: its sides must be 1 to %d pixels (GL's texture limit) "
              "and its pixels at most %d MiB",
              w, h, maxSide, kMaxImageMiB);
        return false;
    }
    texture = rendererNewTexture();
    // The cast makes the product size_t rather than int; at 4 bytes a pixel, 640 x 480 gives
    // 1,228,800 bytes.
    const std::vector<unsigned char> clear(static_cast<size_t>(w) * h * 4, 0);  // transparent black
    rendererTextureImage(texture, w, h, clear.data());
    framebuffer = rendererNewFramebuffer(texture, w, h);
    if (framebuffer == 0) {
        ofLog(OF_ERROR, "ofFbo::allocate: cannot make a %d x %d buffer: GL refused it", w, h);
        // release() finds nothing to delete after a failure, because the texture is deleted and
        // its name zeroed here.
        rendererDeleteTexture(texture);
        texture = 0;
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool ofFbo::isAllocated() const {
    return framebuffer != 0;
}

int ofFbo::getWidth() const {
    return width;
}

int ofFbo::getHeight() const {
    return height;
}

void ofFbo::begin() {
    if (!isAllocated()) {
        ofLog(OF_WARNING, "ofFbo::begin: the buffer is not allocated: drawing stays where it was");
        return;
    }
    // This also catches a second begin() on the same buffer, so one end() always closes the open
    // one.
    if (openBuffer) {
        ofLog(OF_WARNING, "ofFbo::begin: another buffer is being drawn into: end() it first");
        return;
    }
    openBuffer = this;
    ofPushMatrix();
    rendererBeginFramebuffer(framebuffer, width, height);
}

void ofFbo::end() {
    if (openBuffer != this) {
        ofLog(OF_WARNING, "ofFbo::end: the buffer is not being drawn into");
        return;
    }
    // Undoes begin() in reverse: the renderer leaves the buffer before the saved transforms come
    // back.
    rendererEndFramebuffer();
    ofPopMatrix();
    openBuffer = nullptr;
}

void ofFbo::draw(float x, float y) {
    draw(x, y, static_cast<float>(width), static_cast<float>(height));
}

void ofFbo::draw(float x, float y, float w, float h) {
    if (!isAllocated()) return;
    rendererDrawTextureRect(texture, x, y, w, h, kFlippedTexCoords, true);
}

void ofFbo::readToPixels(ofPixels& pixels) const {
    if (!isAllocated()) {
        pixels.clear();
        return;
    }
    pixels.allocate(width, height, 4);
    unsigned char* data = pixels.getData();
    rendererReadFramebuffer(framebuffer, width, height, data);
    // GL's rows run bottom-up; the pixels' top-down.
    const size_t row = static_cast<size_t>(width) * 4;
    // Rows are swapped in place from the outside in: with height 5, rows 0 and 4, then 1 and 3,
    // while row 2 stays put.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
        std::swap_ranges(data + top * row, data + (top + 1) * row, data + bottom * row);
    }
}

void ofFbo::release() {
    // A buffer released while open is closed first, while its frame buffer still exists; otherwise
    // openBuffer would keep pointing at it and the matrix begin() pushed would stay on the stack.
    if (openBuffer == this) end();
    if (framebuffer) rendererDeleteFramebuffer(framebuffer);
    if (texture) rendererDeleteTexture(texture);
    // With the names back at 0, another release() does nothing, so allocate(), move assignment and
    // the destructor can each call it freely.
    framebuffer = 0;
    texture = 0;
    width = 0;
    height = 0;
}
