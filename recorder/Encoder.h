// The outputs of a recording, written while it runs: the looping GIF (Gif.h),
// the last frame as NAME.png, every frame as PNG on request (Png.h) and an
// H.264 video through ffmpeg on request (Video.h). The sketch's thread only
// reads each frame back into a buffer and hands it over; a pool of threads
// encodes the frames, several at once, and the files take them in order, so
// the same frames give the same bytes however the work was shared.
#pragma once

#include "Gif.h"
#include "Video.h"

#include <FreeImage.h>

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recorder {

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

    // Opens the outputs and starts the encoding threads.
    bool start(const Settings& settings, std::string& error);
    // A 32-bit width x height bitmap for the next frame (Pixels.h: RGBA, rows
    // bottom-up, as glReadPixels packs GL_RGBA). Waits while
    // every buffer is in use. Null once an output has failed (finish says why).
    FIBITMAP* buffer();
    // Hands the filled buffer over, frame after frame.
    void submit(FIBITMAP* frame);
    // Encodes what is left and closes every output; false with `error` when
    // an output could not be written.
    bool finish(std::string& error);
    // The ffmpeg process, while it runs; -1 otherwise.
    pid_t videoPid() const { return video.pid(); }

private:
    // A frame in flight. It goes back to the free buffers once every job
    // that reads it is done: its GIF frame, the next frame's (which compares
    // with it), its PNG, its video frame and, for the last, NAME.png.
    struct Slot {
        FIBITMAP* frame = nullptr;  // as read back
        FIBITMAP* small = nullptr;  // the GIF's size of it, when --scale < 1
        long index = -1;            // the frame's number; -1 while free
        int readers = 0;            // jobs still to read it
        bool bGifReady = false;     // the GIF's image of it (small or frame) is there
        std::vector<BYTE> rows;     // the video's frame of it, as ffmpeg takes it (--mp4)
        bool bRowsReady = false;    // rows are made
    };
    enum class Job { Scale, Gif, Png, LastPng, VideoRows };
    struct Task {
        Job job;
        long index;
    };

    bool makeBuffer(size_t i);
    void work();
    void writeVideo();
    bool runTask(const Task& task);
    void gifReady(long index);  // with the lock held
    void release(long index);   // with the lock held
    void writeGifChunks();
    void fail(const std::string& why);
    void wakeWorkers(size_t newTasks);
    void wakeAll();
    FIBITMAP* gifImage(const Slot& slot) const { return slot.small ? slot.small : slot.frame; }

    Settings s;
    GifFile gif;
    Video video;

    std::mutex lock;  // guards everything below it
    std::condition_variable taskReady;   // a worker may start a task (woken only as needed)
    std::condition_variable frameCame;   // the video thread's next frame may be there
    std::condition_variable frameDone;   // a buffer may be free again, or everything done
    std::vector<Slot> slots;                    // every buffer, free or in flight; sized once, at start
    std::deque<int> free;                       // slots ready to be filled, the longest free first
    std::map<long, int> live;                   // frame number -> its slot, while in flight
    std::deque<Task> tasks;                     // ready to run, in order of arrival
    long submitted = 0;                         // frames handed over
    long released = 0;                          // frames whose slot is free again
    std::map<long, std::vector<BYTE>> chunks;   // encoded GIF frames not yet written
    long nextChunk = 0;                         // the next GIF frame the file takes
    int nWorkers = 0;                           // encoding threads, set before they start
    int idleWorkers = 0;                        // of them, waiting for a task
    bool bStop = false;
    std::string firstError;

    std::mutex gifWriting;  // one writer at a time, so chunks reach the file in order
    std::thread bufferMaker;  // makes the buffers beyond the first while the sketch starts drawing
    std::vector<std::thread> workers;
    std::thread videoWriter;
};

}  // namespace recorder
