// Off-screen drawing: a buffer of pixels that drawing goes into between
// begin() and end(), then drawn as an image or read back. Feedback trails,
// layers and image processing draw into one and show it every frame.
//
// Inside begin()/end() the drawing units are the buffer's own pixels, origin
// at its top-left corner, y down, exactly as the window's are; every drawing
// call works there, blending included. Allocating, drawing into, drawing and
// reading a buffer need the window's GL context.
#pragma once

#include "ofPixels.h"

// A width x height buffer of 8-bit RGBA pixels, transparent black when
// allocated. Not copied (its pixels live in GL); a move takes the buffer and
// leaves the source unallocated.
class ofFbo {
public:
    ofFbo() = default;
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;
    ofFbo(ofFbo&& other) noexcept;
    ofFbo& operator=(ofFbo&& other) noexcept;
    ~ofFbo();

    // --- Buffer ---
    // NOTE: w and h are pixels, positive and at most GL's texture limit
    // (GL_MAX_TEXTURE_SIZE) and the image limits (ofImage.h); anything else
    // is refused in one OF_ERROR line and leaves the buffer unallocated.

    // Make a w x h buffer of transparent black pixels (an allocated one is released first).
    bool allocate(int w, int h);
    bool isAllocated() const;  // True when it holds a buffer.
    int getWidth() const;      // Width in pixels; 0 when unallocated.
    int getHeight() const;     // Height in pixels; 0 when unallocated.

    // --- Drawing into it ---
    // NOTE: begin() saves the transforms (one ofPushMatrix) and end() restores
    // them; a buffer is drawn into from the window, not from inside another's
    // begin()/end() (such a begin logs one OF_WARNING line and does nothing,
    // as does an end() without its begin()). Clear it with ofClear.

    // Drawing from here goes into the buffer, in its own pixels.
    void begin();
    // Drawing goes where it went before begin() again.
    void end();

    // --- Showing and reading it ---
    // Draw at its own size, top-left corner at (x, y) in drawing units: as an
    // image whose pixels may be transparent (ofImage::draw), tinted by the
    // current colour. An unallocated buffer draws nothing.
    void draw(float x, float y);
    // Draw stretched to w x h drawing units, top-left corner at (x, y).
    void draw(float x, float y, float w, float h);
    // Its pixels, RGBA rows top-down; `pixels` is emptied when unallocated.
    void readToPixels(ofPixels& pixels) const;

private:
    void release();

    unsigned framebuffer = 0;  // GL's name; 0 when unallocated
    unsigned texture = 0;      // the colour texture drawn into and shown
    int width = 0;             // pixels
    int height = 0;            // pixels
};
