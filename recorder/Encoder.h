// The outputs of a recording, written while it runs: a looping GIF, the last
// frame as PNG, every frame as PNG on request and an H.264 video through
// ffmpeg on request. Frames are encoded in order on a thread of their own
// while the sketch draws the next ones; the same frames give the same bytes.
#pragma once

#include <FreeImage.h>

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recorder {

// An animated GIF built frame by frame: each frame after the first holds
// only the rectangle that changed since the one before (left in place), with
// its exact colours when it has 256 or fewer, else a Wu-quantised palette.
// FreeImage encodes each frame; this class joins them into one file.
class GifWriter {
public:
    ~GifWriter();
    bool open(const std::string& path);
    // Appends a 24-bit frame (all of one size) shown for delayCs centiseconds.
    bool add(FIBITMAP* frame, int delayCs);
    bool close();  // writes the trailer; false when any write failed

private:
    FILE* file = nullptr;
    FIBITMAP* previous = nullptr;  // the last frame added, to find what changed
    bool bOk = true;
};

// The i-th of n frames' delay at `fps`, in centiseconds: the delays' running
// sum stays the rounded exact time, so the GIF keeps the recording's pace.
int gifDelayCs(long i, int fps);

class Encoder {
public:
    struct Settings {
        std::string dir;   // the work folder the files go to
        std::string name;  // NAME of NAME.gif, NAME.png, NAME.mp4
        int width = 0;     // of every frame, pixels
        int height = 0;
        long frames = 0;   // how many will come
        int fps = 30;
        double scale = 1;  // of the GIF
        bool bFrames = false;
        bool bMp4 = false;
    };

    Encoder() = default;
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Opens the outputs and starts the encoding thread.
    bool start(const Settings& settings, std::string& error);
    // A 24-bit width x height bitmap for the next frame (rows bottom-up, as
    // glReadPixels and FreeImage lay them out); waits while the encoder is
    // behind. Null once an output has failed (finish says why).
    FIBITMAP* buffer();
    // Hands the filled buffer over, frame after frame.
    void submit(FIBITMAP* frame);
    // Encodes what is left and closes every output; false with `error` when
    // an output could not be written.
    bool finish(std::string& error);
    // The ffmpeg process, while it runs; -1 otherwise.
    pid_t videoPid() const { return ffmpegPid; }

private:
    void run();
    bool encode(FIBITMAP* frame, long index);
    bool startVideo(std::string& error);
    bool writeVideoFrame(FIBITMAP* frame);
    bool finishVideo(std::string& error);
    void fail(const std::string& why);

    Settings s;
    GifWriter gif;
    FIBITMAP* last = nullptr;  // a copy of the last frame, for NAME.png
    pid_t ffmpegPid = -1;
    int videoFd = -1;  // ffmpeg's standard input (a socket: a gone reader gives EPIPE, not SIGPIPE)

    std::mutex lock;  // guards the queues, bStop and firstError
    std::condition_variable changed;
    std::vector<FIBITMAP*> free;   // buffers ready to be filled
    std::deque<FIBITMAP*> queued;  // filled, waiting to be encoded, in order
    bool bStop = false;
    std::string firstError;
    std::vector<FIBITMAP*> all;  // every buffer, for release
    std::thread worker;
};

}  // namespace recorder
