// The harness of SketchHarness.h: a private Xvfb, the sketch as a child
// process, its window, its pixels and XTest input.
#include "SketchHarness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Starts a private Xvfb, runs the sketch on it as a child process, and lets a test watch the
// window's pixels and send input through XTest. The usual order is an XServer, then startSketch or
// a Program with the server's display name, then findWindow, whose result the screenshot and input
// functions take. A Sketch carries the child's pid, the read end of its output pipe and the path
// of its stderr file; -1 or an empty path marks a part already given up, so discard can run after
// any of the other calls. Waits poll against a deadline in milliseconds.
extern char** environ;

namespace harness {

// --- Constants ---
// kBackground as a TrueColor pixel, red highest.
static const uint32_t kBackgroundRgb =
    static_cast<uint32_t>(kBackground.red << 16 | kBackground.green << 8 | kBackground.blue);

// --- State ---
static int xErrors = 0;  // X errors seen on the harness's connections

// --- Helpers ---
static void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A steady clock, so a change of the system time can neither cut a deadline short nor stretch it.
static int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returning lets Xlib carry on after a protocol error. Errors arrive asynchronously, so
// xErrorCount is complete only for requests that an XSync has already followed.
static int countXError(Display*, XErrorEvent*) {
    xErrors++;
    return 0;
}

// In a forked child before exec: die with the thread that forked it, and at
// once if that is already gone.
static void dieWithParent(pid_t parent) {
    // The setting survives exec, so it also holds for the Xvfb or sketch that replaces this child.
    // The parent could have died before this call, when no signal would come any more, hence the
    // getppid check after it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
}

// Reaps pid within timeoutMs; SIGKILL and a final wait when it does not end.
static bool reap(pid_t pid, int timeoutMs, int& status) {
    const int64_t deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return false;
        sleepMs(10);
    }
    // The second wait blocks, but only until the SIGKILL takes effect. It leaves no zombie, and
    // status then tells of the kill although the result is false.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// --- Private X server ---
XServer::XServer(int width, int height, int startTimeoutMs) : screenW(width), screenH(height) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = std::string("pipe: ") + strerror(errno);
        return;
    }
    // Only the read end is closed on exec. The write end has to stay open in Xvfb, which is given
    // its number as the -displayfd argument.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Everything the child needs is formed before fork.
    const std::string fdArg = std::to_string(fds[1]);
    const std::string screenArg = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t self = getpid();

    pid = fork();
    if (pid == 0) {
        dieWithParent(self);
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // With -displayfd the server picks a free display number itself, so test processes running
        // side by side don't collide. -noreset keeps it from resetting when its last client
        // disconnects.
        execlp("Xvfb", "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", screenArg.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, Xvfb holds the only write end. If it exits or could not be
    // executed, the read below returns 0 and the loop ends at once instead of running to the
    // deadline.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = std::string("fork: ") + strerror(errno);
        return;
    }

    // Xvfb writes its display number and a newline once it accepts clients.
    std::string number;
    const int64_t deadline = nowMs() + startTimeoutMs;
    while (number.find('\n') == std::string::npos && nowMs() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        // The 100 ms limit brings control back to the deadline check while the server stays
        // silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not report a display (is it installed?)";
        return;
    }
    // For example, "99" and a newline give ":99".
    displayName = ":" + number.substr(0, number.find('\n'));
    dpy = XOpenDisplay(displayName.c_str());
    if (!dpy) {
        why = "cannot open the private display " + displayName;
        return;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        why = "the private server has no XTEST extension";
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
}

XServer::~XServer() {
    // The connection is closed while the server still lives, because Xlib's default handler for a
    // lost connection ends the whole process.
    if (dpy) XCloseDisplay(dpy);
    // A failed fork leaves -1 in pid, and kill(-1) would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status;
        reap(pid, 5000, status);
    }
}

void installErrorCounter() {
    xErrors = 0;
    XSetErrorHandler(countXError);
}

int xErrorCount() {
    return xErrors;
}

