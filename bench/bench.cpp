// mousesketch_bench: measures the sketch against its bare GLUT lower bound
// (bare_mouse) under one X server, the same scripted pointer path for both,
// alternating sketch and bare over several rounds; counts the heap
// allocations of a steady-state frame in the counted variants; optionally
// follows the resident memory of the sketch over a long run; times the
// recorder in its modes against its bounds (the sketch drawn and flushed on
// the recorder's loop, ffmpeg alone on the same frames), rounds alternating,
// and its start-up;
// and, with --same-frame, records both programs on the same exact
// clock and checks that they print the same lines and draw the same pixels in
// every frame; with --web, measures the web build's pages in a headless
// browser (web.cpp). Prints a Markdown table and the verdict on each target;
// exits 1 when a target is missed.
#include "median.h"
#include "stress.h"
#include "web.h"

#include "Files.h"
#include "Process.h"
#include "Video.h"  // videoCommand: ffmpeg alone runs the recorder's command
#include "XDriver.h"
#include "XServer.h"

#include <FreeImage.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using harness::Process;

namespace {

// --- Constants ---
const double kMinUpdatesRatio = 0.97;  // sketch / bare updates per second, at least
const double kMaxCpuRatio = 1.05;      // sketch / bare CPU time per update, at most
const long kExpectedNewPerFrame = 11;  // the tail: ten vertex arrays and one temporary array
const int kLinesPerUpdate = 10;
const double kStartTimeout = 30;       // seconds for a window to appear
const double kExitTimeout = 10;        // seconds for a program to end after Escape
// The recorder's frames per second, at least, as a share of its bounds:
const double kMinDefaultRatio = 0.9;  // the default recording, of the sketch drawn and flushed on its loop
const double kMinFramesRatio = 0.7;   // --frames, of the same
const double kMinMp4Ratio = 0.9;      // --mp4, of ffmpeg alone on the same frames
const int kPipeBytes = 1 << 20;       // ffmpeg alone's input pipe (/proc/sys/fs/pipe-max-size)
const int kWindowW = 1024;             // both programs' window
const int kWindowH = 768;

// --- Options ---
struct Options {
    int rounds = 7;
    int stressRounds = StressOptions().rounds;  // the stress scene runs fewer (five sizes); --rounds sets both
    double warmup = 1.0;         // seconds of pointer motion before measuring
    double seconds = 5.0;        // seconds measured per run
    long allocWarmup = 200;      // frames before allocations are counted
    long allocFrames = 1000;     // frames over which allocations are counted
    long soakFrames = 0;         // updates of the resident-memory run; 0: none
    bool bCompare = true;        // the timed comparison
    bool bAlloc = true;          // the allocation count
    bool bSameFrame = false;     // the same-output, same-pixels check instead
    bool bRecord = true;         // the recorder's speed
    bool bStress = true;         // the stress scene (in the page too with --web)
    bool bOwnServer = false;     // run on a private Xvfb rather than $DISPLAY
    bool bWeb = false;           // the web build's pages too
    std::string webTree = MOUSESKETCH_WEB_TREE;
    std::string dir;             // where the programs are: this executable's directory
    std::string display;         // the X display the programs run on
};

struct Sample {
    bool bOk = false;
    double updatesPerSecond = 0;
    double cpuMsPerUpdate = 0;
    double peakMiB = 0;
};

// --- State ---
double nativeUpdates = 0;  // the sketch's medians in the timed comparison, for the web's table
double nativeCpuMs = 0;

// --- Helpers ---
double now() {
    return harness::monotonicSeconds();
}

void sleepFor(double seconds) {
    if (seconds > 0) harness::sleepMs(static_cast<int>(seconds * 1000));
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown CPU";
}

// The one-minute load average (/proc/loadavg); -1 when unreadable.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return in ? load : -1;
}

std::string today() {
    char buf[32];
    const time_t t = time(nullptr);
    strftime(buf, sizeof buf, "%Y-%m-%d", gmtime(&t));
    return buf;
}

