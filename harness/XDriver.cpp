// The X driver of XDriver.h: window lookup, XTest input, pixel read-back.
#include "XDriver.h"

#include "PointerPath.h"
#include "Process.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace harness {

// --- Constants ---
static const int kPointerIntervalMs = 8;  // PointerDriver: 125 Hz
// kBackground as a TrueColor pixel, red highest.
static const uint32_t kBackgroundRgb =
    static_cast<uint32_t>(kBackground.red << 16 | kBackground.green << 8 | kBackground.blue);

// --- State ---
static std::atomic<int> xErrors{0};  // X errors seen since installErrorCounter

// --- Helpers ---
static int countXError(Display*, XErrorEvent*) {
    xErrors++;
    return 0;
}

// The channel of p under mask, shifted down.
static int component(unsigned long p, unsigned long mask) {
    // Mask and pixel shift together until the mask's lowest set bit reaches bit 0. With mask
    // 0xFF00 and p 0xC8C8C8, eight shifts leave 0xFF and 0xC8C8, which gives 200. A mask of 0
    // skips the loop and gives 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        p >>= 1;
    }
    return static_cast<int>(p & mask);
}

static void windowOrigin(Display* dpy, Window win, int& rootX, int& rootY) {
    Window child;
    // Zeroed first, so the caller has defined values even when the translation fails.
    rootX = rootY = 0;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
}

// --- Connection ---
Display* openDisplay(const std::string& displayName, std::string& error) {
    Display* dpy = XOpenDisplay(displayName.c_str());
    if (!dpy) {
        error = "cannot open display " + displayName;
        return nullptr;
    }
    int event, errorBase, major, minor;
    if (!XTestQueryExtension(dpy, &event, &errorBase, &major, &minor)) {
        error = "the X server " + displayName + " has no XTEST extension";
        // The caller gets only null and could not close this connection itself.
        XCloseDisplay(dpy);
        return nullptr;
    }
    return dpy;
}

void installErrorCounter() {
    xErrors = 0;
    // Xlib keeps one error handler for the whole process, so errors on a PointerDriver's
    // connection, raised in its own thread, are counted too; hence the atomic counter.
    XSetErrorHandler(countXError);
}

int xErrorCount() {
    return xErrors;
}

// --- The window ---
Window findWindow(Display* dpy, int width, int height, int timeoutMs, Process* program) {
    const bool anySize = width == 0 && height == 0;
    const int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; i++) {
                XWindowAttributes a;
                // A window can vanish between the tree query and this call, which then returns 0
                // and the window is passed over. InputOutput leaves out input-only windows, which
                // have no pixels to read.
                if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                    a.c_class == InputOutput && (anySize || (a.width == width && a.height == height))) {
                    found = children[i];
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        // Tested after the search, so a timeoutMs of 0 still looks once.
        if (monotonicMs() >= deadline || (program && !program->running())) return 0;
        sleepMs(20);
    }
}

bool windowSize(Display* dpy, Window win, int& width, int& height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

void placeWindow(Display* dpy, Window win, int x, int y) {
    XMoveWindow(dpy, win, x, y);
    XSync(dpy, False);
    const int64_t deadline = monotonicMs() + 5000;
    int rootX, rootY;
    // Asks the server for the real position until it matches; the deadline keeps a move that never
    // takes effect from hanging the caller.
    for (windowOrigin(dpy, win, rootX, rootY); (rootX != x || rootY != y) && monotonicMs() < deadline;
         windowOrigin(dpy, win, rootX, rootY)) {
        sleepMs(5);
    }
}

// --- Input ---
bool pressKey(Display* dpy, unsigned long keysym, bool down) {
    // Only the key itself is sent: for a keysym on a key's shifted level the caller must hold
    // Shift as well.
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(dpy, code, down, CurrentTime);
    XSync(dpy, False);
    return true;
}

bool tapKey(Display* dpy, unsigned long keysym) {
    return pressKey(dpy, keysym, true) && pressKey(dpy, keysym, false);
}

void pressButton(Display* dpy, unsigned b, bool down) {
    XTestFakeButtonEvent(dpy, b, down, CurrentTime);
    XSync(dpy, False);
}

void movePointer(Display* dpy, Window win, int x, int y) {
    int rootX, rootY;
    // XTest takes root coordinates, so the origin is asked for on every call and a window that has
    // moved is still hit.
    windowOrigin(dpy, win, rootX, rootY);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX + x, rootY + y, CurrentTime);
    XSync(dpy, False);
}

void focus(Display* dpy, Window win) {
    XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
}

PointerDriver::PointerDriver(const std::string& displayName, Window win)
    : worker(&PointerDriver::run, this, displayName, win) {}

PointerDriver::~PointerDriver() {
    bStop = true;
    // Waits for the pass in progress to end; destroying a thread that is still joinable would end
    // the process.
    worker.join();
}

