// Escape against the real sketch: the mousesketch binary runs on an X server
// of the test's own, so no other test's window covers it or takes its input,
// and every key, click, drag and resize it gets is a real event from that
// server, generated through the XTest extension.
#include "ProgramTest.h"

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const milliseconds kStartTimeout(10000);  // server up; window mapped and first frames drawn
const milliseconds kExitDeadline(1000);   // Escape to process end

using harness::sleepMs;

class SketchOnOwnDisplay : public harness::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // The tail prints ten lines per update; nobody reads them here.
        launch(MOUSESKETCH_BINARY, 1024, 768, harness::Output::DevNull);
        if (HasFatalFailure()) return;
        // GLUT leaves it at -1, -1; reading it back needs it wholly on screen.
        harness::placeWindow(dpy, win, 50, 50);
        const auto deadline = Clock::now() + kStartTimeout;
        while (!showsBackground() && Clock::now() < deadline) sleepMs(20);
        ASSERT_TRUE(showsBackground()) << "the window never showed the grey background";
        // Focus follows the pointer with no window manager; set it as well.
        movePointer(512, 384);
        harness::focus(dpy, win);
    }

    bool running() { return program->running(); }
    int status() const { return program->status(); }

    // The window's current contents, as the server holds them: every other
    // pixel of every other row.
    std::vector<unsigned long> grab() {
        const harness::Screenshot shot(dpy, win);
        std::vector<unsigned long> pixels;
        if (!shot.valid()) return pixels;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) pixels.push_back(shot.raw(x, y));
        return pixels;
    }

    // The lower-right corner, away from where the figure starts, is the
    // background colour 200, 200, 200.
    bool showsBackground() {
        const harness::Screenshot shot(dpy, win);
        return shot.valid() && shot.pixel(shot.width() - 10, shot.height() - 10) == harness::kBackground;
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
        harness::movePointer(dpy, win, x, y);
        sleepMs(10);
    }

    void button(unsigned b, bool down) {
        harness::pressButton(dpy, b, down);
        sleepMs(10);
    }

    void key(KeySym sym, bool down) {
        ASSERT_TRUE(harness::pressKey(dpy, sym, down)) << "no key for " << XKeysymToString(sym);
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

};

TEST_F(SketchOnOwnDisplay, EscapeEndsTheSketchWithStatusZeroWithinASecond) {
    ASSERT_TRUE(redrawing());
    const milliseconds took = escape();
    ASSERT_FALSE(running()) << "still running " << took.count() << " ms after Escape";
    ASSERT_TRUE(WIFEXITED(status())) << "ended by signal " << WTERMSIG(status());
    EXPECT_EQ(WEXITSTATUS(status()), 0);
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
    int width = 0, height = 0;
    harness::windowSize(dpy, win, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(redrawing()) << "not redrawn after the resize";
    EXPECT_TRUE(showsBackground());

    // Escape still ends it, as on a fresh start.
    movePointer(400, 300);
    const milliseconds took = escape();
    ASSERT_FALSE(running()) << "still running " << took.count() << " ms after Escape";
    ASSERT_TRUE(WIFEXITED(status())) << "ended by signal " << WTERMSIG(status());
    EXPECT_EQ(WEXITSTATUS(status()), 0);
    EXPECT_LT(took, kExitDeadline);
}

}  // namespace