// Wait for the first output to arrive after `after`, then read lines, time and CPU together.
bool snapshot(Process& c, double after, long* lines, double* when, double* cpu) {
    const double end = after + 5;
    while (now() < end) {
        c.lastArrival(*lines, *when);
        if (*when > after) {
            *cpu = c.cpuSeconds();
            return *cpu >= 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// Escape, then the exit status; the program is killed when it does not end.
bool finish(Display* dpy, Window win, Process& c, const char* name) {
    harness::focus(dpy, win);
    harness::tapKey(dpy, XK_Escape);
    if (!c.wait(kExitTimeout)) {
        fprintf(stderr, "%s did not end after Escape; killed\n", name);
        c.kill();
        return false;
    }
    const int status = c.status();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s ended with status %d\n%s", name, status, c.errorOutput().c_str());
        return false;
    }
    return true;
}

// Starts the program and waits for its window (the only one on the display),
// moved to the screen's corner so that all of it can be read back. Standard
// output is kept only when `keep` is set; its lines are always counted.
bool launch(Display* dpy, Process& c, const std::string& path, std::vector<std::string> env, bool keep,
            const Options& o, Window* win) {
    env.push_back("DISPLAY=" + o.display);
    const Process::Sink countOnly = [](const char*, size_t) {};
    if (!c.start(path, {}, env, harness::Output::Capture, keep ? nullptr : countOnly)) {
        fprintf(stderr, "cannot start %s: %s\n", path.c_str(), c.error().c_str());
        return false;
    }
    *win = harness::findWindow(dpy, kWindowW, kWindowH, static_cast<int>(kStartTimeout * 1000), &c);
    if (!*win) {
        fprintf(stderr, "no window from %s\n%s", path.c_str(), c.errorOutput().c_str());
        c.kill();
        return false;
    }
    harness::placeWindow(dpy, *win, 0, 0);
    return true;
}

Sample measure(Display* dpy, const std::string& path, const char* name, const Options& o) {
    Sample s;
    Process c;
    Window win;
    if (!launch(dpy, c, path, {}, false, o, &win)) return s;
    long lines0 = 0, lines1 = 0;
    double t0 = 0, t1 = 0, cpu0 = 0, cpu1 = 0;
    bool ok;
    {
        harness::PointerDriver pointer(o.display, win);
        sleepFor(o.warmup);
        ok = snapshot(c, now(), &lines0, &t0, &cpu0);
        sleepFor(o.seconds);
        ok = ok && snapshot(c, now(), &lines1, &t1, &cpu1);
        s.peakMiB = static_cast<double>(c.statusKb("VmHWM")) / 1024.0;
    }
    ok = finish(dpy, win, c, name) && ok;
    const double updates = static_cast<double>(lines1 - lines0) / kLinesPerUpdate;
    if (!ok || updates <= 0 || t1 <= t0) return s;
    s.bOk = true;
    s.updatesPerSecond = updates / (t1 - t0);
    s.cpuMsPerUpdate = 1000.0 * (cpu1 - cpu0) / updates;
    return s;
}

// --- The timed comparison ---
bool compare(Display* dpy, const Options& o) {
    const std::string sketch = o.dir + "/../mousesketch";
    const std::string bare = o.dir + "/bare_mouse";
    std::vector<Sample> a, b;
    printf("round  program      updates/s  CPU ms/update  peak RSS MiB\n");
    for (int r = 1; r <= o.rounds; r++) {
        const Sample sa = measure(dpy, sketch, "mousesketch", o);
        printf("%5d  mousesketch  %9.1f  %13.3f  %12.1f\n", r, sa.updatesPerSecond, sa.cpuMsPerUpdate, sa.peakMiB);
        fflush(stdout);
        const Sample sb = measure(dpy, bare, "bare_mouse", o);
        printf("%5d  bare_mouse   %9.1f  %13.3f  %12.1f\n", r, sb.updatesPerSecond, sb.cpuMsPerUpdate, sb.peakMiB);
        fflush(stdout);
        if (!sa.bOk || !sb.bOk) {
            fprintf(stderr, "round %d failed\n", r);
            return false;
        }
        a.push_back(sa);
        b.push_back(sb);
    }

    // Ratios are taken per round, between neighbouring runs, then the median.
    std::vector<double> ua, ub, ca, cb, ma, mb, ur, cr, mr;
    for (size_t i = 0; i < a.size(); i++) {
        ua.push_back(a[i].updatesPerSecond);
        ub.push_back(b[i].updatesPerSecond);
        ca.push_back(a[i].cpuMsPerUpdate);
        cb.push_back(b[i].cpuMsPerUpdate);
        ma.push_back(a[i].peakMiB);
        mb.push_back(b[i].peakMiB);
        ur.push_back(a[i].updatesPerSecond / b[i].updatesPerSecond);
        cr.push_back(a[i].cpuMsPerUpdate / b[i].cpuMsPerUpdate);
        mr.push_back(a[i].peakMiB / b[i].peakMiB);
    }
    const double upsRatio = median(ur), cpuRatio = median(cr);
    nativeUpdates = median(ua);
    nativeCpuMs = median(ca);
    printf("\nMedians over %d rounds (%.0f s each after %.0f s of warm-up, sketch and bare alternating):\n\n",
           o.rounds, o.seconds, o.warmup);
    printf("| | mousesketch | bare_mouse | sketch / bare |\n|---|---:|---:|---:|\n");
    printf("| updates per second | %.1f | %.1f | %.3f |\n", median(ua), median(ub), upsRatio);
    printf("| CPU time per update (ms) | %.3f | %.3f | %.3f |\n", median(ca), median(cb), cpuRatio);
    printf("| peak resident memory (MiB) | %.1f | %.1f | %.3f |\n\n", median(ma), median(mb), median(mr));
    const bool upsOk = upsRatio >= kMinUpdatesRatio;
    const bool cpuOk = cpuRatio <= kMaxCpuRatio;
    printf("target: updates per second >= %.2f x bare: %.3f  %s\n", kMinUpdatesRatio, upsRatio,
           upsOk ? "met" : "MISSED");
    printf("target: CPU time per update <= %.2f x bare: %.3f  %s\n", kMaxCpuRatio, cpuRatio,
           cpuOk ? "met" : "MISSED");
    return upsOk && cpuOk;
}

// --- Allocations per frame ---
// Runs a counted variant past its measured frames and prints its report;
// *newMin and *newMax: operator new calls per frame, fewest and most.
bool countAllocations(Display* dpy, const std::string& path, const char* name, const Options& o, long* newMin,
                      long* newMax) {
    Process c;
    Window win;
    const std::vector<std::string> env = {"MOUSESKETCH_ALLOC_WARMUP=" + std::to_string(o.allocWarmup),
                                          "MOUSESKETCH_ALLOC_FRAMES=" + std::to_string(o.allocFrames)};
    if (!launch(dpy, c, path, env, false, o, &win)) return false;
    {
        harness::PointerDriver pointer(o.display, win);
        const long target = (o.allocWarmup + o.allocFrames + 20) * kLinesPerUpdate;
        harness::waitUntil([&] { return c.lines() >= target; }, 600);
    }
    if (!finish(dpy, win, c, name)) return false;
    const std::string err = c.errorOutput();
    printf("%s:\n", name);
    bool found = false;
    size_t pos = 0;
    while (pos < err.size()) {
        size_t eol = err.find('\n', pos);
        if (eol == std::string::npos) eol = err.size();
        const std::string line = err.substr(pos, eol - pos);
        if (line.compare(0, 7, "alloc: ") == 0) {
            printf("  %s\n", line.c_str() + 7);
            if (sscanf(line.c_str(), "alloc: summary new=%*f new_min=%ld new_max=%ld", newMin, newMax) == 2) {
                found = true;
            }
        }
        pos = eol + 1;
    }
    if (!found) fprintf(stderr, "%s gave no allocation report\n", name);
    return found;
}

bool allocations(Display* dpy, const Options& o) {
    printf("\nHeap allocations per steady-state frame (counting hook, main thread unless noted):\n\n");
    long sketchMin = -1, sketchMax = -1, bareMin = -1, bareMax = -1;
    const bool ok = countAllocations(dpy, o.dir + "/mousesketch_counted", "mousesketch", o, &sketchMin, &sketchMax);
    const bool bareOk = countAllocations(dpy, o.dir + "/bare_mouse_counted", "bare_mouse", o, &bareMin, &bareMax);
    const bool exact = ok && sketchMin == kExpectedNewPerFrame && sketchMax == kExpectedNewPerFrame;
    printf("\ntarget: operator new in every frame of the sketch = %ld: %ld..%ld  %s\n", kExpectedNewPerFrame, sketchMin,
           sketchMax, exact ? "met" : "MISSED");
    return exact && bareOk;
}

// --- Resident memory over a long run ---
bool soak(Display* dpy, const Options& o) {
    printf("\nResident memory of mousesketch over %ld updates (pointer looping):\n\n", o.soakFrames);
    Process c;
    Window win;
    if (!launch(dpy, c, o.dir + "/../mousesketch", {}, false, o, &win)) return false;
    std::vector<long> at, rss;
    {
        harness::PointerDriver pointer(o.display, win);
        long next = 1000;
        const double end = now() + 3600;
        while (next <= o.soakFrames && now() < end) {
            const long updates = c.lines() / kLinesPerUpdate;
            if (updates >= next) {
                at.push_back(updates);
                rss.push_back(c.statusKb("VmRSS"));
                next = next < 10000 ? 10000 : next + 10000;
            }
            sleepFor(0.02);
        }
    }
    const long hwm = c.statusKb("VmHWM");
    if (!finish(dpy, win, c, "mousesketch") || rss.size() < 2) return false;
    printf("| updates | VmRSS (KiB) |\n|---:|---:|\n");
    for (size_t i = 0; i < at.size(); i++) printf("| %ld | %ld |\n", at[i], rss[i]);
    const long growth = rss.back() - rss[1 < rss.size() ? 1 : 0];
    printf("\nVmHWM %ld KiB; growth from update %ld to %ld: %ld KiB\n", hwm, at[1], at.back(), growth);
    return true;
}

// --- Recordings ---
// Runs a recorder into `out` with the given options; its exit status 0 and
// the wall-clock seconds it took.
bool record(const std::string& recorder, const std::vector<std::string>& args, const std::string& out,
            double* seconds, std::string* errorOutput = nullptr) {
    Process c;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--out", out});
    const double start = now();
    if (!c.start(recorder, all, {}, harness::Output::Capture)) {
        fprintf(stderr, "cannot start %s: %s\n", recorder.c_str(), c.error().c_str());
        return false;
    }
    if (!c.wait(600)) {
        fprintf(stderr, "%s did not finish\n", recorder.c_str());
        return false;
    }
    *seconds = now() - start;
    if (errorOutput) *errorOutput = c.errorOutput();
    if (!WIFEXITED(c.status()) || WEXITSTATUS(c.status()) != 0) {
        fprintf(stderr, "%s ended with status %d\n%s", recorder.c_str(), c.status(), c.errorOutput().c_str());
        return false;
    }
    return true;
}

std::string makeTempDir() {
    char dir[] = "/tmp/mousesketch-bench-XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

// --- Same output, same pixels ---
// Both programs recorded on the same exact clock with the same pointer loop:
// every frame's pixels and every line must be the same.
bool sameFrame(const Options& o) {
    const long fps = 50, frames = 250;  // 5 s: the tail through 10 beats, the pointer once round and more
    const std::vector<std::string> args = {"--seconds", std::to_string(frames / fps), "--fps", std::to_string(fps),
                                           "--frames"};
    const std::string dir = makeTempDir();
    double seconds;
    const bool ok = !dir.empty() && record(o.dir + "/../mousesketch-record", args, dir + "/sketch", &seconds) &&
                    record(o.dir + "/bare_mouse-record", args, dir + "/bare", &seconds);
    long sameFrames = 0, movingFrames = 0;
    std::string previous;
    for (long k = 0; ok && k < frames; k++) {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", k);
        const std::string a = harness::readFile(dir + "/sketch" + name), b = harness::readFile(dir + "/bare" + name);
        sameFrames += !a.empty() && a == b;
        movingFrames += a != previous;
        previous = a;
    }
    const std::string linesA = ok ? harness::readFile(dir + "/sketch/mousesketch.stdout") : "";
    const std::string linesB = ok ? harness::readFile(dir + "/bare/bare_mouse.stdout") : "";
    const long lines = std::count(linesA.begin(), linesA.end(), '\n');
    const bool linesSame = ok && linesA == linesB && lines == frames * kLinesPerUpdate;
    printf("same lines: %s (%ld lines)\n", linesSame ? "yes" : "NO", lines);
    printf("same pixels: %s (%ld of %ld frames the same)\n", sameFrames == frames ? "yes" : "NO", sameFrames,
           frames);
    // A figure that moves changes the picture: frames of background alone prove nothing.
    printf("figure drawn and moving: %s (%ld of %ld frames differ from the one before)\n",
           movingFrames == frames ? "yes" : "NO", movingFrames, frames);
    if (sameFrames == frames) harness::removeTree(dir);
    else printf("recordings left in %s\n", dir.c_str());
    return linesSame && sameFrames == frames && movingFrames == frames;
}

// --- The recorder's speed ---
// One recording's figures, as the recorder reports them on its last line
// (from the sketch's start to the outputs in place).
struct RecordingRun {
    bool bOk = false;
    double framesPerSecond = 0;
    double cpuMsPerFrame = 0;
    double cores = 0;
};

RecordingRun recordTimed(const std::string& recorder, const std::vector<std::string>& args, const std::string& out) {
    RecordingRun r;
    double seconds;
    std::string err;
    if (!record(recorder, args, out, &seconds, &err)) return r;
    const size_t line = err.rfind(" frames (");
    double took = 0;
    long frames = 0;
    r.bOk = line != std::string::npos &&
            sscanf(err.c_str() + err.rfind(": ", line) + 2, "%ld frames (%*[^)]) in %lf s: %lf frames/s, %*f x real "
                   "time; CPU %lf ms a frame (%lf cores)", &frames, &took, &r.framesPerSecond, &r.cpuMsPerFrame,
                   &r.cores) == 5;
    if (!r.bOk) fprintf(stderr, "%s gave no speed line:\n%s", recorder.c_str(), err.c_str());
    return r;
}

// The frames of a --frames recording as ffmpeg reads them from the recorder:
// BGR rows, bottom row first, one frame after another, in `path`.
bool writeRawFrames(const std::string& framesDir, long frames, const std::string& path) {
    FILE* raw = fopen(path.c_str(), "wb");
    bool ok = raw != nullptr;
    for (long k = 0; ok && k < frames; k++) {
        char name[32];
        snprintf(name, sizeof name, "/%05ld.png", k);
        FIBITMAP* png = FreeImage_Load(FIF_PNG, (framesDir + name).c_str());
        FIBITMAP* bgr = png ? FreeImage_ConvertTo24Bits(png) : nullptr;
        ok = bgr != nullptr;
        const unsigned w = ok ? FreeImage_GetWidth(bgr) : 0, h = ok ? FreeImage_GetHeight(bgr) : 0;
        for (unsigned y = 0; ok && y < h; y++) ok = fwrite(FreeImage_GetScanLine(bgr, static_cast<int>(y)), 3, w, raw) == w;
        if (bgr) FreeImage_Unload(bgr);
        if (png) FreeImage_Unload(png);
    }
    if (raw) ok = fclose(raw) == 0 && ok;
    if (!ok) fprintf(stderr, "cannot make %s from %s\n", path.c_str(), framesDir.c_str());
    return ok;
}

// ffmpeg alone, with the recorder's command, taking `frames` frames of
// `raw` through a pipe; frames/s from its start to its end, its CPU time.
RecordingRun ffmpegAlone(const std::string& raw, long frames, int fps, const std::string& out) {
    RecordingRun r;
    std::vector<std::string> args = recorder::videoCommand(kWindowW, kWindowH, fps, out);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int fds[2];
    const int input = open(raw.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0 || pipe2(fds, O_CLOEXEC) != 0) return r;
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // as large as an unprivileged process may make it
    const double start = now();
    const pid_t pid = harness::forkDyingWithParent();
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[0]);
    // A frame at a time, as the recorder writes them.
    std::vector<char> frame(static_cast<size_t>(kWindowW) * kWindowH * 3);
    bool fed = pid > 0;
    for (long k = 0; fed && k < frames; k++) {
        fed = read(input, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
        for (size_t done = 0; fed && done < frame.size();) {
            const ssize_t n = write(fds[1], frame.data() + done, frame.size() - done);
            fed = n > 0;
            done += fed ? static_cast<size_t>(n) : 0;
        }
    }
    close(fds[1]);
    close(input);
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return r;
    const double seconds = now() - start;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.bOk = fed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.framesPerSecond = frames / seconds;
    r.cpuMsPerFrame = 1000 * cpu / frames;
    r.cores = cpu / seconds;
    if (!r.bOk) fprintf(stderr, "ffmpeg alone failed (status %d)\n", status);
    return r;
}

// The recorder against its bounds, round after round: the default
// recording and --frames against the same sketch drawn and flushed on the
// recorder's loop (draw_flush), --mp4 against ffmpeg alone on the same frames;
// and its start-up, a recording of one frame from launch to exit.
bool recordingSpeed(const Options& o) {
    const int fps = 30;
    const long frames = 180;  // 6 s, the recorder's default
    const std::vector<std::string> args = {"--seconds", std::to_string(frames / fps), "--fps", std::to_string(fps)};
    const std::string dir = makeTempDir();
    if (dir.empty()) return false;
    const std::string recorder = o.dir + "/../mousesketch-record";
    struct Mode {
        const char* name;
        std::string program;
        std::vector<std::string> extra;
        std::vector<RecordingRun> runs;
    };
    Mode modes[] = {{"draw and flush (no read-back, no outputs)", o.dir + "/draw_flush", {}, {}},
                    {"default (GIF and PNG)", recorder, {}, {}},
                    {"--frames", recorder, {"--frames"}, {}},
                    {"--mp4", recorder, {"--mp4"}, {}},
                    {"ffmpeg alone, the same frames from a pipe", "", {}, {}}};
    const int kBound = 0, kDefault = 1, kFrames = 2, kMp4 = 3, kFfmpeg = 4;
    const std::string raw = dir + "/frames.raw";
    bool ok = true;
    printf("\nRecording the mouse at %d x %d, %ld frames (%ld s at %d fps), %d rounds, the modes alternating:\n\n",
           kWindowW, kWindowH, frames, frames / fps, fps, o.rounds);
    printf("round  frames/s: bound  default  --frames    --mp4  ffmpeg alone  one frame (ms)\n");
    std::vector<double> startUps;  // seconds, one a round
    for (int r = 1; ok && r <= o.rounds; r++) {
        for (int m = kBound; ok && m <= kMp4; m++) {
            std::vector<std::string> a = args;
            a.insert(a.end(), modes[m].extra.begin(), modes[m].extra.end());
            const std::string out = dir + "/" + std::to_string(m);
            modes[m].runs.push_back(recordTimed(modes[m].program, a, out));
            ok = modes[m].runs.back().bOk;
            if (ok && m == kFrames && r == 1) ok = writeRawFrames(out + "/frames", frames, raw);
            harness::removeTree(out);
        }
        if (ok) modes[kFfmpeg].runs.push_back(ffmpegAlone(raw, frames, fps, dir + "/alone.mp4"));
        ok = ok && modes[kFfmpeg].runs.back().bOk;
        double startUp = 0;
        ok = ok && record(recorder, {"--seconds", "0.034", "--fps", std::to_string(fps)}, dir + "/one", &startUp);
        harness::removeTree(dir + "/one");
        if (ok) {
            startUps.push_back(startUp);
            printf("%5d  %15.1f  %7.1f  %8.1f  %7.1f  %12.1f  %14.1f\n", r, modes[kBound].runs.back().framesPerSecond,
                   modes[kDefault].runs.back().framesPerSecond, modes[kFrames].runs.back().framesPerSecond,
                   modes[kMp4].runs.back().framesPerSecond, modes[kFfmpeg].runs.back().framesPerSecond,
                   1000 * startUp);
            fflush(stdout);
        }
    }
    harness::removeTree(dir);
    if (!ok) return false;

    // Ratios per round, between runs of the same round, then the median.
    const auto ratio = [&](int m, int bound) {
        std::vector<double> v;
        for (int r = 0; r < o.rounds; r++)
            v.push_back(modes[m].runs[r].framesPerSecond / modes[bound].runs[r].framesPerSecond);
        return median(v);
    };
    const auto med = [&](int m, double RecordingRun::*field) {
        std::vector<double> v;
        for (const RecordingRun& run : modes[m].runs) v.push_back(run.*field);
        return median(v);
    };
    struct Target {
        int mode, bound;
        double least;
    };
    const Target targets[] = {{kDefault, kBound, kMinDefaultRatio}, {kFrames, kBound, kMinFramesRatio},
                              {kMp4, kFfmpeg, kMinMp4Ratio}};
    printf("\nMedians (the ratio is the median of the per-round ratios):\n\n");
    printf("| | frames/s | CPU ms a frame | cores | ratio |\n|---|---:|---:|---:|---:|\n");
    for (int m = kBound; m <= kFfmpeg; m++) {
        std::string shown;
        for (const Target& t : targets) {
            if (t.mode != m) continue;
            char buf[64];
            snprintf(buf, sizeof buf, "%.3f x %s", ratio(m, t.bound), t.bound == kBound ? "bound" : "ffmpeg alone");
            shown = buf;
        }
        printf("| %s | %.1f | %.2f | %.1f | %s |\n", modes[m].name, med(m, &RecordingRun::framesPerSecond),
               med(m, &RecordingRun::cpuMsPerFrame), med(m, &RecordingRun::cores), shown.c_str());
    }
    printf("\nstart-up: a recording of one frame, launch to exit: %.1f ms (median; %.1f to %.1f)\n",
           1000 * median(startUps), 1000 * *std::min_element(startUps.begin(), startUps.end()),
           1000 * *std::max_element(startUps.begin(), startUps.end()));
    printf("\n");
    bool met = true;
    for (const Target& t : targets) {
        const double value = ratio(t.mode, t.bound);
        printf("target: %s at least %.2f x %s: %.3f  %s\n", modes[t.mode].name, t.least,
               t.bound == kBound ? "the bound" : "ffmpeg alone", value, value >= t.least ? "met" : "MISSED");
        met = met && value >= t.least;
    }
    return met;
}

void usage() {
    fprintf(stderr,
            "usage: mousesketch_bench [--rounds N] [--seconds S] [--warmup S] [--alloc-frames N]\n"
            "                         [--soak-frames N] [--no-compare] [--no-alloc] [--no-record] [--no-stress]\n"
            "                         [--same-frame]\n"
            "                         [--own-server] [--web] [--no-web] [--web-tree DIR]\n"
            "Runs under $DISPLAY, or with --own-server on a private Xvfb; the programs are taken\n"
            "from this executable's directory. GALLIUM_DRIVER defaults to llvmpipe and\n"
            "LP_NUM_THREADS to 0 (rasterise on the program's own thread).\n");
    exit(2);
}

bool run(const Options& o) {
    if (o.bSameFrame) return sameFrame(o);  // the recorders start X servers of their own
    std::string error;
    Display* dpy = harness::openDisplay(o.display, error);
    if (!dpy) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    harness::installErrorCounter();  // a window that went away while looked at is not an error here

    const unsigned cores = static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN));
    const double loadBefore = loadAverage();
    printf("mousesketch benchmark, %s: %u cores, %s; Xvfb %s, Mesa %s, LP_NUM_THREADS=%s\n", today().c_str(), cores,
           cpuModel().c_str(), DisplayString(dpy), getenv("GALLIUM_DRIVER"), getenv("LP_NUM_THREADS"));
    printf("load average before: %.2f\n\n", loadBefore);
    bool ok = true;
    if (o.bCompare) ok = compare(dpy, o) && ok;
    if (o.bAlloc) ok = allocations(dpy, o) && ok;
    if (o.soakFrames > 0) ok = soak(dpy, o) && ok;
    XCloseDisplay(dpy);
    StressOptions stress;
    stress.dir = o.dir;
    stress.display = o.display;
    stress.webTree = o.webTree;
    stress.rounds = o.stressRounds;
    if (o.bStress) ok = stressNative(stress) && ok;
    if (o.bRecord) ok = recordingSpeed(o) && ok;
    if (o.bWeb) {
        WebBenchOptions w;
        w.tree = o.webTree;
        w.rounds = o.rounds;
        w.seconds = o.seconds;
        w.warmup = o.warmup;
        w.nativeUpdatesPerSecond = nativeUpdates;
        w.nativeCpuMsPerUpdate = nativeCpuMs;
        ok = webPages(w) && ok;
        if (o.bStress) ok = stressWeb(stress) && ok;
    }

    // The benchmark itself keeps about one core busy; beyond half the cores
    // other work competes with it and the ratios scatter.
    const double loadAfter = loadAverage();
    printf("\nload average after: %.2f\n", loadAfter);
    if (std::max(loadBefore, loadAfter) > cores / 2.0) {
        printf("warning: the machine was busy (load average above %.1f, half of its %u cores): the ratios scatter "
               "on a busy machine; run again when it is quiet\n",
               cores / 2.0, cores);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.dir = harness::executableDir();
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--rounds" && hasValue) o.rounds = o.stressRounds = atoi(argv[++i]);
        else if (a == "--seconds" && hasValue) o.seconds = atof(argv[++i]);
        else if (a == "--warmup" && hasValue) o.warmup = atof(argv[++i]);
        else if (a == "--alloc-frames" && hasValue) o.allocFrames = atol(argv[++i]);
        else if (a == "--soak-frames" && hasValue) o.soakFrames = atol(argv[++i]);
        else if (a == "--no-compare") o.bCompare = false;
        else if (a == "--no-alloc") o.bAlloc = false;
        else if (a == "--same-frame") o.bSameFrame = true;
        else if (a == "--no-record") o.bRecord = false;
        else if (a == "--no-stress") o.bStress = false;
        else if (a == "--own-server") o.bOwnServer = true;
        else if (a == "--web") o.bWeb = true;
        else if (a == "--no-web") o.bWeb = false;
        else if (a == "--web-tree" && hasValue) o.webTree = argv[++i];
        else usage();
    }
    if (o.rounds < 1 || o.seconds <= 0 || o.allocFrames < 1) usage();

    // Before any thread or child exists: the programs inherit these.
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    std::unique_ptr<harness::XServer> server;
    if (o.bOwnServer) {
        server = std::make_unique<harness::XServer>(1280, 1024);
        if (!server->ok()) {
            fprintf(stderr, "%s\n", server->error().c_str());
            return 2;
        }
        o.display = server->name();
    } else {
        o.display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    }
    return run(o) ? 0 : 1;
}