// --- The sketch process ---
bool startSketch(const std::string& binary, const std::string& displayName, Output output,
                 Sketch& sketch, std::string& error) {
    // Stderr goes to a file rather than a pipe, so the sketch can't block on it however much it
    // writes, and readStderr can read it while the sketch runs or after it ends.
    char stderrTemplate[] = "/tmp/mousesketch-stderr-XXXXXX";
    int errFd = mkostemp(stderrTemplate, O_CLOEXEC);
    if (errFd < 0) {
        error = std::string("mkostemp: ") + strerror(errno);
        return false;
    }
    // Recorded before the later steps that can fail, so that discard removes the file after a
    // failed start too.
    sketch.stderrPath = stderrTemplate;

    int outFds[2] = {-1, -1};  // read end, write end for the child's descriptor 1
    if (output == Output::Pipe && pipe2(outFds, O_CLOEXEC) != 0) {
        error = std::string("pipe2: ") + strerror(errno);
        close(errFd);
        return false;
    }
    if (output == Output::DevFull) outFds[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (output == Output::DevNull) outFds[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);

    // The child's environment: ours, on the private display.
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        // The inherited DISPLAY is dropped rather than followed by a second entry, since a lookup
        // would find the first one.
        if (strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    }
    env.push_back("DISPLAY=" + displayName);
    if (!getenv("GALLIUM_DRIVER")) env.push_back("GALLIUM_DRIVER=llvmpipe");
    std::vector<char*> envp;
    // The pointers are taken only once env is complete: a later push_back could move the strings
    // and leave them dangling.
    for (std::string& s : env) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::string path = binary;
    char* argv[] = {&path[0], nullptr};
    const pid_t self = getpid();

    sketch.pid = fork();
    if (sketch.pid == 0) {
        dieWithParent(self);
        // An ignored SIGPIPE would be inherited through exec: the sketch has
        // to survive a reader that goes away on its own.
        signal(SIGPIPE, SIG_DFL);
        int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(devnull, 0);
        if (output == Output::Closed) {
            close(1);
        } else {
            dup2(outFds[1], 1);
        }
        // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive execve while the
        // originals close.
        dup2(errFd, 2);
        // If this fails the child exits with 127. startSketch has returned true by then, so a
        // wrong path shows as an early exit and not as an error here.
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(errFd);
    // The sketch must hold the only write end, or readOutput would never see the end of the
    // output.
    if (outFds[1] >= 0) close(outFds[1]);
    if (sketch.pid < 0) {
        error = std::string("fork: ") + strerror(errno);
        if (outFds[0] >= 0) close(outFds[0]);
        return false;
    }
    sketch.stdoutFd = outFds[0];
    return true;
}

// Reaps the sketch when it has ended, so status is filled by that one call; later calls return
// false and leave it alone.
bool isRunning(Sketch& sketch, int& status) {
    if (sketch.pid <= 0) return false;
    if (waitpid(sketch.pid, &status, WNOHANG) == sketch.pid) {
        sketch.pid = -1;
        return false;
    }
    return true;
}

// False means that there was no child to wait for or that it had to be killed. The pid is given up
// in either case.
bool waitForExit(Sketch& sketch, int timeoutMs, int& status) {
    if (sketch.pid <= 0) return false;
    const bool ended = reap(sketch.pid, timeoutMs, status);
    sketch.pid = -1;
    return ended;
}

bool readOutput(Sketch& sketch, std::string& into) {
    if (sketch.stdoutFd < 0) return false;
    char buf[65536];
    for (;;) {
        pollfd p = {sketch.stdoutFd, POLLIN, 0};
        // A zero timeout keeps this from blocking. At end of file poll reports the hang-up, read
        // returns 0, and the result is false.
        if (poll(&p, 1, 0) <= 0) return true;  // nothing now; more may come
        const ssize_t n = read(sketch.stdoutFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into.append(buf, static_cast<size_t>(n));
    }
}

std::string readStderr(const Sketch& sketch) {
    std::ifstream in(sketch.stderrPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hasSanitizerReport(const std::string& text) {
    // UBSan's own lines say "runtime error:" without the word Sanitizer, so both are looked for.
    return text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos;
}

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // strtol skips the blanks after the six-character label and stops at the unit.
        if (line.compare(0, 6, "VmRSS:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void discard(Sketch& sketch) {
    if (sketch.pid > 0) {
        kill(sketch.pid, SIGKILL);
        int status;
        waitpid(sketch.pid, &status, 0);
        sketch.pid = -1;
    }
    if (sketch.stdoutFd >= 0) close(sketch.stdoutFd);
    sketch.stdoutFd = -1;
    if (!sketch.stderrPath.empty()) unlink(sketch.stderrPath.c_str());
    sketch.stderrPath.clear();
}

// --- Program ---
Program::Program(const std::string& binary, const std::string& displayName) {
    bStarted = startSketch(binary, displayName, Output::Pipe, process, why);
}

Program::~Program() {
    discard(process);
}

bool Program::pump() {
    const size_t before = output.size();
    const bool bOpen = readOutput(process, output);
    // Counts only the newly read part, so the total stays right without rescanning the whole
    // output.
    nLines += std::count(output.begin() + static_cast<std::ptrdiff_t>(before), output.end(), '\n');
    return bOpen;
}

bool Program::waitFor(const std::function<bool()>& done, double seconds) {
    const int64_t deadline = nowMs() + static_cast<int64_t>(seconds * 1000);
    while (nowMs() < deadline) {
        pump();
        if (done()) return true;
        sleepMs(5);
    }
    // One last look, so that output which came during the final sleep still counts.
    pump();
    return done();
}

bool Program::running() {
    return isRunning(process, status);
}

bool Program::waitExit(double seconds) {
    if (!waitFor([&] { return !running(); }, seconds)) return false;
    // The sketch may leave output in the pipe when it exits; this reads on to end of file.
    while (pump()) {
    }
    return true;
}

void Program::closeOutput() {
    close(process.stdoutFd);
    process.stdoutFd = -1;
}

// --- The sketch's window ---
Window findWindow(Display* dpy, int width, int height, int timeoutMs, Sketch* sketch) {
    const bool anySize = width == 0 && height == 0;
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; i++) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                    a.c_class == InputOutput && (anySize || (a.width == width && a.height == height))) {
                    found = children[i];
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        int status;
        // Checked after a scan, so even a zero timeout looks once. A sketch that has ended is
        // reaped here and its status dropped.
        if (nowMs() >= deadline || (sketch && !isRunning(*sketch, status))) return 0;
        sleepMs(50);
    }
}

bool windowSize(Display* dpy, Window win, int& width, int& height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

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
    Window child;
    if (!XTranslateCoordinates(dpy, win, a.root, 0, 0, &rootX, &rootY, &child)) return;
    // XGetImage fails for a rectangle reaching off the screen. On a 1280-wide screen, a 1024-wide
    // window at root x -10 gives x0 = 10 and w = 1014; at root x 500 it gives x0 = 0 and w = 780.
    x0 = std::max(0, -rootX);
    y0 = std::max(0, -rootY);
    const int w = std::min(a.width, WidthOfScreen(a.screen) - rootX) - x0;
    const int h = std::min(a.height, HeightOfScreen(a.screen) - rootY) - y0;
    if (w <= 0 || h <= 0) return;
    image = XGetImage(dpy, win, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
}

Screenshot::~Screenshot() {
    if (image) XDestroyImage(image);
}

// The channel of p under mask, shifted down.
static int component(unsigned long p, unsigned long mask) {
    // For mask 0xff00 and p 0x123456, eight shifts leave 0xff and 0x1234, so the result is 0x34. A
    // zero mask gives 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        p >>= 1;
    }
    return static_cast<int>(p & mask);
}

Rgb Screenshot::at(double x, double y) const {
    // floor sends -0.5 to -1, which is outside; a plain cast would make it column 0.
    return pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

Rgb Screenshot::pixel(int col, int row) const {
    col -= x0;
    row -= y0;
    // Callers pass window coordinates. The -1 channels can't be mistaken for a real colour,
    // whereas raw returns 0 out of range.
    if (!image || col < 0 || row < 0 || col >= image->width || row >= image->height) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, col, row);
    return {component(p, image->red_mask), component(p, image->green_mask), component(p, image->blue_mask)};
}

unsigned long Screenshot::raw(int col, int row) const {
    col -= x0;
    row -= y0;
    if (!image || col < 0 || row < 0 || col >= image->width || row >= image->height) return 0;
    return XGetPixel(image, col, row);
}

bool Screenshot::operator==(const Screenshot& o) const {
    if (!image || !o.image || image->width != o.image->width || image->height != o.image->height) return false;
    for (int row = 0; row < image->height; row++)
        for (int col = 0; col < image->width; col++)
            if (XGetPixel(image, col, row) != XGetPixel(o.image, col, row)) return false;
    return true;
}

Frame grabFrame(Display* dpy, Window win) {
    Frame frame;
    const Screenshot shot(dpy, win);
    if (!shot.image) return frame;
    const int w = shot.image->width;
    const int h = shot.image->height;
    uint64_t hash = 1469598103934665603ull;  // FNV-1a offset basis
    long background = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Keeps the 24 colour bits, so an unused top byte can't alter the hash or the
            // background count.
            const uint32_t rgb = static_cast<uint32_t>(XGetPixel(shot.image, x, y)) & 0xFFFFFF;
            hash = (hash ^ rgb) * 1099511628211ull;  // FNV-1a prime
            if (rgb == kBackgroundRgb) background++;
        }
    }
    frame.ok = true;
    frame.hash = hash;
    frame.backgroundShare = static_cast<double>(background) / (static_cast<double>(w) * h);
    return frame;
}

bool waitForPixelChange(Display* dpy, Window win, int timeoutMs) {
    const Frame first = grabFrame(dpy, win);
    const int64_t deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        sleepMs(20);
        const Frame now = grabFrame(dpy, win);
        // The new frame must also be more than half background, so a change to, say, an all-black
        // window doesn't count. If the first grab failed, this waits out the timeout and returns
        // false.
        if (now.ok && first.ok && now.hash != first.hash && now.backgroundShare > 0.5) return true;
    }
    return false;
}

// --- Input through XTest ---
bool pressKey(Display* dpy, unsigned long keysym, bool down) {
    // A keycode names a key, not a character: a symbol that needs Shift comes out unshifted unless
    // the caller holds Shift down.
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(dpy, code, down, CurrentTime);
    // Without the sync the event could stay in Xlib's buffer while the test already waits for its
    // effect.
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
    int rootX = 0, rootY = 0;
    Window child;
    // XTest takes root coordinates, so the window's position is looked up again for each move.
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
    XSync(dpy, False);
}

void focus(Display* dpy, Window win) {
    XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
}

}  // namespace harness
