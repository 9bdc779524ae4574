// Driving a program under test through X, for the benchmark and the demo:
// start it with its standard output counted, find its window, move the
// pointer along the scripted path with XTest, press Escape, read pixels back.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xdriver {

// --- The scripted pointer path ---
struct Point {
    int x, y;  // window pixels, origin top-left
};

// The pointer at t seconds: a loop around the 1024 x 768 window, an ellipse
// about its centre (radii 360 and 260 px), once every 4 s, starting on the right.
Point pathAt(double t);

// --- A program under test ---
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Start `path` with extra environment entries ("NAME=value"). Standard
    // output is read on a thread: counted by lines, and kept in full when
    // keepOutput is set. Standard error is kept. False when it cannot start.
    bool start(const std::string& path, const std::vector<std::string>& env, bool keepOutput);
    pid_t pid() const { return childPid; }
    long lines() const { return lineCount.load(); }
    // The line count at the latest arrival of output, and when it arrived
    // (now() seconds). The program's output is block-buffered, so a rate
    // taken between two arrivals is free of the buffer's fill level.
    void lastArrival(long* lines, double* when);
    std::string output();       // standard output so far (keepOutput only)
    std::string errorOutput();  // standard error so far
    // User + system CPU seconds of all its threads so far (/proc/PID/stat); -1 when gone.
    double cpuSeconds() const;
    // A "Vm..." field of /proc/PID/status in KiB (VmHWM: peak resident, VmRSS: resident); -1 when gone.
    long statusKb(const char* field) const;
    // Wait up to timeoutSec for it to end; its exit status in *status (waitpid form). False on time-out.
    bool wait(double timeoutSec, int* status);
    // End it with SIGKILL (after a time-out) and reap it.
    void kill();

private:
    void readOutput(int fd);
    void readErrors(int fd);
    void joinReaders();

    pid_t childPid = -1;
    bool bReaped = false;
    std::atomic<long> lineCount{0};
    std::mutex textLock;  // guards outText, errText, arrivalLines and arrivalTime
    long arrivalLines = 0;
    double arrivalTime = 0;
    std::string outText;
    std::string errText;
    bool bKeepOutput = false;
    std::thread outReader;
    std::thread errReader;
};

// --- A private X server ---
// Start Xvfb (1280 x 1024 x 24, no TCP) on a display number it picks itself
// and point DISPLAY at it, so that nothing else shares its windows or its
// pointer. Returns its pid, or -1 when it cannot start. It ends with the caller.
pid_t startServer();
// End a server from startServer.
void stopServer(pid_t server);

// --- X ---
// Open the display named by DISPLAY; exits with a message when there is none.
Display* openDisplay();
// The top-level windows now.
std::vector<Window> topLevelWindows(Display* dpy);
// A mapped top-level window that is not in `before`, waiting up to timeoutSec
// for one to appear; 0 when none. NOTE: the program under test is told apart
// only as the newcomer (freeglut sets no _NET_WM_PID), so nothing else may open
// windows on the display meanwhile: run on an X server of its own.
Window waitForWindow(Display* dpy, const std::vector<Window>& before, double timeoutSec);
// Move the window to the root window.s top-left corner: freeglut places it at
// (-1, -1) when no window manager runs, and pixels off the screen cannot be read.
void moveToCorner(Display* dpy, Window win);
// Origin of the window's drawing area on the root window.
Point windowOrigin(Display* dpy, Window win);
// Move the pointer to p in the window's pixels.
void movePointer(Display* dpy, Window win, Point p);
// Press and release Escape with the keyboard focus on the window.
void pressEscape(Display* dpy, Window win);

// Moves the pointer along pathAt on its own display connection, every 8 ms
// (a 125 Hz pointer), from construction until destruction.
class PointerDriver {
public:
    explicit PointerDriver(Window win);
    ~PointerDriver();
    PointerDriver(const PointerDriver&) = delete;
    PointerDriver& operator=(const PointerDriver&) = delete;

private:
    void run(Window win);
    std::atomic<bool> bStop{false};
    std::thread worker;
};

// The window's pixels as 8-bit RGB rows, top row first; empty when it cannot be read.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3
};
Image grab(Display* dpy, Window win);
// Write a binary PPM (P6); false on failure.
bool writePpm(const Image& image, const std::string& path);

// Seconds on a monotonic clock.
double now();
// Sleep for the given seconds.
void sleepFor(double seconds);

}  // namespace xdriver
