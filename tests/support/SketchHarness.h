// Drives the real mousesketch binary from outside: a private X server for it,
// the process with its standard streams, its window, real X input through
// XTest, and what it shows (XGetImage). Used by the soak driver and by the
// tests of Escape, of broken output and of the sketch end to end.
//
// Every test gets a server of its own (Xvfb -displayfd picks a free display
// number), so no other test's window can take the synthetic input or cover
// the pixels read back. The functions report failures through their result
// and a message; none throws. The server and the sketch are killed when the
// thread that started them ends, so a crashed test leaves neither behind.
#pragma once

#include <X11/Xlib.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace harness {

// --- Private X server ---
class XServer {
public:
    // Starts Xvfb with one screen of width x height x 24, waiting up to
    // startTimeoutMs for it. ok() tells whether it runs and accepts
    // connections; error() says why not.
    XServer(int width, int height, int startTimeoutMs = 30000);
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
// counted instead of ending the process; installing resets the count.
void installErrorCounter();
int xErrorCount();

// --- The sketch process ---
// What the sketch's standard output is connected to.
enum class Output {
    Pipe,     // a pipe whose read end the harness holds (stdoutFd)
    Closed,   // no descriptor 1 at all (`>&-`)
    DevFull,  // /dev/full: every write fails with ENOSPC
    DevNull,  // /dev/null: every write succeeds and is dropped
};

struct Sketch {
    pid_t pid = -1;
    int stdoutFd = -1;       // read end of the output pipe (Output::Pipe), else -1
    std::string stderrPath;  // file that receives its standard error
};

// Starts `binary` on display `displayName`, with SIGPIPE at its default
// disposition whatever this process has; false with a message on failure.
bool startSketch(const std::string& binary, const std::string& displayName, Output output,
                 Sketch& sketch, std::string& error);
// True while the process has not ended; a process that ended is reaped, its
// status stored in `status`.
bool isRunning(Sketch& sketch, int& status);
// Waits up to timeoutMs for the end; false (and SIGKILL) on timeout.
bool waitForExit(Sketch& sketch, int timeoutMs, int& status);
// Appends to `into` what the output pipe holds now, without waiting; false
// once the pipe is at its end (the process and its write end are gone) or
// there is no pipe.
bool readOutput(Sketch& sketch, std::string& into);
// Everything the process wrote to standard error so far.
std::string readStderr(const Sketch& sketch);
// True when stderr text carries a sanitizer report.
bool hasSanitizerReport(const std::string& text);
// Resident set size from /proc/PID/status, kB; -1 when unreadable.
long residentKb(pid_t pid);
// Stops the process if it still runs, closes the pipe, removes the stderr file.
void discard(Sketch& sketch);

// A program under test on a display, its standard output on a pipe that is
// drained into `output` while the test waits (a full pipe would stall the
// program's frame loop). Stopped when destroyed, if still running.
class Program {
public:
    Program(const std::string& binary, const std::string& displayName);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return bStarted; }
    const std::string& error() const { return why; }  // why it did not start
    // Reads what the pipe holds now; false once its write end is closed.
    bool pump();
    // Keeps draining the pipe until `done` holds or `seconds` pass.
    bool waitFor(const std::function<bool()>& done, double seconds);
    bool running();
    // Waits for the exit and drains the rest of the output; false on timeout.
    bool waitExit(double seconds);
    // Closes this side's end of the output pipe: the reader goes away.
    void closeOutput();
    std::string stderrText() const { return readStderr(process); }
    pid_t pid() const { return process.pid; }

    int status = 0;      // waitpid status once exited
    std::string output;  // standard output read so far
    long nLines = 0;     // complete lines in `output`

private:
    Sketch process;
    bool bStarted = false;
    std::string why;
};

// --- The sketch's window ---
// The viewable top-level window of width x height (any size when both are 0)
// that appears within timeoutMs: the only client window on a private server.
// 0 when none does, or as soon as `sketch`, when given, has ended.
Window findWindow(Display* dpy, int width, int height, int timeoutMs, Sketch* sketch = nullptr);
// Current size of the window; false when it has gone.
bool windowSize(Display* dpy, Window win, int& width, int& height);

// What the window shows now, in brief: over the part on the screen.
struct Frame {
    bool ok = false;
    uint64_t hash = 0;        // FNV-1a over every pixel
    double backgroundShare = 0;  // fraction of pixels of the background grey (200, 200, 200)
};
Frame grabFrame(Display* dpy, Window win);

// A colour, 8 bits a channel; (-1, -1, -1) for a pixel that could not be read.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);
const Rgb kBackground{200, 200, 200};  // the sketch's default background

// What the window shows now, addressed in window pixels (origin top-left, y
// down). Only the part of the window on the screen can be read (there is no
// backing store, and with no window manager GLUT leaves its window at
// (-1, -1)); pixels outside it read as (-1, -1, -1).
class Screenshot {
public:
    Screenshot(Display* dpy, Window win);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool valid() const { return image != nullptr; }
    int width() const { return winW; }   // of the window when read
    int height() const { return winH; }
    // The pixel containing the point (x, y).
    Rgb at(double x, double y) const;
    Rgb pixel(int col, int row) const;
    // The pixel as the server holds it (TrueColor, any bits above the 24 of
    // colour kept); 0 outside the part read.
    unsigned long raw(int col, int row) const;
    // Every pixel read is the same as in `o` (which covers the same part).
    bool operator==(const Screenshot& o) const;

private:
    friend Frame grabFrame(Display* dpy, Window win);
    XImage* image = nullptr;
    int x0 = 0, y0 = 0;  // window coordinates of the image's first pixel
    int winW = 0, winH = 0;
};

// Polls the window every 20 ms for up to timeoutMs until it shows a frame that
// differs from the first one read and is mostly background (a drawn frame,
// not garbage). False when the picture stays still.
bool waitForPixelChange(Display* dpy, Window win, int timeoutMs);

// --- Input through XTest ---
// Each call waits until the server has processed the event (XSync).
// Press (down) or release the key of keysym; false when no keycode carries it.
bool pressKey(Display* dpy, unsigned long keysym, bool down);
// Press and release the key of keysym; false when no keycode carries it.
bool tapKey(Display* dpy, unsigned long keysym);
// Press (down) or release pointer button b (1 left, 2 middle, 3 right, 4 and
// 5 the wheel).
void pressButton(Display* dpy, unsigned b, bool down);
// Moves the pointer to (x, y) in window pixels of win.
void movePointer(Display* dpy, Window win, int x, int y);
// Give the window the keyboard focus (no window manager runs).
void focus(Display* dpy, Window win);

}  // namespace harness
