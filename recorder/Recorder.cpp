// The recorder: linked into NAME-record (mousesketch_add_sketch) with
// link-time wraps of main, gettimeofday, usleep, the runner's random seed and
// GLUT's main loop, buffer swap and callback registrations, it runs the sketch
// unchanged on a private X server, on an exact clock and from a fixed seed.
// Frame k is drawn at k * 1000 / fps ms of elapsed time, after one update;
// before each update the pointer moves along the scripted path through the
// motion callback GLUT itself would call; each frame is read back from the
// back buffer where the sketch swaps it and handed to the encoder (Encoder.h).
// The swap itself, the X server copying a frame that nobody sees, becomes a
// flush. The sketch's standard output goes to NAME.stdout.
//
// Everything is written into a work folder beside the outputs and moved into
// place only once the recording is complete: an interrupted or failed
// recording leaves earlier outputs as they were and removes its work folder;
// one left by a killed recorder is removed by the next (WorkFolder.h).
#include "Encoder.h"
#include "Files.h"
#include "Options.h"
#include "Process.h"
#include "WorkFolder.h"
#include "XServer.h"

#include <GL/freeglut.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
int __real_main(int argc, char** argv);
int __wrap_main(int argc, char** argv);
int __wrap_gettimeofday(struct timeval* tv, void* tz);
int __wrap_usleep(useconds_t usec);
void __wrap_glutMainLoop();
void __wrap_glutSwapBuffers();
void __real_glutDisplayFunc(void (*callback)());
void __wrap_glutDisplayFunc(void (*callback)());
void __real_glutIdleFunc(void (*callback)());
void __wrap_glutIdleFunc(void (*callback)());
void __real_glutPassiveMotionFunc(void (*callback)(int, int));
void __wrap_glutPassiveMotionFunc(void (*callback)(int, int));
void __wrap__Z12ofSeedRandomv();  // ofSeedRandom()
}
// The framework's, when the program links it (bench's bare_mouse-record does not).
void ofSeedRandom(int seed) __attribute__((weak));

namespace {

// --- Constants ---
// The wall clock of every recording starts at 2026-01-01 00:00:00 UTC, a
// whole second, so elapsed milliseconds are exact: floor(k * 1000 / fps).
const int64_t kStartMicros = 1767225600LL * 1000000;
const int kScreenW = 1920;  // the private server's screen
const int kScreenH = 1200;
const double kProgressEvery = 0.1;  // seconds between progress lines on a terminal
const int kMaxOnTimeGifFps = 50;    // above it some GIF delays are 1 cs, which viewers stretch

// --- State ---
std::string programName;          // NAME-record, for messages
std::string sketchName;           // NAME, of the outputs
recorder::Options options;
std::string workDir;              // the work folder, beside the outputs; empty until made
harness::XServer* server = nullptr;  // the private X server; stopped at the end
int recorderStdout = -1;          // this program's standard output (the sketch's goes to NAME.stdout)
int64_t clockMicros = 0;          // the recording's time since its start: frame k at k * 1e6 / fps
long frames = 0;                  // frames read back so far
bool bInDisplay = false;          // the loop is inside the sketch's display callback
bool bCaptured = false;           // this display pass has been read back
int width = 0, height = 0;        // of the window, at the first frame
int pointerX = -1, pointerY = -1;  // the position last delivered
void (*displayCallback)() = nullptr;              // registered by the sketch
void (*idleCallback)() = nullptr;
void (*passiveMotionCallback)(int, int) = nullptr;
recorder::Encoder* encoder = nullptr;  // from the first frame on
bool bComplete = false;           // every frame recorded and encoded
bool bMoved = false;              // the outputs are in place
std::mutex finishing;             // held while the outputs move into place, against an interrupt
std::mutex abandoning;            // a failure and an interrupt may both give up at once
std::atomic<bool> bInterrupted{false};  // a signal came: the main thread stops where it is
std::atomic<bool> bParked{false};       // and has stopped, drawing nothing more
double startSeconds = 0;          // monotonic, when the sketch started
double startCpuSeconds = 0;       // CPU time of this process and its X server then
double progressPrinted = 0;       // monotonic, when progress was last printed
bool bProgress = false;           // standard error is a terminal: progress is shown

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

void stopServer() {
    delete server;  // SIGTERM and reap
    server = nullptr;
}

// Stops what runs and removes the work folder; for every end but success,
// from the main thread or the signal thread (the server object is used
// nowhere else: GLUT holds the connection).
void abandon() {
    std::lock_guard<std::mutex> guard(abandoning);
    const pid_t video = encoder ? encoder->videoPid() : -1;
    if (video > 0) {
        int status;
        kill(video, SIGKILL);
        harness::reapWithin(video, 1000, status);
    }
    harness::removeTree(workDir);
    stopServer();
}

// After an interrupt the main thread waits here for the signal thread to end
// the process: it must not touch the X server or the work folder meanwhile.
[[noreturn]] void park() {
    bParked = true;
    for (;;) pause();  // every signal it could take is blocked
}

[[noreturn]] void fail(const std::string& why) {
    if (bInterrupted) park();
    fprintf(stderr, "%s: %s; nothing written\n", programName.c_str(), why.c_str());
    abandon();
    _exit(1);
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
        fprintf(stderr, "\n%s: interrupted (%s); earlier outputs are as they were\n", programName.c_str(),
                strsignal(sig));
    }
    _exit(128 + sig);
}

