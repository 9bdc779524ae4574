// The real frame loop: GLUT's main loop with the window's idle and display
// passes, the runner's start and its exit callback. Each test runs the loop in
// a child process (the loop runs once per process) and matches its trace.
#include "GlTest.h"
#include "ofMain.h"

#include <Poco/Delegate.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using testing::ExitedWithCode;

// Records the loop's calls and ends the process after `frames` draws.
class RecordingApp : public ofBaseApp {
public:
    explicit RecordingApp(int n) : framesToRun(n) {}
    void setup() override { trace += "S"; }
    void update() override { trace += "U"; }
    void draw() override {
        trace += "D";
        if (++frames == framesToRun) exitWithTrace(trace);
    }
    std::string trace;
    int frames = 0;
    int framesToRun;
};

TEST(FrameLoopDeathTest, SetupThenOneUpdateThenIdleAndDisplayAlternate) {
    // GLUT shows the window (a display pass) before its first idle pass.
    EXPECT_EXIT(
        {
            FreshWindow window;
            window.runAppViaInfiniteLoop(new RecordingApp(3));
        },
        ExitedWithCode(0), traceRegex("SUDUDUD"));
}

// Back-buffer pixel in the middle of the window: 'B' background, 'R' the
// red left by update, 'G' the application's green, '?' anything else.
char backPixel() {
    unsigned char px[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    if (px[0] == 10 && px[1] == 20 && px[2] == 30) return 'B';
    if (px[0] == 255 && px[1] == 0 && px[2] == 0) return 'R';
    if (px[0] == 0 && px[1] == 255 && px[2] == 0) return 'G';
    return '?';
}

void fillBackBuffer(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Per frame, two letters: what draw() found in the back buffer (which update
// had filled red), and what was left after the pass (read back by the next
// update; this GL keeps the back buffer's contents across a swap). A reshape
// is reported before frame 5.
class ClearProbeApp : public ofBaseApp {
public:
    explicit ClearProbeApp(bool bAuto) : bAutoBackground(bAuto) {}
    void setup() override {
        ofSetBackgroundAuto(bAutoBackground);
        ofBackground(10, 20, 30);
    }
    void update() override {
        if (frames > 0) trace += std::string(1, static_cast<char>(backPixel() + 'a' - 'A')) + " ";
        if (frames == 5) ofAppGlutWindow::resize_cb(1024, 768);
        if (frames == 9) exitWithTrace(trace);
        fillBackBuffer(1, 0, 0);
    }
    void draw() override {
        trace += backPixel();
        fillBackBuffer(0, 1, 0);
        frames++;
    }
    bool bAutoBackground;
    int frames = 0;
    std::string trace;
};

TEST(FrameLoopDeathTest, WithoutAutomaticBackgroundTheFirstFramesAndThoseAfterAReshapeAreCleared) {
    // Frames 0-2 are cleared before drawing; frames 0-2 and the three after
    // the reshape are cleared again after drawing.
    EXPECT_EXIT(
        {
            FreshWindow window;
            window.runAppViaInfiniteLoop(new ClearProbeApp(false));
        },
        ExitedWithCode(0), traceRegex("Bb Bb Bb Rg Rg Rb Rb Rb Rg "));
}

TEST(FrameLoopDeathTest, WithAutomaticBackgroundEveryFrameIsClearedBeforeDrawingOnly) {
    EXPECT_EXIT(
        {
            FreshWindow window;
            window.runAppViaInfiniteLoop(new ClearProbeApp(true));
        },
        ExitedWithCode(0), traceRegex("Bg Bg Bg Bg Bg Bg Bg Bg Bg "));
}

// --- Through the runner --- (ofRunApp starts the window installed by the test main)

std::string runTrace;  // outlives the application

// Counts the loop's broadcasts; on the third draw reports the frame counter
// (through any window object: the state is the window module's) and the
// colour the pass cleared to.
struct Listener {
    ofAppGlutWindow* window = nullptr;
    int updates = 0, draws = 0;
    void onUpdate(const void*, ofEventArgs&) { updates++; }
    void onDraw(const void*, ofEventArgs&) {
        if (++draws < 3) return;
        unsigned char px[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        exitWithTrace("u" + std::to_string(updates) + " d" + std::to_string(draws) + " n" +
                      std::to_string(window->getFrameNum()) + " bg=" + std::to_string(px[0]) + "," +
                      std::to_string(px[1]) + "," + std::to_string(px[2]));
    }
    void onExit(const void*, ofEventArgs&) { runTrace += "E"; }
};

TEST(FrameLoopDeathTest, NullApplicationRunsFramesWithoutApplicationCalls) {
    EXPECT_EXIT(
        {
            static FreshWindow window;  // fresh loop state; the installed window runs the loop
            static Listener listener;
            listener.window = &window;
            ofEvents.update += Poco::delegate(&listener, &Listener::onUpdate);
            ofEvents.draw += Poco::delegate(&listener, &Listener::onDraw);
            ofRunApp(nullptr);
        },
        ExitedWithCode(0), traceRegex("u3 d3 n2 bg=200,200,200"));
}

// Ends the program through exitApp on its second frame; its exit() and
// destructor record what the exit callback does, and the destructor reports
// (with what reached standard output meanwhile).
class ExitingApp : public ofBaseApp {
public:
    ~ExitingApp() override {
        runTrace += "~ out=[" + testing::internal::GetCapturedStdout() + "]";
        // Inside exit(): report, do not exit again.
        fprintf(stderr, "<<%s>>\n", runTrace.c_str());
        fflush(stderr);
    }
    void setup() override {
        testing::internal::CaptureStdout();
        ofLog(OF_WARNING, "up");
        runTrace += "S";
    }
    void update() override { runTrace += "U"; }
    void draw() override {
        runTrace += "D";
        if (++frames == 2) ofAppGlutWindow::exitApp();
    }
    void exit() override { runTrace += "X"; }
    int frames = 0;
};

TEST(FrameLoopDeathTest, ExitRunsTheApplicationsExitThenTheBroadcastThenItsDestructor) {
    // exitApp's farewell is verbose: below the threshold, not printed.
    EXPECT_EXIT(
        {
            static Listener listener;
            ofEvents.exit += Poco::delegate(&listener, &Listener::onExit);
            ofRunApp(new ExitingApp);
        },
        ExitedWithCode(0), traceRegex("SUDUDXE~ out=[OF_WARNING: up\n]"));
}

}  // namespace
