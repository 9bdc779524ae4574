// The recording of Recorder.h: it runs the sketch unchanged on an exact
// clock and from a fixed seed, off-screen. Frame k is drawn at k * 1000 / fps
// ms of elapsed time, after one update; before each update the pointer moves
// along the scripted path through the same callback as real motion with no
// button held; each frame is drawn into a frame buffer of its own and read
// back on another thread (FrameBuffers.h, Reader.h) into the encoder
// (Encoder.h). The sketch's standard output goes to NAME.stdout.
//
// Everything is written into a work folder beside the outputs and moved into
// place only once the recording is complete: an interrupted or failed
// recording leaves earlier outputs as they were and removes its work folder;
// one left by a killed recorder is removed by the next (WorkFolder.h).
#include "Recorder.h"

#include "Encoder.h"
#include "Files.h"
#include "FrameBuffers.h"
#include "Options.h"
#include "Process.h"
#include "Reader.h"
#include "WorkFolder.h"

#include <fcntl.h>
#include <malloc.h>  // mallopt
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace recorder {
namespace {

// --- Constants ---
// The wall clock of every recording starts at 2026-01-01 00:00:00 UTC, a
// whole second, so elapsed milliseconds are exact: floor(k * 1000 / fps).
const int64_t kStartMicros = 1767225600LL * 1000000;
const double kProgressEvery = 0.1;  // seconds between progress lines on a terminal
const int kMaxOnTimeGifFps = 50;    // above it some GIF delays are 1 cs, which viewers stretch
const int kMmapThreshold = 32 << 20;  // bytes: blocks below it come from the heap (glibc's own upper bound)

// --- State ---
int commandArgc = 0;              // the program's command line, as it was loaded
char** commandArgv = nullptr;
std::string name;                 // NAME-record, for messages
std::string sketchName;           // NAME, of the outputs
Options options;
std::string workDir;              // the work folder, beside the outputs; empty until made
int recorderStdout = -1;          // this program's standard output (the sketch's goes to NAME.stdout)
int64_t clockMicros = 0;          // the recording's time since its start: frame k at k * 1e6 / fps
long frames = 0;                  // frames handed to the outputs so far
bool bInDisplay = false;          // the loop is inside the sketch's display pass
bool bCaptured = false;           // this display pass has handed its frame over
int pointerX = -1, pointerY = -1;  // the position last delivered
FrameBuffers* frameBuffers = nullptr;  // from the window's creation on
Reader* reader = nullptr;              // from the first frame on
Encoder* encoder = nullptr;            // from the first frame on
bool bComplete = false;           // every frame recorded and encoded
bool bMoved = false;              // the outputs are in place
std::mutex finishing;             // held while the outputs move into place, against an interrupt
std::mutex abandoning;            // a failure and an interrupt may both give up at once
std::atomic<bool> bInterrupted{false};  // a signal came: the main thread stops where it is
std::atomic<bool> bParked{false};       // and has stopped, drawing nothing more
double startSeconds = 0;          // monotonic, when the sketch started
double startCpuSeconds = 0;       // CPU time of this process then
double progressPrinted = 0;       // monotonic, when progress was last printed
bool bProgress = false;           // standard error is a terminal: progress is shown

// --- The command line ---
// glibc calls every constructor (each function of .init_array) with the
// program's argc, argv and envp as it loads it, before main: the recorder
// keeps its command line from there, and main stays the sketch's own.
__attribute__((constructor)) void keepCommandLine(int argc, char** argv, char**) {
    commandArgc = argc;
    commandArgv = argv;
}

// --- Helpers ---
std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// mkdir -p.
bool makeDirs(const std::string& path, std::string& why) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        why = "not a folder";
        return false;
    }
    const std::string parent = dirOf(path);
    if (parent != path && !makeDirs(parent, why)) return false;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        why = strerror(errno);
        return false;
    }
    return true;
}

