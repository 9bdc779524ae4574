// Escape against the real sketch: the mousesketch binary runs on an X server
// of the test's own, so no other test's window covers it or takes its input,
// and every key, click, drag and resize it gets is a real event from that
// server, generated through the XTest extension.
#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool, Status) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const milliseconds kStartTimeout(10000);  // server up, window mapped, first frames drawn
const milliseconds kExitDeadline(1000);   // Escape to process end

void sleepMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// X errors are counted, not fatal, so a failed request fails the test that made it.
int xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

class SketchOnOwnDisplay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(startSketch());
        ASSERT_NO_FATAL_FAILURE(findWindow());
        // Focus follows the pointer with no window manager; set it as well.
        movePointer(512, 384);
        XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
        XSync(dpy, False);
    }

    void TearDown() override {
        EXPECT_EQ(xErrors, 0) << "X requests failed";
        xErrors = 0;
        if (sketch > 0) {
            kill(sketch, SIGKILL);
            waitpid(sketch, nullptr, 0);
        }
        if (dpy) XCloseDisplay(dpy);
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    // Xvfb picks a free display number and writes it to the pipe when ready.
    void startServer() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t self = getpid();
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            dieWithParent(self);
            close(fds[0]);
            silenceOutput();
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + kStartTimeout;
        char c = 0;
        while (Clock::now() < deadline) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        dpy = XOpenDisplay(display.c_str());
        ASSERT_NE(dpy, nullptr) << "cannot open " << display;
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(dpy, &event, &error, &major, &minor)) << "no XTest on " << display;
        XSetErrorHandler(countXError);
    }

    void startSketch() {
        const pid_t self = getpid();
        sketch = fork();
        ASSERT_GE(sketch, 0);
        if (sketch == 0) {
            dieWithParent(self);
            setenv("DISPLAY", display.c_str(), 1);
            silenceOutput();  // the tail prints ten lines per update
            execl(MOUSESKETCH_BINARY, "mousesketch", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The sketch's window is the only top-level window on this server.
    void findWindow() {
        const auto deadline = Clock::now() + kStartTimeout;
        while (win == 0 && Clock::now() < deadline) {
            ASSERT_TRUE(running()) << "mousesketch ended during start-up";
            Window root, parent, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
                for (unsigned i = 0; i < n; ++i) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) win = children[i];
                }
                if (children) XFree(children);
            }
            if (win == 0) sleepMs(20);
        }
        ASSERT_NE(win, 0u) << "no mousesketch window appeared";
        // GLUT leaves it at -1, -1; reading it back needs it wholly on screen.
        XMoveWindow(dpy, win, 50, 50);
        XSync(dpy, False);
        XWindowAttributes a;
        XGetWindowAttributes(dpy, win, &a);
        EXPECT_EQ(a.width, 1024);
        EXPECT_EQ(a.height, 768);
        while (!showsBackground() && Clock::now() < deadline) sleepMs(20);
        ASSERT_TRUE(showsBackground()) << "the window never showed the grey background";
    }

    // In a forked child before exec: die with the test process, so a test that
    // crashes leaves no server or sketch behind.
    static void dieWithParent(pid_t parent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
    }

    static void silenceOutput() {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
    }

    bool running() {
        if (sketch <= 0) return false;
        if (waitpid(sketch, &status, WNOHANG) == 0) return true;
        sketch = -1;  // reaped: status holds how it ended
        return false;
    }

    // The window's current contents, as the server holds them.
    std::vector<unsigned long> grab() {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, win, &a);
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(dpy, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < a.height; y += 2)
            for (int x = 0; x < a.width; x += 2) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    // The lower-right corner, away from where the figure starts, is the
    // background colour 200, 200, 200.
    bool showsBackground() {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, win, &a);
        XImage* image = XGetImage(dpy, win, a.width - 10, a.height - 10, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long p = XGetPixel(image, 0, 0);
        // TrueColor with 8 bits per channel, red highest; any alpha bits above.
        const bool grey = (p & 0xffffff) == ((200ul << 16) | (200ul << 8) | 200ul);
        XDestroyImage(image);
        return grey;
    }

    // The figure animates (pulse, whiskers, tail), so a window that is still
    // being redrawn changes within a short while.
    bool redrawing() {
        const std::vector<unsigned long> first = grab();
        const auto deadline = Clock::now() + milliseconds(2000);
        while (Clock::now() < deadline) {
            sleepMs(50);
            if (grab() != first) return true;
        }
        return false;
    }

    // x, y in window pixels.
    void movePointer(int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
        XSync(dpy, False);
        sleepMs(10);
    }

    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(dpy, b, down, CurrentTime);
        XSync(dpy, False);
        sleepMs(10);
    }

    void key(KeySym sym, bool down) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        ASSERT_NE(code, 0) << "no key for " << XKeysymToString(sym);
        XTestFakeKeyEvent(dpy, code, down, CurrentTime);
        XSync(dpy, False);
        sleepMs(10);
    }

    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }

    // Press Escape and wait for the sketch to end; the time from the press
    // reaching the server to the process being reaped.
    milliseconds escape() {
        key(XK_Escape, true);
        const auto pressed = Clock::now();
        while (running() && Clock::now() - pressed < kExitDeadline) sleepMs(2);
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - pressed);
        key(XK_Escape, false);
        RecordProperty("escape_to_exit_ms", static_cast<int>(took.count()));
        return took;
    }

    pid_t server = -1;
    pid_t sketch = -1;
    int status = 0;  // of the sketch, once reaped
    std::string display;
    Display* dpy = nullptr;
    Window win = 0;
};

