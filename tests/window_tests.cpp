// The GLUT window's own state, driven in-process over the test window: the
// display and idle passes called directly (no application is installed, so
// they run frames without application calls), frame timing on the fake
// clock, pacing through a link-time wrap of usleep, full-screen requests,
// the size getters, and the runner's swap-control choice through wraps of
// the GLX extension query and function lookup.
#include "FakeClock.h"
#include "GlTest.h"
#include "ofMain.h"
#include "ofSystemUIMode.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <GL/glx.h>  // after gtest: Xlib defines None and Bool as macros

#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// --- usleep seam --- (the executable links with -Wl,--wrap=usleep)
static std::vector<useconds_t> sleeps;  // every usleep request of the framework, microseconds

// Requests of a second or more are recorded but not slept (an hour-long frame
// period).
extern "C" int __real_usleep(useconds_t usec);
extern "C" int __wrap_usleep(useconds_t usec) {
    sleeps.push_back(usec);
    return usec < 1000000 ? __real_usleep(usec) : 0;
}

// --- GLX seams --- (the executable links with
// -Wl,--wrap=glXQueryExtensionsString,--wrap=glXGetProcAddressARB; the
// vertical-sync tests list extensions and hand out recording swap functions)
static bool bFakeExtensions = false;          // glXQueryExtensionsString answers fakeExtensions
static const char* fakeExtensions = nullptr;  // the extension string while bFakeExtensions
static std::string swapCalls;                 // "EXT 1 ", "MESA 0 ", ...: the swap calls made

extern "C" const char* __real_glXQueryExtensionsString(Display* dpy, int screen);
extern "C" const char* __wrap_glXQueryExtensionsString(Display* dpy, int screen) {
    return bFakeExtensions ? fakeExtensions : __real_glXQueryExtensionsString(dpy, screen);
}

static void recordSwapIntervalEXT(Display* dpy, GLXDrawable drawable, int interval) {
    swapCalls += "EXT " + std::to_string(interval) + " ";
    if (dpy != glXGetCurrentDisplay() || drawable != glXGetCurrentDrawable()) swapCalls += "(not the current drawable) ";
}
static int recordSwapIntervalMESA(unsigned interval) {
    swapCalls += "MESA " + std::to_string(interval) + " ";
    return 0;
}
static int recordSwapIntervalSGI(int interval) {
    swapCalls += "SGI " + std::to_string(interval) + " ";
    return 0;
}

extern "C" __GLXextFuncPtr __real_glXGetProcAddressARB(const GLubyte* name);
extern "C" __GLXextFuncPtr __wrap_glXGetProcAddressARB(const GLubyte* name) {
    const std::string n = reinterpret_cast<const char*>(name);
    if (n == "glXSwapIntervalEXT") return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalEXT);
    if (n == "glXSwapIntervalMESA") return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalMESA);
    if (n == "glXSwapIntervalSGI") return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalSGI);
    return __real_glXGetProcAddressARB(name);
}

