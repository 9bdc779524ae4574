// The encoding threads of Encoder.h. Each frame becomes a few jobs: its GIF
// frame (after scaling, with --scale), its PNG, and for the last NAME.png;
// the pool runs them in order of arrival, as many at once as there are
// workers. The GIF frame of k compares k with k - 1, so a frame is kept
// until the next one's GIF frame is made. The video's rows are made in the
// pool too, first of a frame's jobs, and sent in order on a thread of its
// own, which only sends: ffmpeg sets its pace, and never waits for a frame
// that could have been made while it encoded the last.
#include "Encoder.h"

#include "Png.h"

#include <pthread.h>
#include <sched.h>  // SCHED_BATCH
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace recorder {

// --- Constants ---
static const int kMaxWorkers = 8;    // encoding threads at most; fewer on a small machine
static const int kSpareBuffers = 4;  // frames in flight beyond one per worker

// --- Helpers ---
// One core is the sketch's.
static int workerCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min(kMaxWorkers, cores - 1));
}

// --- Encoder ---
Encoder::~Encoder() {
    {
        std::lock_guard<std::mutex> guard(lock);
        bStop = true;
    }
    wakeAll();
    if (bufferMaker.joinable()) bufferMaker.join();
    for (std::thread& w : workers) w.join();
    if (videoWriter.joinable()) videoWriter.join();
    for (Slot& slot : slots) {
        if (slot.frame) FreeImage_Unload(slot.frame);
        if (slot.small) FreeImage_Unload(slot.small);
    }
}

bool Encoder::start(const Settings& settings, std::string& error) {
    s = settings;
    if (!gif.open(s.dir + "/" + s.name + ".gif")) {
        error = "cannot write " + s.dir + "/" + s.name + ".gif: " + strerror(errno);
        return false;
    }
    if (s.bFrames && mkdir((s.dir + "/frames").c_str(), 0777) != 0) {
        error = "cannot make " + s.dir + "/frames: " + strerror(errno);
        return false;
    }
    if (s.bMp4 && !video.start(s.dir, s.name, s.width, s.height, s.fps, error)) return false;
    nWorkers = workerCount();
    slots.resize(static_cast<size_t>(nWorkers + kSpareBuffers));
    // The buffers are made on a thread of their own while the sketch draws
    // its first frames: the frames wait in their frame buffers meanwhile.
    bufferMaker = std::thread([this] {
        for (size_t i = 0; i < slots.size(); i++) {
            if (!makeBuffer(i)) {
                if (i == 0) fail("out of memory for " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                                 " frames");
                break;  // fewer frames in flight
            }
            frameDone.notify_all();
        }
    });
    for (int i = 0; i < nWorkers; i++) workers.emplace_back(&Encoder::work, this);
    if (s.bMp4) videoWriter = std::thread(&Encoder::writeVideo, this);
    return true;
}

// Makes slot i's bitmap (FreeImage clears it: some milliseconds) and frees the slot.
bool Encoder::makeBuffer(size_t i) {
    FIBITMAP* frame = FreeImage_Allocate(s.width, s.height, 32);
    std::lock_guard<std::mutex> guard(lock);
    if (!frame) return false;
    slots[i].frame = frame;
    free.push_back(static_cast<int>(i));
    return true;
}

FIBITMAP* Encoder::buffer() {
    std::unique_lock<std::mutex> guard(lock);
    frameDone.wait(guard, [&] { return !free.empty() || !firstError.empty(); });
    if (!firstError.empty()) return nullptr;
    // The buffer free the longest: the workers that read it are long done
    // with its memory, which the read-back then writes without contention.
    const int i = free.front();
    free.pop_front();
    return slots[static_cast<size_t>(i)].frame;
}