// Stops what runs and removes the work folder; for every end but success,
// from the main thread or the signal thread.
void abandon() {
    std::lock_guard<std::mutex> guard(abandoning);
    const pid_t video = encoder ? encoder->videoPid() : -1;
    if (video > 0) {
        int status;
        kill(video, SIGKILL);
        harness::reapWithin(video, 1000, status);
    }
    harness::removeTree(workDir);
}

// After an interrupt the main thread waits here for the signal thread to end
// the process: it must not touch the work folder meanwhile.
[[noreturn]] void park() {
    bParked = true;
    for (;;) pause();  // every signal it could take is blocked
}

[[noreturn]] void fail(const std::string& why) {
    if (bInterrupted) park();
    fprintf(stderr, "%s: %s; nothing written\n", name.c_str(), why.c_str());
    abandon();
    _exit(1);
}

// The reader's reason, or the encoder's once an output has failed.
[[noreturn]] void failReading(std::string error) {
    if (error.empty()) encoder->finish(error);
    fail(error);
}

// SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken here.
void watchSignals(sigset_t set) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    // The main thread stops at its next frame; one that is busy elsewhere
    // (the sketch's set-up, say) is not waited for long.
    bInterrupted = true;
    const double deadline = harness::monotonicSeconds() + 1;
    while (!bParked && harness::monotonicSeconds() < deadline) harness::sleepMs(1);
    std::lock_guard<std::mutex> guard(finishing);
    if (!bMoved) {
        abandon();
        fprintf(stderr, "\n%s: interrupted (%s); earlier outputs are as they were\n", name.c_str(), strsignal(sig));
    }
    _exit(128 + sig);
}