TEST_F(SketchOnOwnDisplay, EscapeEndsTheSketchWithStatusZeroWithinASecond) {
    ASSERT_TRUE(redrawing());
    const milliseconds took = escape();
    ASSERT_FALSE(running()) << "still running " << took.count() << " ms after Escape";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(took, kExitDeadline);
}

TEST_F(SketchOnOwnDisplay, OtherInputLeavesTheSketchRunningAndDrawing) {
    for (KeySym sym : {XK_a, XK_Z, XK_space, XK_Return, XK_BackSpace, XK_Tab, XK_Delete, XK_F1, XK_F12, XK_Left,
                       XK_Up, XK_Home, XK_Page_Down}) {
        tap(sym);
    }
    key(XK_Shift_L, true);  // a modified character key
    tap(XK_q);
    key(XK_Shift_L, false);
    sleepMs(200);
    ASSERT_TRUE(running()) << "ended after keys";

    movePointer(300, 200);
    for (unsigned b : {1u, 2u, 3u, 4u, 5u}) {  // left, middle, right, wheel up and down
        button(b, true);
        button(b, false);
    }
    sleepMs(200);
    ASSERT_TRUE(running()) << "ended after clicks";

    button(1, true);
    for (int step = 0; step <= 10; ++step) movePointer(300 + 40 * step, 200 + 25 * step);
    button(1, false);
    button(3, true);
    movePointer(100, 600);
    button(3, false);
    sleepMs(200);
    ASSERT_TRUE(running()) << "ended after drags";
    EXPECT_TRUE(redrawing()) << "not redrawn after pointer input";

    XResizeWindow(dpy, win, 800, 600);
    XSync(dpy, False);
    sleepMs(300);
    ASSERT_TRUE(running()) << "ended after a resize";
    XWindowAttributes a;
    XGetWindowAttributes(dpy, win, &a);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    EXPECT_TRUE(redrawing()) << "not redrawn after the resize";
    EXPECT_TRUE(showsBackground());

    // Escape still ends it, as on a fresh start.
    movePointer(400, 300);
    const milliseconds took = escape();
    ASSERT_FALSE(running()) << "still running " << took.count() << " ms after Escape";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(took, kExitDeadline);
}

}  // namespace