void Encoder::submit(FIBITMAP* frame) {
    size_t newTasks;
    {
        std::lock_guard<std::mutex> guard(lock);
        const size_t before = tasks.size();
        size_t i = 0;
        while (slots[i].frame != frame) i++;
        Slot& slot = slots[i];
        const long k = submitted++;
        const bool bLast = k == s.frames - 1;
        slot.index = k;
        slot.bGifReady = false;
        slot.bRowsReady = false;
        // Its GIF frame, the next one's (or NAME.png's, for the last), its PNG, its video frame.
        slot.readers = 2 + (s.bFrames ? 1 : 0) + (s.bMp4 ? 1 : 0);
        live[k] = static_cast<int>(i);
        if (s.bMp4) tasks.push_back({Job::VideoRows, k});
        if (s.bFrames) tasks.push_back({Job::Png, k});
        if (bLast) tasks.push_back({Job::LastPng, k});
        if (s.scale < 1) {
            tasks.push_back({Job::Scale, k});
        } else {
            gifReady(k);
        }
        newTasks = tasks.size() - before;
    }
    wakeWorkers(newTasks);
}

bool Encoder::finish(std::string& error) {
    {
        std::unique_lock<std::mutex> guard(lock);
        frameDone.wait(guard, [&] { return released == submitted || !firstError.empty(); });
        bStop = true;
    }
    wakeAll();
    if (bufferMaker.joinable()) bufferMaker.join();
    for (std::thread& w : workers) w.join();
    workers.clear();
    if (videoWriter.joinable()) videoWriter.join();
    std::string videoError;
    const bool bVideo = !s.bMp4 || video.finish(videoError);
    const bool bGif = gif.close();
    std::lock_guard<std::mutex> guard(lock);
    if (!firstError.empty()) {
        error = firstError;
    } else if (!bVideo) {
        error = videoError;
    } else if (!bGif) {
        error = "cannot write " + s.dir + "/" + s.name + ".gif";
    }
    return error.empty();
}

// --- The pool ---
// Encoding threads are batch work: a worker that wakes does not take the
// sketch's core from it, it waits for a free one.
static void makeBatch() {
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
}

void Encoder::work() {
    makeBatch();
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> guard(lock);
            idleWorkers++;
            taskReady.wait(guard, [&] { return !tasks.empty() || bStop || !firstError.empty(); });
            idleWorkers--;
            if (!firstError.empty() || tasks.empty()) return;
            task = tasks.front();
            tasks.pop_front();
        }
        if (!runTask(task)) return;
    }
}

bool Encoder::runTask(const Task& task) {
    const long k = task.index;
    Slot* slot;
    FIBITMAP* previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        slot = &slots[static_cast<size_t>(live.at(k))];
        if (task.job == Job::Gif && k > 0) previous = gifImage(slots[static_cast<size_t>(live.at(k - 1))]);
    }
    switch (task.job) {
    case Job::Scale: {
        // The box filter of the 24-bit frame: the same pixels as the 32-bit
        // one gives, in a third of the time. Each channel is filtered alike,
        // so the copy keeps the frame's order.
        const unsigned w = static_cast<unsigned>(std::max(1L, std::lround(s.width * s.scale)));
        const unsigned h = static_cast<unsigned>(std::max(1L, std::lround(s.height * s.scale)));
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(slot->frame);
        FIBITMAP* small = rgb ? FreeImage_Rescale(rgb, static_cast<int>(w), static_cast<int>(h), FILTER_BOX) : nullptr;
        if (rgb) FreeImage_Unload(rgb);
        if (!small) {
            fail("out of memory for the GIF's frames");
            return false;
        }
        size_t newTasks;
        {
            std::lock_guard<std::mutex> guard(lock);
            const size_t before = tasks.size();
            slot->small = small;
            gifReady(k);
            newTasks = tasks.size() - before;
        }
        wakeWorkers(newTasks);
        return true;
    }
    case Job::Gif: {
        std::vector<BYTE> bytes;
        if (!encodeGifFrame(gifImage(*slot), previous, gifDelayCs(k, s.fps), bytes)) {
            fail("cannot write " + s.dir + "/" + s.name + ".gif");
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            chunks[k] = std::move(bytes);
            release(k);
            if (k > 0) release(k - 1);
        }
        frameDone.notify_all();
        writeGifChunks();
        return true;
    }
    case Job::Png: {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", k);
        std::string why;
        if (!writeFramePng(slot->frame, s.dir + name, why)) {
            fail("cannot write " + s.dir + name + ": " + why);
            return false;
        }
        break;
    }
    case Job::VideoRows: {
        Video::pack(slot->frame, slot->rows);
        {
            std::lock_guard<std::mutex> guard(lock);
            slot->bRowsReady = true;
        }
        frameCame.notify_one();
        return true;  // the video thread releases the frame once it is sent
    }
    case Job::LastPng: {
        const std::string png = s.dir + "/" + s.name + ".png";
        std::string why;
        if (!writeFramePng(slot->frame, png, why)) {
            fail("cannot write " + png + ": " + why);
            return false;
        }
        break;
    }
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        release(k);
    }
    frameDone.notify_all();
    return true;
}

