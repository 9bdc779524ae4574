#include "GlTest.h"
#include "ofMain.h"

#include <gtest/gtest.h>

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

}  // namespace