namespace {

const int64_t kEpoch = 1766000000000;  // fake wall clock at each test's start, ms

// Total sleep requested, ms.
long sleptMillis() {
    long total = 0;
    for (useconds_t us : sleeps) total += static_cast<long>(us);
    return total / 1000;
}

void noDisplay() {}

// Pump GLUT until the window and the stored size (through the reshape
// callback) report w x h; the X server answers asynchronously. Display
// passes are left to the tests: GLUT's redisplays are swallowed meanwhile.
bool settleAt(ofAppGlutWindow& window, int w, int h) {
    glutDisplayFunc(noDisplay);
    bool bSettled = false;
    for (int i = 0; i < 400 && !bSettled; i++) {
        glutMainLoopEvent();
        const ofPoint stored = window.getWindowSize();
        bSettled = glutGet(GLUT_WINDOW_WIDTH) == w && glutGet(GLUT_WINDOW_HEIGHT) == h && stored.x == w &&
                   stored.y == h;
        if (!bSettled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    glutDisplayFunc(ofAppGlutWindow::display);
    return bSettled;
}

// Pump GLUT until the window reports position (x, y).
bool settleAtPosition(ofAppGlutWindow& window, int x, int y) {
    glutDisplayFunc(noDisplay);
    bool bSettled = false;
    for (int i = 0; i < 400 && !bSettled; i++) {
        glutMainLoopEvent();
        const ofPoint p = window.getWindowPosition();
        bSettled = p.x == x && p.y == y;
        if (!bSettled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    glutDisplayFunc(ofAppGlutWindow::display);
    return bSettled;
}

class Window : public testing::Test {
protected:
    void SetUp() override {
        fakeclock::setMillis(kEpoch);
        ofResetElapsedTimeCounter();
        sleeps.clear();
    }
    // Back to a 1024 x 768 window for the next test, whatever this one requested.
    void TearDown() override {
        fakeclock::useRealClock();
        if (glutGet(GLUT_FULL_SCREEN)) glutLeaveFullScreen();
        glutReshapeWindow(1024, 768);
        ofAppGlutWindow::resize_cb(1024, 768);
        EXPECT_TRUE(settleAt(window, 1024, 768));
    }
    FreshWindow window;
};

// --- Frame counter and rate estimate ---

TEST_F(Window, FrameTimingFollowsTheClockWithAMovingAverage) {
    // First frame: 20 ms after the reset (timeThen starts at 0), so 50 fps
    // and 0.9 * 60 + 0.1 * 50.
    fakeclock::advanceMillis(20);
    ofAppGlutWindow::display();
    EXPECT_EQ(window.getFrameNum(), 1);
    EXPECT_EQ(window.getFrameRate(), 59.0f);
    EXPECT_EQ(window.getLastFrameTime(), static_cast<double>(0.02f));

    // Then a reference model of the same single-precision arithmetic.
    float rate = 59.0f, then = 0.02f;
    int elapsedMs = 20;
    // The last step is one where the average formed in double precision
    // would round to a different float.
    for (int stepMs : {20, 0, 33, 1, 1000, 7, 0, 16, 12, 6, 3}) {
        fakeclock::advanceMillis(stepMs);
        elapsedMs += stepMs;
        const float now = static_cast<float>(elapsedMs) / 1000.0f;
        const double dt = static_cast<double>(now - then);
        if (dt > 0.00001) rate = 0.9f * rate + 0.1f * static_cast<float>(1.0 / dt);
        then = now;

        const int frame = window.getFrameNum();
        ofAppGlutWindow::display();
        EXPECT_EQ(window.getFrameNum(), frame + 1);
        EXPECT_EQ(window.getFrameRate(), rate) << "after a " << stepMs << " ms frame";
        EXPECT_EQ(window.getLastFrameTime(), dt) << "after a " << stepMs << " ms frame";
    }
}

TEST_F(Window, FramesWithinOneMillisecondKeepTheRate) {
    fakeclock::advanceMillis(10);
    ofAppGlutWindow::display();
    const float rate = window.getFrameRate();
    ASSERT_NE(rate, 60.0f);
    ofAppGlutWindow::display();
    EXPECT_EQ(window.getFrameRate(), rate);
    EXPECT_EQ(window.getLastFrameTime(), 0.0);
    EXPECT_EQ(window.getFrameNum(), 2);
}

// --- Pacing ---

TEST_F(Window, SetFrameRateRestartsTheEstimateFromTheTarget) {
    fakeclock::advanceMillis(10);
    ofAppGlutWindow::display();
    window.setFrameRate(30);
    EXPECT_EQ(window.getFrameRate(), 30.0f);
    fakeclock::advanceMillis(10);
    ofAppGlutWindow::display();
    const float moved = window.getFrameRate();
    ASSERT_NE(moved, 30.0f);
    window.setFrameRate(0);  // pacing off; the estimate is left alone
    EXPECT_EQ(window.getFrameRate(), moved);
}

// The period a rate gives is the sleep of an idle pass right after the
// previous one; pacing off shows as no sleep and an estimate left alone.
TEST_F(Window, FrameRateGivesATruncatedPeriodUpToAnHourOrTurnsPacingOff) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float rate;
        long periodMs;  // 0: pacing off
    };
    const Case cases[] = {
        {60, 16},
        {30, 33},
        {120, 8},
        {2.77778e-4f, 3599997},  // just under an hour
        {1.0f / 3600, 3600000},  // one hour exactly
        {2.7777e-4f, 3600000},   // 3600100.5 ms, capped
        {1e-7f, 3600000},        // 1e10 ms does not fit an int
        {std::numeric_limits<float>::denorm_min(), 3600000},  // an infinite period
        {0, 0},
        {-60, 0},
        {-1e-7f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {inf, 0},
        {-inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setFrameRate(" << c.rate << ")");
        FreshWindow fresh;
        ofAppGlutWindow::display();  // pacing starts after the first frame
        fresh.setFrameRate(30);      // pacing on at 33 ms, estimate 30
        fresh.setFrameRate(c.rate);
        ofAppGlutWindow::idle_cb();  // marks the start of a period
        sleeps.clear();
        ofAppGlutWindow::idle_cb();
        std::vector<useconds_t> wantSleeps;
        if (c.periodMs > 0) wantSleeps.push_back(static_cast<useconds_t>(c.periodMs * 1000));
        EXPECT_EQ(sleeps, wantSleeps);
        EXPECT_EQ(fresh.getFrameRate(), c.periodMs > 0 ? c.rate : 30.0f);
    }
}

// Pads the period since the previous pacing step out to the frame period.
TEST_F(Window, IdlePassSleepsForTheRestOfTheTruncatedFramePeriod) {
    struct Case {
        float rate;
        int sinceLastMs;  // clock movement since the previous idle pass
        long wantMs;
    };
    const Case cases[] = {
        {60, 0, 16},    // 1000 / 60 = 16.67, truncated
        {60, 10, 6},
        {60, 15, 1},
        {60, 16, 0},
        {60, 17, 0},
        {60, 500, 0},
        {30, 0, 33},
        {120, 3, 5},    // period 8
        {7, 0, 142},    // 142.86
    };
    for (const Case& c : cases) {
        FreshWindow fresh;
        ofAppGlutWindow::display();  // pacing starts after the first frame
        fresh.setFrameRate(c.rate);
        ofAppGlutWindow::idle_cb();  // marks the start of a period
        sleeps.clear();
        fakeclock::advanceMillis(c.sinceLastMs);
        ofAppGlutWindow::idle_cb();
        EXPECT_EQ(sleptMillis(), c.wantMs) << c.rate << " fps, " << c.sinceLastMs << " ms since";
        for (useconds_t us : sleeps) EXPECT_EQ(us % 1000, 0u);  // whole milliseconds
    }
}

TEST_F(Window, NoPacingBeforeTheFirstFrameOrWhenTurnedOff) {
    window.setFrameRate(60);
    ofAppGlutWindow::idle_cb();
    ofAppGlutWindow::idle_cb();
    EXPECT_TRUE(sleeps.empty());  // nFrameCount is still 0

    ofAppGlutWindow::display();
    window.setFrameRate(0);
    ofAppGlutWindow::idle_cb();
    ofAppGlutWindow::idle_cb();
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(Window, ClockSetBackSleepsAtMostOnePeriod) {
    ofAppGlutWindow::display();
    window.setFrameRate(60);
    ofAppGlutWindow::idle_cb();
    sleeps.clear();
    fakeclock::advanceMillis(-5000);
    ofAppGlutWindow::idle_cb();
    EXPECT_LE(sleptMillis(), 16);
    // The next period is measured from the reading after the step.
    sleeps.clear();
    fakeclock::advanceMillis(10);
    ofAppGlutWindow::idle_cb();
    EXPECT_EQ(sleptMillis(), 6);
}

// --- Full-screen requests ---

const int kUnset = 99;  // a UI mode nobody requests: no mode change was carried out

// Each change is carried out by the next display pass; between passes GLUT
// processes the window's events, as its loop would.
TEST_F(Window, FullScreenRequestsTakeEffectAtTheNextDisplayPass) {
    fakeclock::useRealClock();  // the X round trips take real time
    const ofPoint screen = window.getScreenSize();
    const int screenW = static_cast<int>(screen.x), screenH = static_cast<int>(screen.y);
    ofAppGlutWindow::display();  // the pending start-up change: windowed
    EXPECT_EQ(GetSystemUIMode(), kUIModeNormal);
    ASSERT_TRUE(settleAt(window, 1024, 768));

    SetSystemUIMode(kUnset, 0);
    window.setFullscreen(false);  // already windowed: nothing pending
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUnset);
    EXPECT_EQ(window.getWindowMode(), OF_WINDOW);

    window.setFullscreen(true);
    EXPECT_EQ(window.getWindowMode(), OF_FULLSCREEN);
    EXPECT_EQ(GetSystemUIMode(), kUnset);  // only requested so far
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUIModeAllHidden);
    EXPECT_TRUE(settleAt(window, screenW, screenH));

    SetSystemUIMode(kUnset, 0);
    window.setFullscreen(true);  // already full screen
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUnset);

    window.toggleFullscreen();
    EXPECT_EQ(window.getWindowMode(), OF_WINDOW);
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUIModeNormal);
    EXPECT_TRUE(settleAt(window, 1024, 768));

    window.toggleFullscreen();
    EXPECT_EQ(window.getWindowMode(), OF_FULLSCREEN);
    window.toggleFullscreen();  // two requests before a pass: the last one counts
    EXPECT_EQ(window.getWindowMode(), OF_WINDOW);
    SetSystemUIMode(kUnset, 0);
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUIModeNormal);
    EXPECT_TRUE(settleAt(window, 1024, 768));
}

TEST_F(Window, FirstPassRestoresTheCreatedSizeWithoutMovingTheWindow) {
    fakeclock::useRealClock();
    window.setWindowPosition(40, 30);
    glutReshapeWindow(500, 400);  // not through setWindowShape: the size to restore stays
    ASSERT_TRUE(settleAt(window, 500, 400));
    ASSERT_TRUE(settleAtPosition(window, 40, 30));

    SetSystemUIMode(kUnset, 0);
    ofAppGlutWindow::display();
    EXPECT_EQ(GetSystemUIMode(), kUIModeNormal);
    EXPECT_TRUE(settleAt(window, 1024, 768));
    // No frame yet, so the saved position (-1, -1 after construction) is not applied.
    EXPECT_TRUE(settleAtPosition(window, 40, 30));
}

TEST_F(Window, LeavingFullScreenRestoresTheRequestedSizeAndThePosition) {
    fakeclock::useRealClock();  // the X round trips take real time
    ofAppGlutWindow::display();
    window.setWindowPosition(40, 30);
    ASSERT_TRUE(settleAt(window, 1024, 768));
    ASSERT_TRUE(settleAtPosition(window, 40, 30));

    window.setFullscreen(true);
    ofAppGlutWindow::display();
    const ofPoint screen = window.getScreenSize();
    EXPECT_TRUE(settleAt(window, static_cast<int>(screen.x), static_cast<int>(screen.y)));

    // The new shape is also the size restored on leaving full screen. (GLUT
    // itself leaves full screen on a reshape; let it, as its loop would.)
    window.setWindowShape(800, 600);
    settleAt(window, 1024, 768);
    window.setFullscreen(false);
    ofAppGlutWindow::display();
    EXPECT_TRUE(settleAt(window, 800, 600));
    EXPECT_TRUE(settleAtPosition(window, 40, 30));

    window.setWindowShape(1024, 768);
    EXPECT_TRUE(settleAt(window, 1024, 768));
}

// --- The window ---

// What the window was created with: RGBA with alpha, double-buffered, a depth buffer.
TEST_F(Window, IsDoubleBufferedRgbaWithAlphaAndDepth) {
    EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_RGBA), 1);
    EXPECT_GE(glutGet(GLUT_WINDOW_ALPHA_SIZE), 8);
    EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
}

