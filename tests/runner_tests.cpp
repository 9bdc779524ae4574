// The runner without a GL window of its own: before any window is installed,
// with a recording window in place of the GLUT one, the exit sequence through
// a real exit (media hooks included, seen through the runner's seam), a second
// application after a loop that returned, and game mode (glutInit runs once
// per process, so the GLUT cases run in a child of this executable, which
// opens no window itself).
//
// Death tests re-execute the binary ("threadsafe"), so each child starts with
// no window installed and the exit callback not yet registered.
#include "FakeClock.h"
#include "GlTest.h"
#include "ofMain.h"

#include <Poco/Delegate.h>
#include <gtest/gtest.h>

#include <sys/time.h>  // gettimeofday (the fake clock answers)
#include <unistd.h>    // getpid

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

std::string trace;  // what the child saw, in order; outlives the application

// --- Media hook seam --- (each hook the exit callback runs is recorded, then
// the one it replaced runs)
static void traceSound();
static void traceMovies();
static void traceImages();
static const ofMediaExitHooks realHooks = ofSetMediaExitHooks({traceSound, traceMovies, traceImages});
static void traceSound() {
    trace += "sound ";
    realHooks.closeSound();
}
static void traceMovies() {
    trace += "movie ";
    realHooks.closeMovies();
}
static void traceImages() {
    trace += "image ";
    realHooks.closeImages();
}

namespace {

using testing::ExitedWithCode;

class TracingApp : public ofBaseApp {
public:
    ~TracingApp() override {
        trace += "~";
        // The exit callback runs inside exit(): report, do not exit again.
        fprintf(stderr, "<<%s>>\n", trace.c_str());
        fflush(stderr);
    }
    void setup() override { trace += "S"; }
    void update() override { trace += "U"; }
    void exit() override { trace += "X"; }
};

struct ExitListener {
    void onExit(const void*, ofEventArgs&) { trace += mark; }
    std::string mark = "E";
};

// An application that records its end under its name.
class NamedApp : public ofBaseApp {
public:
    explicit NamedApp(char n) : name(n) {}
    ~NamedApp() override { trace += std::string(1, name) + "~ "; }
    void exit() override { trace += std::string(1, name) + "X "; }
    const char name;
};

// Its loop names the application it runs and returns at once.
class ReturningWindow : public ofAppBaseWindow {
public:
    void runAppViaInfiniteLoop(ofBaseApp* app) override {
        trace += "R" + std::string(1, static_cast<NamedApp*>(app)->name) + " ";
    }
};

// Prints the trace at process exit; registered before ofRunApp registers the
// exit callback, so it runs after that callback.
void printTraceAtExit() {
    atexit([] {
        fprintf(stderr, "<<%s>>\n", trace.c_str());
        fflush(stderr);
    });
}

// Records the runner's calls; its loop returns at once, as the base window's does.
class RecordingWindow : public ofAppBaseWindow {
public:
    void setupOpenGL(int w, int h, int screenMode) override {
        trace += "O" + std::to_string(w) + "x" + std::to_string(h) + "m" + std::to_string(screenMode) + " ";
    }
    void initializeWindow() override {
        trace += "I mouse=" + std::to_string(app->mouseX) + "," + std::to_string(app->mouseY) + " ";
        fakeclock::advanceMillis(50);  // the clock must be reset after this
    }
    void runAppViaInfiniteLoop(ofBaseApp* started) override {
        trace += std::string("R ") + (started == app ? "same" : "other");
        trace += " elapsed=" + std::to_string(ofGetElapsedTimeMillis());
        // Seeded after initializeWindow: from the clock as it reads now.
        const int got = rand();
        timeval now;
        gettimeofday(&now, nullptr);
        srand(static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec) ^
              static_cast<uint32_t>(getpid()));
        trace += std::string(" seeded=") + (got == rand() ? "yes" : "no") + " ";
    }
    ofPoint getWindowSize() override { return size; }

    ofBaseApp* app = nullptr;
    ofPoint size;
};

class Runner : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Runner, WithoutAWindowSizesAreZeroAndRunAppLogsAndReturns) {
    // This executable installs windows only in its children.
    EXPECT_EQ(ofGetWidth(), 0);
    EXPECT_EQ(ofGetHeight(), 0);
    trace.clear();
    testing::internal::CaptureStdout();
    ofRunApp(new TracingApp);  // owned: deleted, never started
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("OF_ERROR: ", 0), 0u) << out;
    EXPECT_EQ(trace, "~");
}

