// Drives the real mousesketch binary from outside: a private X server for it,
// the process with its standard streams, its window, real X input through
// XTest, and what it shows (XGetImage). Used by the soak driver and by the
// output-fault tests.
//
// Every test gets a server of its own (Xvfb -displayfd picks a free display
// number), so no other test's window can take the synthetic input or cover
// the pixels read back. The functions report failures through their result
// and a message; none throws.
#pragma once

#include <X11/Xlib.h>

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace harness {

// --- Private X server ---
class XServer {
public:
    // Starts Xvfb with one screen of width x height x 24. ok() tells whether it
    // runs and accepts connections; error() says why not.
    XServer(int width, int height);
    ~XServer();  // stops the server (our own child only)
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return dpy != nullptr; }
    const std::string& error() const { return why; }
    const std::string& name() const { return displayName; }  // ":N"
    Display* display() const { return dpy; }                 // the harness's own connection
    int width() const { return screenW; }
    int height() const { return screenH; }

private:
    pid_t pid = -1;
    Display* dpy = nullptr;
    std::string displayName;
    std::string why;
    int screenW;
    int screenH;
};

// X errors on the harness's connection (a window gone, a size refused) are
// counted instead of ending the process.
void installErrorCounter();
int xErrorCount();

// --- The sketch process ---
// What the sketch's standard output is connected to.
enum class Output {
    Pipe,     // a pipe whose read end the harness holds (stdoutFd)
    Closed,   // no descriptor 1 at all (`>&-`)
    DevFull,  // /dev/full: every write fails with ENOSPC
};

struct Sketch {
    pid_t pid = -1;
    int stdoutFd = -1;       // read end of the output pipe (Output::Pipe), else -1
    std::string stderrPath;  // file that receives its standard error
};

// Starts `binary` on display `displayName`; false with a message on failure.
bool startSketch(const std::string& binary, const std::string& displayName, Output output,
                 Sketch& sketch, std::string& error);
// True while the process has not ended; a process that ended is reaped, its
// status stored in `status`.
bool isRunning(Sketch& sketch, int& status);
// Waits up to timeoutMs for the end; false (and SIGKILL) on timeout.
bool waitForExit(Sketch& sketch, int timeoutMs, int& status);
// Everything the process wrote to standard error so far.
std::string readStderr(const Sketch& sketch);
// True when stderr text carries a sanitizer report.
bool hasSanitizerReport(const std::string& text);
// Resident set size from /proc/PID/status, kB; -1 when unreadable.
long residentKb(pid_t pid);
// Stops the process if it still runs, closes the pipe, removes the stderr file.
void discard(Sketch& sketch);

// --- The sketch's window ---
// The top-level window of width x height that appears within timeoutMs (the
// only client window on a private server); 0 when none does.
Window findWindow(Display* dpy, int width, int height, int timeoutMs);
// Current size of the window; false when it has gone.
bool windowSize(Display* dpy, Window win, int& width, int& height);

// What the window shows now.
struct Frame {
    bool ok = false;
    uint64_t hash = 0;        // FNV-1a over every pixel
    double backgroundShare = 0;  // fraction of pixels of the background grey (200, 200, 200)
};
Frame grabFrame(Display* dpy, Window win);

// Polls the window every 20 ms for up to timeoutMs until it shows a frame that
// differs from the first one read and is mostly background (a drawn frame,
// not garbage). False when the picture stays still.
bool waitForPixelChange(Display* dpy, Window win, int timeoutMs);

// --- Input through XTest ---
// Press and release the key of keysym; false when no keycode carries it.
bool tapKey(Display* dpy, unsigned long keysym);
// Give the window the keyboard focus (no window manager runs).
void focus(Display* dpy, Window win);

}  // namespace harness