void PointerDriver::run(std::string displayName, Window win) {
    Display* dpy = XOpenDisplay(displayName.c_str());  // Xlib connections are not shared between threads
    if (!dpy) return;
    int rootX, rootY;
    // Read once, so the window must stay where it is while the driver runs.
    windowOrigin(dpy, win, rootX, rootY);
    const double start = monotonicSeconds();
    while (!bStop) {
        // The position follows from elapsed time, not from a count of steps, so a late wake-up
        // skips ahead on the path instead of slowing it.
        const PathPoint p = loopPathAt(monotonicSeconds() - start);
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX + static_cast<int>(std::lround(p.x)),
                             rootY + static_cast<int>(std::lround(p.y)), CurrentTime);
        // Sends the event without waiting for a reply, as XSync would; a round trip would stretch
        // the interval.
        XFlush(dpy);
        sleepMs(kPointerIntervalMs);
    }
    XCloseDisplay(dpy);
}

// --- Pixels ---
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

Screenshot::Screenshot(Display* dpy, Window win) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return;
    winW = a.width;
    winH = a.height;
    // Clip the window's rectangle, in root coordinates, to the screen.
    int rootX, rootY;
    windowOrigin(dpy, win, rootX, rootY);
    // XGetImage fails for a rectangle that reaches off the screen. A 1024 x 768 window at (-1, -1)
    // on a 1280 x 1024 screen gives x0 = y0 = 1, w = min(1024, 1281) - 1 = 1023 and h = min(768,
    // 1025) - 1 = 767.
    x0 = std::max(0, -rootX);
    y0 = std::max(0, -rootY);
    const int w = std::min(a.width, WidthOfScreen(a.screen) - rootX) - x0;
    const int h = std::min(a.height, HeightOfScreen(a.screen) - rootY) - y0;
    // Wholly off the screen: image stays null and valid() is false, though width() and height()
    // are already set.
    if (w <= 0 || h <= 0) return;
    image = XGetImage(dpy, win, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
}

Screenshot::~Screenshot() {
    if (image) XDestroyImage(image);
}

Rgb Screenshot::at(double x, double y) const {
    // A plain cast would turn -0.5 into 0 and read the first column; floor gives -1, which is
    // outside.
    return pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

Rgb Screenshot::pixel(int col, int row) const {
    col -= x0;
    row -= y0;
    if (!image || col < 0 || row < 0 || col >= image->width || row >= image->height) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, col, row);
    return {component(p, image->red_mask), component(p, image->green_mask), component(p, image->blue_mask)};
}

unsigned long Screenshot::raw(int col, int row) const {
    col -= x0;
    row -= y0;
    // A black pixel also reads as 0 here; pixel() tells the two apart.
    if (!image || col < 0 || row < 0 || col >= image->width || row >= image->height) return 0;
    return XGetPixel(image, col, row);
}

long Screenshot::countDifferences(const Screenshot& o) const {
    // Only the sizes of the parts read are compared, not x0 and y0, so both shots need the window
    // in the same place. The -1 also makes operator== false for shots without an image.
    if (!image || !o.image || image->width != o.image->width || image->height != o.image->height) return -1;
    long differing = 0;
    for (int row = 0; row < image->height; row++)
        for (int col = 0; col < image->width; col++)
            differing += (XGetPixel(image, col, row) & 0xFFFFFF) != (XGetPixel(o.image, col, row) & 0xFFFFFF);
    return differing;
}

long Screenshot::countOther(const Rgb& c) const {
    if (!image) return -1;
    long other = 0;
    for (int row = 0; row < image->height; row++)
        for (int col = 0; col < image->width; col++) other += pixel(col + x0, row + y0) != c;
    return other;
}

uint64_t Screenshot::hash() const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a offset basis
    // Shots without an image all hash alike, so check valid() before comparing hashes.
    if (!image) return h;
    for (int row = 0; row < image->height; row++)
        for (int col = 0; col < image->width; col++)
            h = (h ^ (XGetPixel(image, col, row) & 0xFFFFFF)) * 1099511628211ull;  // FNV-1a prime
    return h;
}

bool Screenshot::writePpm(const std::string& path) const {
    if (!image) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
    bool ok = true;
    for (int row = 0; row < image->height && ok; row++)
        for (int col = 0; col < image->width && ok; col++) {
            const Rgb c = pixel(col + x0, row + y0);
            const unsigned char rgb[3] = {static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
                                          static_cast<unsigned char>(c.blue)};
            ok = fwrite(rgb, 1, 3, f) == 3;
        }
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors from flushing the last buffered bytes.
    return fclose(f) == 0 && ok;
}

bool waitForPixelChange(Display* dpy, Window win, int timeoutMs) {
    // The reference is what the window shows on entry: a frame drawn before the call does not
    // count as a change.
    const Screenshot first(dpy, win);
    const uint64_t firstHash = first.hash();
    const int64_t deadline = monotonicMs() + timeoutMs;
    while (monotonicMs() < deadline) {
        sleepMs(20);
        const Screenshot now(dpy, win);
        // If the first shot could not be read, each pass ends here and the call returns false at
        // the deadline.
        if (!first.valid() || !now.valid() || now.hash() == firstHash) continue;
        // Mostly background: a drawn frame, not garbage.
        long background = 0;
        for (int row = 0; row < now.height(); row++)
            for (int col = 0; col < now.width(); col++)
                background += (now.raw(col, row) & 0xFFFFFF) == kBackgroundRgb;
        // More than half of the whole window must match: for 1024 x 768, at least 393217 of 786432
        // pixels. Pixels off the screen read as 0 and so count against it.
        if (background * 2 > static_cast<long>(now.width()) * now.height()) return true;
    }
    return false;
}

}  // namespace harness
