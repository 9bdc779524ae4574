// The frame buffers of FrameBuffers.h, on OSMesa.
//
// NOTE: Mesa rasterises a frame buffer object bottom-up and a window's buffer
// top-down, and where an edge passes exactly through a pixel centre the two
// can light different pixels; flipped (GL_MESA_framebuffer_flip_y), a frame
// buffer object is laid out and rasterised as a window's buffer is, pixel for
// pixel. OSMesa's own drawable would be too, but it is copied into the
// caller's memory at every flush, on the drawing thread.
#define GL_GLEXT_PROTOTYPES  // frame buffer objects, fences (GL 3.2)
#include "FrameBuffers.h"

#include "Reader.h"

#include <GL/glext.h>

namespace recorder {

// --- Constants ---
// Frames in flight: one drawn, one read, the rest to absorb the unevenness
// of both.
static const size_t kBuffers = 4;

// --- Frame buffers ---
FrameBuffers::~FrameBuffers() {
    if (ctx) OSMesaDestroyContext(ctx);
}

bool FrameBuffers::open(int width, int height, std::string& error) {
    w = width;
    h = height;
    // As the window: RGBA with alpha, 24 depth bits, no stencil.
    ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, window, GL_UNSIGNED_BYTE, 1, 1)) {
        error = "no off-screen GL context (OSMesa)";
        return false;
    }
    // Another GL library ahead of OSMesa would take the program's GL calls,
    // and answer them with no context.
    if (!glGetString(GL_VERSION)) {
        error = "the program's GL calls do not reach OSMesa: another GL library is linked ahead of it";
        return false;
    }
    framebuffer.resize(kBuffers);
    colour.resize(kBuffers);
    glGenFramebuffers(static_cast<GLsizei>(kBuffers), framebuffer.data());
    glGenRenderbuffers(static_cast<GLsizei>(kBuffers), colour.data());
    glGenRenderbuffers(1, &depth);
    // NOTE: a depth buffer with stencil bits must keep them when only depth
    // is cleared, which takes llvmpipe more than twice as long as a clear of
    // depth alone; the window asks for none (GLUT_DEPTH, no GLUT_STENCIL).
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    for (size_t i = 0; i < kBuffers; i++) {
        glBindRenderbuffer(GL_RENDERBUFFER, colour[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer[i]);
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "no " + std::to_string(w) + " x " + std::to_string(h) + " off-screen frame buffer";
            return false;
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    bind(0);
    if (glGetError() != GL_NO_ERROR) {
        error = "no " + std::to_string(w) + " x " + std::to_string(h) + " off-screen frame buffers";
        return false;
    }
    return true;
}

void FrameBuffers::bind(size_t i) {
    current = i;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer[i]);
}

void FrameBuffers::finishFrame(Reader& reader) {
    // The fence tells the reader's context when the drawing is done; the
    // flush starts it (with LP_NUM_THREADS=0, does it, on this thread).
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    reader.read(current, drawn);
    last = current;
    bHoldsLast = true;
}

void FrameBuffers::nextFrame(Reader& reader, bool bKeep) {
    const size_t next = (current + 1) % kBuffers;
    reader.waitFree(next);
    bind(next);
    bHoldsLast = false;
    if (bKeep) keepLastFrame();
}

void FrameBuffers::keepLastFrame() {
    if (bHoldsLast) return;
    // The last frame may be being read meanwhile: both only read it. Depth
    // is the one renderbuffer every buffer shares: kept as it is.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer[last]);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer[current]);
    bHoldsLast = true;
}

}  // namespace recorder