// --- Size getters ---

TEST_F(Window, WindowSizeIsTheStoredSizeNotAGlutQuery) {
    ofAppGlutWindow::resize_cb(640, 480);
    const ofPoint size = window.getWindowSize();
    EXPECT_EQ(size.x, 640);
    EXPECT_EQ(size.y, 480);
    EXPECT_EQ(size.z, 0);
    EXPECT_EQ(ofGetWidth(), 640);
    EXPECT_EQ(ofGetHeight(), 480);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1024);  // GLUT still reports the real window

    const ofPoint position = window.getWindowPosition();
    EXPECT_EQ(position.x, glutGet(GLUT_WINDOW_X));
    EXPECT_EQ(position.y, glutGet(GLUT_WINDOW_Y));
    EXPECT_EQ(position.z, 0);
    const ofPoint screen = window.getScreenSize();
    EXPECT_EQ(screen.x, glutGet(GLUT_SCREEN_WIDTH));
    EXPECT_EQ(screen.y, glutGet(GLUT_SCREEN_HEIGHT));
    EXPECT_GE(screen.x, 1024);
    EXPECT_EQ(screen.z, 0);
}

TEST_F(Window, ViewportIsTheWindowSizeWithAtLeastOneRow) {
    struct Case {
        int w, h, wantH;
    };
    for (const Case c : {Case{1024, 768, 768}, Case{300, 200, 200}, Case{1024, 0, 1}, Case{1024, -4, 1}}) {
        ofAppGlutWindow::resize_cb(c.w, c.h);
        ofAppGlutWindow::display();
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], 0);
        EXPECT_EQ(vp[1], 0);
        EXPECT_EQ(vp[2], c.w);
        EXPECT_EQ(vp[3], c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(Window, DisplayPassSetsUpTheScreenOnlyWhenEnabled) {
    const auto modelViewZ = [] {
        glMatrixMode(GL_MODELVIEW);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        return m[14];
    };
    window.disableSetupScreen();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ofAppGlutWindow::display();
    EXPECT_EQ(modelViewZ(), 0.0f);  // left as the application had it
    window.enableSetupScreen();
    ofAppGlutWindow::display();
    EXPECT_LT(modelViewZ(), -600.0f);  // the camera of the pixel frame, 665 units away
}

// Through the window itself and through the runner's calls on the installed window.
TEST_F(Window, CursorAndTitleGoToTheWindow) {
    struct Way {
        const char* name;
        std::function<void()> hide, show;
        std::function<void(const std::string&)> title;
    };
    const Way ways[] = {
        {"window", [&] { window.hideCursor(); }, [&] { window.showCursor(); },
         [&](const std::string& t) { window.setWindowTitle(t); }},
        {"runner", [] { ofHideCursor(); }, [] { ofShowCursor(); }, [](const std::string& t) { ofSetWindowTitle(t); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.hide();
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
        way.show();
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_LEFT_ARROW);

        const std::string title = std::string("mouse sketch by ") + way.name;
        way.title(title);
        glutMainLoopEvent();  // GLUT sets the title from its loop
        Display* dpy = glXGetCurrentDisplay();
        XSync(dpy, False);
        char* name = nullptr;
        ASSERT_NE(XFetchName(dpy, static_cast<::Window>(glXGetCurrentDrawable()), &name), 0);
        EXPECT_EQ(name, title);
        XFree(name);
        way.title("");
    }
}

// --- Vertical sync ---

// The swap-control choice made on the real context, against each listed
// extension string; the swap functions handed out record their calls.
TEST_F(Window, VerticalSyncPrefersExtThenMesaThenSgiSwapControl) {
    struct Case {
        const char* extensions;
        bool sync;
        const char* want;  // the recorded calls
    };
    const Case cases[] = {
        {"GLX_EXT_swap_control", true, "EXT 1 "},
        {"GLX_EXT_swap_control", false, "EXT 0 "},
        {"GLX_EXT_swap_control_tear", true, ""},  // a longer name is not a match
        {"GLX_EXT_swap_control GLX_ARB_multisample GLX_SGI_make_current_read", true, "EXT 1 "},
        {"GLX_ARB_multisample GLX_EXT_swap_control GLX_SGI_make_current_read", true, "EXT 1 "},
        {"GLX_ARB_multisample GLX_SGI_make_current_read GLX_EXT_swap_control", true, "EXT 1 "},
        {"GLX_MESA_swap_control GLX_EXT_swap_control", true, "EXT 1 "},
        {"GLX_MESA_swap_control", true, "MESA 1 "},
        {"GLX_MESA_swap_control", false, "MESA 0 "},
        {"GLX_EXT_swap_control_tear XGLX_MESA_swap_control GLX_MESA_swap_control", true, "MESA 1 "},
        {"GLX_SGI_swap_control", true, "SGI 1 "},
        {"GLX_SGI_swap_control", false, ""},  // the SGI form cannot turn sync off
        {"GLX_ARB_multisample GLX_EXT_visual_info", true, ""},
        {"", true, ""},
        {nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << (c.extensions ? c.extensions : "(null)") << "\", sync "
                                        << c.sync);
        swapCalls.clear();
        fakeExtensions = c.extensions;
        bFakeExtensions = true;
        ofSetVerticalSync(c.sync);
        bFakeExtensions = false;
        EXPECT_EQ(swapCalls, c.want);
    }
}

}  // namespace
