// Driving a program's window on an X server from outside, for the tests and
// the benchmark: a connection, the window, real input through XTest, and what
// the window shows (XGetImage). Failures come back as results with a
// message; X errors on the connection are counted instead of ending the
// process.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

namespace harness {

class Process;

// --- Connection ---
// A connection to displayName that can send XTest input; null with `error`
// set when there is none.
Display* openDisplay(const std::string& displayName, std::string& error);
// X errors on the caller's connections (a window gone, a size refused) are
// counted from here on instead of ending the process; the count starts at 0.
void installErrorCounter();
int xErrorCount();

// --- The window ---
// The viewable top-level window of width x height (any size when both are
// 0) that appears within timeoutMs: on a private server, the program's. 0
// when none does, or as soon as `program`, when given, has ended.
Window findWindow(Display* dpy, int width, int height, int timeoutMs, Process* program = nullptr);
// Current size of the window; false when it has gone.
bool windowSize(Display* dpy, Window win, int& width, int& height);
// Moves the window to (x, y) on the root window and waits until it is there.
// With no window manager GLUT leaves it at (-1, -1), where its first column
// and row cannot be read back.
void placeWindow(Display* dpy, Window win, int x, int y);

// --- Input through XTest --- (each call waits until the server has it: XSync)
// Press (down) or release the key of keysym; false when no keycode carries it.
bool pressKey(Display* dpy, unsigned long keysym, bool down);
bool tapKey(Display* dpy, unsigned long keysym);  // press and release
// Pointer button b: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
void pressButton(Display* dpy, unsigned b, bool down);
// Moves the pointer to (x, y) in window pixels of win.
void movePointer(Display* dpy, Window win, int x, int y);
// Gives the window the keyboard focus (no window manager runs).
void focus(Display* dpy, Window win);

// Moves the pointer along loopPathAt (PointerPath.h) on a connection of its
// own, every 8 ms (a 125 Hz pointer), from construction to destruction.
class PointerDriver {
public:
    PointerDriver(const std::string& displayName, Window win);
    ~PointerDriver();
    PointerDriver(const PointerDriver&) = delete;
    PointerDriver& operator=(const PointerDriver&) = delete;

private:
    void run(std::string displayName, Window win);
    std::atomic<bool> bStop{false};
    std::thread worker;
};

// --- What the window shows ---
// A colour, 8 bits a channel; (-1, -1, -1) for a pixel that could not be read.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);
const Rgb kBackground{200, 200, 200};  // the framework's default background

// The window's pixels now, addressed in window pixels (origin top-left, y
// down). Only the part of the window on the screen can be read (there is no
// backing store); pixels outside it read as (-1, -1, -1).
class Screenshot {
public:
    Screenshot(Display* dpy, Window win);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool valid() const { return image != nullptr; }
    int width() const { return winW; }  // of the window when read
    int height() const { return winH; }
    // The pixel containing the point (x, y).
    Rgb at(double x, double y) const;
    Rgb pixel(int col, int row) const;
    // The pixel as the server holds it (TrueColor, any bits above the 24 of
    // colour kept); 0 outside the part read.
    unsigned long raw(int col, int row) const;
    // Pixels read that differ from `o`'s (the same part of a window of the
    // same size); -1 when the two cannot be compared.
    long countDifferences(const Screenshot& o) const;
    bool operator==(const Screenshot& o) const { return countDifferences(o) == 0; }
    // Pixels read that are not of colour c.
    long countOther(const Rgb& c) const;
    // FNV-1a over the 24 colour bits of every pixel read.
    uint64_t hash() const;
    // Writes the part read as a binary PPM (P6); false on failure.
    bool writePpm(const std::string& path) const;

private:
    XImage* image = nullptr;
    int x0 = 0, y0 = 0;  // window coordinates of the image's first pixel
    int winW = 0, winH = 0;
};

// Polls the window every 20 ms for up to timeoutMs until it shows a picture
// that differs from the first one read and is mostly background (a drawn
// frame, not garbage). False when the picture stays still.
bool waitForPixelChange(Display* dpy, Window win, int timeoutMs);

}  // namespace harness