// CPU seconds so far of this process (every thread) and of the children it
// has reaped (ffmpeg).
double cpuSecondsUsed() {
    rusage self, children;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

// One refreshing line on a terminal; nothing elsewhere.
void progress(bool bLast) {
    if (!bProgress) return;
    const double now = harness::monotonicSeconds();
    if (!bLast && now - progressPrinted < kProgressEvery) return;
    progressPrinted = now;
    const double rate = frames / std::max(1e-9, now - startSeconds);
    fprintf(stderr, "\r%s: frame %ld of %ld, %.0f frames/s%s", name.c_str(), frames, options.frameCount(), rate,
            bLast ? "\n" : "");
}

// The outputs and the reading thread, at the first frame.
void startOutputs() {
    if (!frameBuffers || frameBuffers->width() <= 0 || frameBuffers->height() <= 0) {
        fail("the sketch's window has no size");
    }
    Encoder::Settings s;
    s.dir = workDir;
    s.name = sketchName;
    s.width = frameBuffers->width();
    s.height = frameBuffers->height();
    s.frames = options.frameCount();
    s.fps = options.fps;
    s.scale = options.scale;
    s.bFrames = options.bFrames;
    s.bMp4 = options.bMp4;
    encoder = new Encoder();
    std::string error;
    if (!encoder->start(s, error)) fail(error);
    reader = new Reader();
    reader->start(*frameBuffers, *encoder);
}

// Hands the finished frame over, as the swap is about to show it.
void capture() {
    if (!encoder) startOutputs();
    std::string error;
    if (!reader->ok(error)) failReading(error);
    frameBuffers->finishFrame(*reader);
    frames++;
    progress(frames == options.frameCount());
}

// The pointer at the time of frame k; like a window's server, only when it
// has moved.
void movePointer(void (*pointer)(int, int)) {
    int x, y;
    options.pointer.at(static_cast<double>(clockMicros) / 1e6, frameWidth(), frameHeight(), x, y);
    if (x == pointerX && y == pointerY) return;
    pointerX = x;
    pointerY = y;
    if (pointer) pointer(x, y);
}

// Moves the outputs from the work folder into --out. A folder of frames
// replaces the earlier one as a whole.
bool moveIntoPlace(std::string& why) {
    const std::string out = options.outDir + "/";
    std::vector<std::string> files = {sketchName + ".gif", sketchName + ".png", sketchName + ".stdout"};
    if (options.bMp4) files.push_back(sketchName + ".mp4");
    for (const std::string& f : files) {
        if (rename((workDir + "/" + f).c_str(), (out + f).c_str()) != 0) {
            why = "cannot move " + f + " into " + options.outDir + ": " + strerror(errno);
            return false;
        }
    }
    if (options.bFrames) {
        // Another recording may be swapping its frames in at the same time.
        for (int attempt = 0;; attempt++) {
            rename((out + "frames").c_str(), (workDir + "/frames-earlier").c_str());
            if (rename((workDir + "/frames").c_str(), (out + "frames").c_str()) == 0) break;
            if (attempt == 20) {
                why = "cannot move frames/ into " + options.outDir + ": " + strerror(errno);
                return false;
            }
            harness::removeTree(workDir + "/frames-earlier");
        }
    }
    return true;
}

// At exit, after the sketch has been finished (its exit callback runs first).
void finishAtExit() {
    if (bInterrupted) park();
    fflush(stdout);
    if (!bComplete) {
        fprintf(stderr, "%s: the sketch ended at frame %ld of %ld; nothing written\n", name.c_str(), frames,
                options.frameCount());
        abandon();
        _exit(1);
    }
    std::string why;
    {
        std::lock_guard<std::mutex> guard(finishing);
        bMoved = moveIntoPlace(why);
    }
    if (!bMoved) fail(why);
    harness::removeTree(workDir);
    const double seconds = harness::monotonicSeconds() - startSeconds;
    const double cpuSeconds = cpuSecondsUsed() - startCpuSeconds;

    fprintf(stderr,
            "%s: %ld frames (%g s at %d fps) in %.2f s: %.1f frames/s, %.1f x real time; CPU %.2f ms a frame "
            "(%.1f cores)\n",
            name.c_str(), frames, options.seconds, options.fps, seconds, frames / seconds, options.seconds / seconds,
            1000 * cpuSeconds / frames, cpuSeconds / seconds);
    char* absolute = realpath(options.outDir.c_str(), nullptr);
    const std::string dir = absolute ? absolute : options.outDir;
    free(absolute);
    const std::string out = dir + "/" + sketchName;
    std::string paths = out + ".gif\n" + out + ".png\n" + out + ".stdout\n";
    if (options.bMp4) paths += out + ".mp4\n";
    if (options.bFrames) paths += dir + "/frames/\n";
    if (write(recorderStdout, paths.data(), paths.size()) < 0) {
        // The paths are a courtesy; the outputs are in place.
    }
}

}  // namespace

