// Where a recording's frames are drawn: an OSMesa context (Mesa's llvmpipe,
// the rasteriser that draws a GLX window on Xvfb) current on the sketch's
// thread, and a few frame buffers of its own that the frames are drawn into
// in turn. A finished frame stays in its buffer while the reader (Reader.h)
// takes it out on a thread of its own, and the sketch goes on drawing the
// next frame into the next buffer: no frame is copied on the sketch's thread.
// A frame that draws over the previous one (no automatic background) first
// gets the previous frame's pixels, as a window's back buffer keeps them.
#pragma once

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <string>
#include <vector>

namespace recorder {

class Reader;

class FrameBuffers {
public:
    FrameBuffers() = default;
    ~FrameBuffers();
    FrameBuffers(const FrameBuffers&) = delete;
    FrameBuffers& operator=(const FrameBuffers&) = delete;

    // Makes the context, current on this thread, and the buffers of width x
    // height pixels, the first of them bound for drawing and reading.
    bool open(int width, int height, std::string& error);
    int width() const { return w; }
    int height() const { return h; }
    OSMesaContext context() const { return ctx; }
    // The buffers' colour renderbuffers, which a context sharing this one
    // reads from; each buffer is flipped as a window is (row 0 at the top).
    const std::vector<GLuint>& colourBuffers() const { return colour; }

    // The frame in the current buffer is finished: drawn to the end, and
    // handed to `reader`.
    void finishFrame(Reader& reader);
    // Makes the next buffer current once `reader` is done with it; with
    // bKeep it takes the finished frame's pixels.
    void nextFrame(Reader& reader, bool bKeep);
    // The current buffer takes the last finished frame's pixels, unless it
    // holds them already.
    void keepLastFrame();

private:
    void bind(size_t i);

    OSMesaContext ctx = nullptr;
    GLubyte window[4] = {};           // the context's own 1 x 1 drawable, never drawn into
    int w = 0, h = 0;                 // of every buffer, pixels
    std::vector<GLuint> framebuffer;  // one per buffer
    std::vector<GLuint> colour;       // their colour renderbuffers
    GLuint depth = 0;                 // one depth renderbuffer, shared by all
    size_t current = 0;               // the buffer drawn into
    size_t last = 0;                  // the buffer of the last finished frame
    bool bHoldsLast = true;           // the current buffer has the last finished frame's pixels (or none was)
};

}  // namespace recorder
