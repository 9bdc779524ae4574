// The read-back of a recording's frames, off the sketch's thread: a thread
// of its own, with a GL context that shares the frame buffers
// (FrameBuffers.h), reads each finished frame straight into a buffer of the
// encoder (Encoder.h) and hands it over, in order. The sketch's thread only
// waits when it comes round to a frame buffer that is still being read.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>  // GLsync
#include <GL/osmesa.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recorder {

class Encoder;
class FrameBuffers;

class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Starts the thread, which makes its context; every frame read goes to
    // `encoder`.
    void start(const FrameBuffers& frames, Encoder& encoder);
    // Frame buffer `index` holds a finished frame, drawn once `drawn` is
    // signalled: read it after those before it.
    void read(size_t index, GLsync drawn);
    // Waits until frame buffer `index` is not waiting to be read, nor being read.
    void waitFree(size_t index);
    // False once reading has failed, with `error`; or the encoder has
    // refused a frame, with `error` empty (the encoder's finish says why).
    bool ok(std::string& error);
    // Reads what is left; the thread ends.
    void finish();

private:
    void work();

    OSMesaContext share = nullptr;    // the frame buffers' context
    OSMesaContext ctx = nullptr;      // the reading thread's, sharing it
    GLubyte window[4] = {};           // its own 1 x 1 drawable, never drawn into
    std::vector<GLuint> colour;       // the frame buffers' colour renderbuffers
    int w = 0, h = 0;
    Encoder* encoder = nullptr;

    std::mutex lock;                  // guards everything below it
    std::condition_variable changed;  // a frame came, one was read, or the end
    struct Pending {
        size_t index;
        GLsync drawn;
    };
    std::deque<Pending> pending;      // finished frames not yet read, in order
    std::vector<bool> busy;           // per frame buffer: pending or being read
    bool bStop = false;
    bool bFailed = false;             // no more frames are read
    std::string why;                  // when it is reading that failed: no context
    std::thread thread;
};

}  // namespace recorder