// CPU seconds so far of this process (every thread), of the children it
// has reaped (ffmpeg) and of its X server.
double cpuSecondsUsed() {
    rusage self, children;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double serverSeconds = server ? std::max(0.0, harness::cpuSecondsOf(server->pid())) : 0;
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime) + serverSeconds;
}

// One refreshing line on a terminal; nothing elsewhere.
void progress(bool bLast) {
    if (!bProgress) return;
    const double now = harness::monotonicSeconds();
    if (!bLast && now - progressPrinted < kProgressEvery) return;
    progressPrinted = now;
    const double rate = frames / std::max(1e-9, now - startSeconds);
    fprintf(stderr, "\r%s: frame %ld of %ld, %.0f frames/s%s", programName.c_str(), frames, options.frameCount(),
            rate, bLast ? "\n" : "");
}

// Reads the finished frame back from the back buffer, as the swap is about to show it.
void capture() {
    if (!encoder) {
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
        recorder::Encoder::Settings s;
        s.dir = workDir;
        s.name = sketchName;
        s.width = width;
        s.height = height;
        s.frames = options.frameCount();
        s.fps = options.fps;
        s.scale = options.scale;
        s.bFrames = options.bFrames;
        s.bMp4 = options.bMp4;
        if (width <= 0 || height <= 0) fail("the sketch's window has no size");
        encoder = new recorder::Encoder();
        std::string error;
        if (!encoder->start(s, error)) fail(error);
    }
    FIBITMAP* frame = encoder->buffer();
    if (!frame) {
        std::string error;
        encoder->finish(error);
        fail(error);
    }
    // FreeImage's rows are bottom-up, its 32-bit pixels BGRA: as glReadPixels
    // packs GL_BGRA. That is the frame buffer's own order, so the read is a
    // copy; BGR would convert every pixel on the sketch's thread.
    GLint alignment, rowLength, readBuffer;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, FreeImage_GetBits(frame));
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    encoder->submit(frame);
    frames++;
    progress(frames == options.frameCount());
}

