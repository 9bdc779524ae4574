// The reading thread of Reader.h.
#define GL_GLEXT_PROTOTYPES  // frame buffer objects, fences (GL 3.2)
#include "Reader.h"

#include "Encoder.h"
#include "FrameBuffers.h"

namespace recorder {

// --- Reader ---
Reader::~Reader() {
    finish();
    if (ctx) OSMesaDestroyContext(ctx);
}

void Reader::start(const FrameBuffers& frames, Encoder& to) {
    share = frames.context();
    colour = frames.colourBuffers();
    w = frames.width();
    h = frames.height();
    encoder = &to;
    busy.assign(colour.size(), false);
    thread = std::thread(&Reader::work, this);
}

void Reader::read(size_t index, GLsync drawn) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!why.empty()) return;  // no context to read with: the recording fails at its next frame
        busy[index] = true;
        pending.push_back({index, drawn});
    }
    changed.notify_all();
}

void Reader::waitFree(size_t index) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !busy[index]; });
}

bool Reader::ok(std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    error = why;
    return !bFailed;
}

void Reader::finish() {
    {
        std::lock_guard<std::mutex> guard(lock);
        bStop = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
}

void Reader::work() {
    // Made here, while the sketch draws its first frame.
    ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, share);
    if (!ctx || !OSMesaMakeCurrent(ctx, window, GL_UNSIGNED_BYTE, 1, 1)) {
        std::lock_guard<std::mutex> guard(lock);
        bFailed = true;
        why = "no off-screen GL context (OSMesa) to read the frames with";
        pending.clear();
        std::fill(busy.begin(), busy.end(), false);
        changed.notify_all();
        return;
    }
    // Frame buffer objects are each context's own: these read the same
    // renderbuffers, flipped as the ones they were drawn through.
    std::vector<GLuint> framebuffer(colour.size());
    glGenFramebuffers(static_cast<GLsizei>(framebuffer.size()), framebuffer.data());
    for (size_t i = 0; i < framebuffer.size(); i++) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer[i]);
        glFramebufferParameteri(GL_READ_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour[i]);
    }
    // FreeImage's rows are bottom-up, each row whole words: as glReadPixels
    // packs them at its default alignment of 4. GL_RGBA is the frame
    // buffers' own order (Pixels.h): a copy.
    for (;;) {
        Pending frame;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return !pending.empty() || bStop; });
            if (pending.empty()) break;
            frame = pending.front();
            pending.pop_front();
        }
        glClientWaitSync(frame.drawn, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(frame.drawn);
        FIBITMAP* bitmap = bFailed ? nullptr : encoder->buffer();
        if (bitmap) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer[frame.index]);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, FreeImage_GetBits(bitmap));
            encoder->submit(bitmap);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!bitmap) bFailed = true;
            busy[frame.index] = false;
        }
        changed.notify_all();
    }
    glDeleteFramebuffers(static_cast<GLsizei>(framebuffer.size()), framebuffer.data());
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

}  // namespace recorder