TEST_F(Runner, RunAppStartsInOrderAndTheExitCallbackFinishesTheApp) {
    EXPECT_EXIT(
        {
            fakeclock::set(1766000000, 250000);
            ExitListener listener;
            ofEvents.exit += Poco::delegate(&listener, &ExitListener::onExit);
            RecordingWindow window;
            ofSetupOpenGL(&window, 640, 480, OF_FULLSCREEN);
            TracingApp* app = new TracingApp;
            app->mouseX = 11;
            app->mouseY = 12;
            window.app = app;
            ofRunApp(app);  // the recording window's loop returns
            trace += "| ";
            exit(0);  // the media hooks, exit(), the exit broadcast, then the destructor
        },
        ExitedWithCode(0),
        traceRegex("O640x480m1 I mouse=0,0 R same elapsed=0 seeded=yes | sound movie image XE~"));
}

// Its loop reports whether the generator and rand() start as `seed` starts them.
class SeedCheckingWindow : public ofAppBaseWindow {
public:
    explicit SeedCheckingWindow(int s) : seed(s) {}
    void runAppViaInfiniteLoop(ofBaseApp*) override {
        const int got = rand();
        const float drawn = ofRandom(1);
        ofSeedRandom(seed);
        trace += got == rand() && drawn == ofRandom(1) ? "seeded with " + std::to_string(seed) : "not seeded";
    }
    const int seed;
};

// A platform's start seed (a recording's --seed) replaces the clock's, and
// it is given before setup.
TEST_F(Runner, StartSeedSeedsTheGeneratorAndRandBeforeSetup) {
    EXPECT_EXIT(
        {
            ofSetStartSeed(-12345);
            SeedCheckingWindow window(-12345);
            ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
            ofRunApp(nullptr);
            exitWithTrace(trace);
        },
        ExitedWithCode(0), traceRegex("seeded with -12345"));
}

// A loop that returns leaves its application running: the next different one
// finishes it first, as process exit would (without the media hooks, which
// belong to the process's end); the same one passed again is kept.
TEST_F(Runner, ASecondApplicationFinishesTheFirstAndTheSameOneIsKept) {
    EXPECT_EXIT(
        {
            ExitListener listener{"E "};
            ofEvents.exit += Poco::delegate(&listener, &ExitListener::onExit);
            printTraceAtExit();
            ReturningWindow window;
            ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
            NamedApp* a = new NamedApp('a');
            ofRunApp(a);
            ofRunApp(a);
            ofRunApp(new NamedApp('b'));
            trace += "| ";
            exit(0);
        },
        ExitedWithCode(0), traceRegex("Ra Ra aX E a~ Rb | sound movie image bX E b~ "));
}

TEST_F(Runner, NullApplicationIsStartedAndFinishedWithoutCalls) {
    EXPECT_EXIT(
        {
            ExitListener listener;
            ofEvents.exit += Poco::delegate(&listener, &ExitListener::onExit);
            printTraceAtExit();
            ofAppBaseWindow window;
            ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
            ofRunApp(nullptr);
            trace += "returned ";
            exit(0);
        },
        ExitedWithCode(0), traceRegex("returned sound movie image E"));
}

TEST_F(Runner, SizesAreTheWindowSizeTruncatedTowardZero) {
    EXPECT_EXIT(
        {
            ofAppBaseWindow plain;
            ofSetupOpenGL(&plain, 1024, 768, OF_WINDOW);
            std::string seen = std::to_string(ofGetWidth()) + "x" + std::to_string(ofGetHeight());
            RecordingWindow window;
            ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
            for (ofPoint size : {ofPoint(1023.9f, 767.5f), ofPoint(-0.5f, -1.9f), ofPoint(1e6f, 0)}) {
                window.size = size;
                seen += " " + std::to_string(ofGetWidth()) + "x" + std::to_string(ofGetHeight());
            }
            exitWithTrace(seen);
        },
        ExitedWithCode(0), traceRegex("0x0 1023x767 0x-1 1000000x0"));
}

// Xvfb offers no mode change, so the query fails, the error names the mode
// string, and glutEnterGameMode creates no window; the window stays in game
// mode and ignores full-screen requests.
TEST_F(Runner, GameModeFormatsItsModeStringAndIgnoresFullScreenRequests) {
    EXPECT_EXIT(
        {
            testing::internal::CaptureStdout();
            ofAppGlutWindow window;
            ofSetupOpenGL(&window, 1024, 768, OF_GAME_MODE);
            std::string seen = "log=[" + testing::internal::GetCapturedStdout() + "]";
            window.toggleFullscreen();
            seen += " " + std::to_string(window.getWindowMode());
            window.setFullscreen(false);
            seen += " " + std::to_string(window.getWindowMode());
            window.setFullscreen(true);
            seen += " " + std::to_string(window.getWindowMode());
            exitWithTrace(seen);
        },
        ExitedWithCode(0),
        traceRegex("log=[OF_ERROR: game mode error: selected format (1024x768:32@60) not available \n\n] 2 2 2"));
}

}  // namespace