// --- Start ---
void start() {
    if (!commandArgv) {
        fputs("record: the C library gave no command line at load\n", stderr);
        exit(2);
    }
    const int argc = commandArgc;
    char** argv = commandArgv;
    name = argv[0];
    name = name.substr(name.rfind('/') + 1);
    const std::string suffix = "-record";
    sketchName = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
                     ? name.substr(0, name.size() - suffix.size())
                     : name;

    // Every bad value is told before anything is written.
    std::string error;
    bool bHelp = false;
    if (!parseOptions(argc, argv, "recordings", options, error, bHelp)) {
        fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        exit(2);
    }
    if (bHelp) {
        fputs(usage(name).c_str(), stdout);
        exit(0);
    }
    if (options.bMp4 && harness::findOnPath("ffmpeg").empty()) {
        fprintf(stderr, "%s: --mp4 needs ffmpeg, which is not on PATH (on Debian: apt-get install ffmpeg)\n",
                name.c_str());
        exit(2);
    }
    std::string why;
    if (!makeDirs(options.outDir, why)) {
        fprintf(stderr, "%s: --out %s: cannot make the folder: %s\n", name.c_str(), options.outDir.c_str(),
                why.c_str());
        exit(2);
    }
    removeStaleWorkFolders(options.outDir);
    if (!makeWorkFolder(options.outDir, sketchName, workDir, why)) {
        fprintf(stderr, "%s: --out %s: cannot write there: %s\n", name.c_str(), options.outDir.c_str(),
                why.c_str());
        exit(2);
    }
    if (options.fps > kMaxOnTimeGifFps) {
        fprintf(stderr,
                "%s: warning: at --fps %d some of the GIF's delays are 1 cs, which viewers slow down; it plays on "
                "time at %d fps or less\n",
                name.c_str(), options.fps, kMaxOnTimeGifFps);
    }

    // Signals are taken by a thread of their own; the sketch's threads
    // (and the GL driver's) inherit the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(watchSignals, set).detach();

    fflush(stdout);
    recorderStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const std::string stdoutPath = workDir + "/" + sketchName + ".stdout";
    const int sketchStdout = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (recorderStdout < 0 || sketchStdout < 0 || dup2(sketchStdout, STDOUT_FILENO) < 0) {
        fail("cannot write " + stdoutPath + ": " + strerror(errno));
    }
    close(sketchStdout);

    // Mesa's rasteriser threads would only wait on the sketch's thread: it
    // draws as fast alone, at less than half the CPU time.
    setenv("LP_NUM_THREADS", "0", 0);
    // NOTE: the encoders allocate and free blocks of megabytes for every
    // frame (FreeImage's GIF writer a 4 MiB table); mapped afresh each time,
    // as blocks over the default 128 KiB are once the heap's trimming is set
    // (the renderer sets it), every page of them faults in again. From the
    // heap they are reused.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    bProgress = isatty(STDERR_FILENO);
    atexit(finishAtExit);  // before the sketch registers its own: runs after it
    startSeconds = harness::monotonicSeconds();
    startCpuSeconds = cpuSecondsUsed();
}

const std::string& programName() {
    return name;
}

int seed() {
    return options.seed;
}

// --- The clock ---
int64_t wallMicros() {
    return kStartMicros + clockMicros;
}

// --- Frames ---
void openFrameBuffers(int width, int height) {
    frameBuffers = new FrameBuffers();
    std::string error;
    if (!frameBuffers->open(width, height, error)) fail(error);
}

int frameWidth() {
    return frameBuffers ? frameBuffers->width() : 0;
}

int frameHeight() {
    return frameBuffers ? frameBuffers->height() : 0;
}

// Nobody sees the frames as they come, so nothing is shown: a swap hands the
// frame over, or flushes.
void swap() {
    if (bInDisplay && !bCaptured) {
        capture();
        bCaptured = true;
    } else {
        glFlush();
    }
}

// --- The loop ---
void run(const Loop& loop) {
    if (!loop.frame) fail("the sketch registered no display callback");
    const auto clears = [&] { return !loop.clearsBeforeDrawing || loop.clearsBeforeDrawing(); };
    const long n = options.frameCount();
    for (long k = 0; k < n; k++) {
        if (bInterrupted) park();
        // Frame 0 follows the update that the sketch makes before its loop.
        if (k > 0) {
            clockMicros = k * 1000000 / options.fps;
            movePointer(loop.pointer);
            if (loop.idle) loop.idle();
        }
        if (frameBuffers && !clears()) frameBuffers->keepLastFrame();
        bInDisplay = true;
        bCaptured = false;
        loop.frame();
        bInDisplay = false;
        if (!bCaptured) fail("the sketch drew frame " + std::to_string(k) + " without swapping buffers");
        frameBuffers->nextFrame(*reader, !clears());
    }
    reader->finish();
    std::string error;
    if (!reader->ok(error)) failReading(error);
    if (!encoder->finish(error)) fail(error);
    bComplete = true;
    exit(0);
}

}  // namespace recorder