// The pointer at the time of frame k, through the callback GLUT calls for
// motion with no button held; like the server, only when it has moved.
void movePointer() {
    int x, y;
    options.pointer.at(static_cast<double>(clockMicros) / 1e6, width, height, x, y);
    if (x == pointerX && y == pointerY) return;
    pointerX = x;
    pointerY = y;
    if (passiveMotionCallback) passiveMotionCallback(x, y);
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
        fprintf(stderr, "%s: the sketch ended at frame %ld of %ld; nothing written\n", programName.c_str(), frames,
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
    glutExit();  // GLUT's connection closes while the server still runs
    stopServer();

    fprintf(stderr,
            "%s: %ld frames (%g s at %d fps) in %.2f s: %.1f frames/s, %.1f x real time; CPU %.2f ms a frame "
            "(%.1f cores)\n",
            programName.c_str(), frames, options.seconds, options.fps, seconds, frames / seconds,
            options.seconds / seconds, 1000 * cpuSeconds / frames, cpuSeconds / seconds);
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

// --- Entry point ---
int __wrap_main(int argc, char** argv) {
    programName = argv[0];
    programName = programName.substr(programName.rfind('/') + 1);
    const std::string suffix = "-record";
    sketchName = programName.size() > suffix.size() &&
                         programName.compare(programName.size() - suffix.size(), suffix.size(), suffix) == 0
                     ? programName.substr(0, programName.size() - suffix.size())
                     : programName;

    // Every bad value is told before anything is written.
    std::string error;
    bool bHelp = false;
    if (!recorder::parseOptions(argc, argv, "recordings", options, error, bHelp)) {
        fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        return 2;
    }
    if (bHelp) {
        fputs(recorder::usage(programName).c_str(), stdout);
        return 0;
    }
    if (options.bMp4 && harness::findOnPath("ffmpeg").empty()) {
        fprintf(stderr, "%s: --mp4 needs ffmpeg, which is not on PATH (on Debian: apt-get install ffmpeg)\n",
                programName.c_str());
        return 2;
    }
    std::string why;
    if (!makeDirs(options.outDir, why)) {
        fprintf(stderr, "%s: --out %s: cannot make the folder: %s\n", programName.c_str(), options.outDir.c_str(),
                why.c_str());
        return 2;
    }
    recorder::removeStaleWorkFolders(options.outDir);
    if (!recorder::makeWorkFolder(options.outDir, sketchName, workDir, why)) {
        fprintf(stderr, "%s: --out %s: cannot write there: %s\n", programName.c_str(), options.outDir.c_str(),
                why.c_str());
        return 2;
    }
    if (options.fps > kMaxOnTimeGifFps) {
        fprintf(stderr,
                "%s: warning: at --fps %d some of the GIF's delays are 1 cs, which viewers slow down; it plays on "
                "time at %d fps or less\n",
                programName.c_str(), options.fps, kMaxOnTimeGifFps);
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

    server = new harness::XServer(kScreenW, kScreenH);
    if (!server->ok()) fail("no private X server: " + server->error());
    setenv("DISPLAY", server->name().c_str(), 1);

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
    bProgress = isatty(STDERR_FILENO);
    atexit(finishAtExit);  // before the sketch registers its own: runs after it
    startSeconds = harness::monotonicSeconds();
    startCpuSeconds = cpuSecondsUsed();
    char* sketchArgv[] = {argv[0], nullptr};  // the sketch reads no command line
    return __real_main(1, sketchArgv);
}

// --- The clock ---
int __wrap_gettimeofday(struct timeval* tv, void*) {
    const int64_t now = kStartMicros + clockMicros;
    tv->tv_sec = static_cast<time_t>(now / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(now % 1000000);
    return 0;
}

// Frame pacing waits for nothing: the clock moves only from frame to frame.
int __wrap_usleep(useconds_t) {
    return 0;
}

// --- The random seed ---
// The runner seeds from the clock and the process id; a recording seeds with
// --seed, so that a sketch that draws at random records the same bytes every
// run. Without the framework's generator in the program (none of ofMath is
// linked) rand() is all there is to seed.
void __wrap__Z12ofSeedRandomv() {
    if (ofSeedRandom) ofSeedRandom(options.seed);
    else srand(static_cast<unsigned>(options.seed));
}

// --- GLUT ---
void __wrap_glutDisplayFunc(void (*callback)()) {
    displayCallback = callback;
    __real_glutDisplayFunc(callback);
}

void __wrap_glutIdleFunc(void (*callback)()) {
    idleCallback = callback;
    __real_glutIdleFunc(callback);
}

void __wrap_glutPassiveMotionFunc(void (*callback)(int, int)) {
    passiveMotionCallback = callback;
    __real_glutPassiveMotionFunc(callback);
}

// The frame is read back where the sketch would show it; nobody sees the
// window, so nothing is shown: the swap becomes a flush.
void __wrap_glutSwapBuffers() {
    if (bInDisplay && !bCaptured) {
        capture();
        bCaptured = true;
    }
    glFlush();
}

// In place of GLUT's loop: one update and one frame per step of the clock.
// The loop never returns, as GLUT's does not: it ends the process with
// exit(0), which finishes the sketch, then moves the outputs into place.
void __wrap_glutMainLoop() {
    if (!displayCallback) fail("the sketch registered no display callback");
    const long n = options.frameCount();
    for (long k = 0; k < n; k++) {
        if (bInterrupted) park();
        // Frame 0 follows the update that the sketch makes before its loop.
        if (k > 0) {
            clockMicros = k * 1000000 / options.fps;
            movePointer();
            if (idleCallback) idleCallback();
        }
        bInDisplay = true;
        bCaptured = false;
        displayCallback();
        bInDisplay = false;
        if (!bCaptured) fail("the sketch drew frame " + std::to_string(k) + " without swapping buffers");
    }
    std::string error;
    if (!encoder->finish(error)) fail(error);
    bComplete = true;
    exit(0);
}