// Frame k's GIF image is there: its GIF frame, or the next one's, may be made now.
void Encoder::gifReady(long k) {
    slots[static_cast<size_t>(live.at(k))].bGifReady = true;
    if (k == 0 || slots[static_cast<size_t>(live.at(k - 1))].bGifReady) tasks.push_back({Job::Gif, k});
    const auto next = live.find(k + 1);
    if (next != live.end() && slots[static_cast<size_t>(next->second)].bGifReady) tasks.push_back({Job::Gif, k + 1});
}

void Encoder::release(long k) {
    const auto at = live.find(k);
    Slot& slot = slots[static_cast<size_t>(at->second)];
    if (--slot.readers > 0) return;
    if (slot.small) FreeImage_Unload(slot.small);
    slot.small = nullptr;
    slot.index = -1;
    free.push_back(at->second);
    live.erase(at);
    released++;
}

// Writes the GIF frames that are next in order, as far as they are made.
void Encoder::writeGifChunks() {
    std::lock_guard<std::mutex> writing(gifWriting);
    for (;;) {
        std::vector<BYTE> bytes;
        {
            std::lock_guard<std::mutex> guard(lock);
            const auto next = chunks.find(nextChunk);
            if (next == chunks.end()) return;
            bytes = std::move(next->second);
            chunks.erase(next);
            nextChunk++;
        }
        if (!gif.append(bytes)) {
            fail("cannot write " + s.dir + "/" + s.name + ".gif");
            return;
        }
    }
}

void Encoder::writeVideo() {
    makeBatch();
    for (long k = 0; k < s.frames; k++) {
        const std::vector<BYTE>* rows;
        {
            std::unique_lock<std::mutex> guard(lock);
            const auto ready = [&] {
                const auto at = live.find(k);
                return at != live.end() && slots[static_cast<size_t>(at->second)].bRowsReady;
            };
            frameCame.wait(guard, [&] { return ready() || bStop || !firstError.empty(); });
            if (!firstError.empty() || !ready()) return;
            rows = &slots[static_cast<size_t>(live.at(k))].rows;
        }
        if (!video.send(*rows)) {
            fail("ffmpeg stopped reading frames");
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            release(k);
        }
        frameDone.notify_all();
    }
}

void Encoder::fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (firstError.empty()) firstError = why;
    }
    wakeAll();  // a sketch waiting for a buffer learns of the failure
}

// Wakes a worker for new tasks only when those awake cannot take them next:
// each wake costs the sketch's thread a system call and often its core.
void Encoder::wakeWorkers(size_t newTasks) {
    size_t wake;
    {
        std::lock_guard<std::mutex> guard(lock);
        const size_t awake = static_cast<size_t>(nWorkers - idleWorkers);
        wake = tasks.size() > awake ? std::min(newTasks, tasks.size() - awake) : 0;
        if (awake == 0 && !tasks.empty()) wake = std::max<size_t>(wake, 1);
    }
    for (size_t i = 0; i < wake; i++) taskReady.notify_one();
}

void Encoder::wakeAll() {
    taskReady.notify_all();
    frameCame.notify_all();
    frameDone.notify_all();
}

}  // namespace recorder
