// Images around the GL window's life, each case in a child process (death
// tests re-execute the binary, which opens no window of its own): an image
// loaded before any window exists draws once one does, and the runner's exit
// sequence de-initialises FreeImage once an image was loaded or saved, seen
// through link-time wraps of FreeImage_Initialise and FreeImage_DeInitialise
// (the real ones still run).
#include "GlFeedback.h"
#include "GlTest.h"
#include "ImageFiles.h"
#include "ofMain.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

std::string trace;  // what the child saw, in order

// --- FreeImage seams ---
extern "C" void __real_FreeImage_Initialise(BOOL load_local_plugins_only);
extern "C" void __real_FreeImage_DeInitialise();
extern "C" void __wrap_FreeImage_Initialise(BOOL load_local_plugins_only) {
    trace += "init ";
    __real_FreeImage_Initialise(load_local_plugins_only);
}
extern "C" void __wrap_FreeImage_DeInitialise() {
    trace += "deinit ";
    __real_FreeImage_DeInitialise();
}

namespace {

using imagefiles::kPatternH;
using imagefiles::kPatternW;
using imagefiles::pattern;
using testing::ExitedWithCode;

// The pattern as a PNG in `dir`; its path.
std::string writePatternPng(const imagefiles::TempDir& dir) {
    const std::string path = dir.file("pattern.png");
    imagefiles::writeBytes(path,
                           imagefiles::pngBytes(kPatternW, kPatternH, [](int x, int y) { return pattern(x, y); }));
    return path;
}

// Prints the trace at process exit; registered before ofRunApp registers the
// exit callback, so it runs after that callback.
void printTraceAtExit() {
    atexit([] {
        fprintf(stderr, "<<%s>>\n", trace.c_str());
        fflush(stderr);
    });
}

class ImageLife : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Loads the pattern with no GL context, then opens the window and draws it;
// reports whether it loaded and how many of its pixels came out wrong.
[[noreturn]] void loadThenOpenAWindow() {
    armWatchdog();
    std::string seen;
    {
        const imagefiles::TempDir dir;
        ofImage image;
        seen += image.loadImage(writePatternPng(dir)) ? "loaded " : "not loaded ";
        ofAppGlutWindow window;
        ofSetupOpenGL(&window, kWinW, kWinH, OF_WINDOW);
        setupPixelScreen();
        clearBlack();
        image.draw(100, 50);
        int wrong = 0;
        const std::vector<Rgb> px = pixelsIn(100, 50, kPatternW, kPatternH);
        for (int y = 0; y < kPatternH; y++) {
            for (int x = 0; x < kPatternW; x++) {
                const imagefiles::Rgba p = pattern(x, y);
                wrong += px[y * kPatternW + x] == Rgb{p.r, p.g, p.b} ? 0 : 1;
            }
        }
        seen += "wrong=" + std::to_string(wrong);
    }
    exitWithTrace(seen);
}

TEST_F(ImageLife, AnImageLoadedBeforeAnyWindowDrawsOnceOneExists) {
    EXPECT_EXIT(loadThenOpenAWindow(), ExitedWithCode(0), traceRegex("loaded wrong=0"));
}

// The application's exit() comes after the media hooks: an image it saves
// there initialises FreeImage again, and the library's own unloading ends it.
class SavingAtExitApp : public ofBaseApp {
public:
    void exit() override {
        ofImage image;
        image.loadImage(path);
        trace += image.saveImage(path + ".bmp") ? "saved " : "not saved ";
    }
    std::string path;
};

// Uses images, closes FreeImage early, uses it again, then ends through the
// runner's exit sequence with an application that saves an image in exit().
[[noreturn]] void useImagesThenExit() {
    printTraceAtExit();
    static const imagefiles::TempDir dir;  // removed after the exit callback has run
    const std::string png = writePatternPng(dir);
    {
        ofImage a, b;
        a.loadImage(png);
        b.loadImage(png);
        a.saveImage(dir.file("copy.png"));
    }
    trace += "| ";
    ofCloseFreeImage();  // closed early: a second call does nothing
    ofCloseFreeImage();
    ofImage c;
    c.loadImage(png);  // used again after closing: initialised again
    trace += "| ";
    static ofAppBaseWindow window;  // its loop returns at once
    ofSetupOpenGL(&window, kWinW, kWinH, OF_WINDOW);
    SavingAtExitApp* app = new SavingAtExitApp;
    app->path = png;
    ofRunApp(app);
    trace += "| ";
    exit(0);  // the media hooks, then the application's exit()
}

TEST_F(ImageLife, TheExitSequenceDeInitialisesFreeImageOnceAnImageWasUsed) {
    EXPECT_EXIT(useImagesThenExit(), ExitedWithCode(0), traceRegex("init | deinit init | | deinit init saved "));
}

TEST_F(ImageLife, WithoutImagesTheExitSequenceLeavesFreeImageAlone) {
    EXPECT_EXIT(
        {
            printTraceAtExit();
            ofImage never;
            never.draw(0, 0);
            static ofAppBaseWindow window;
            ofSetupOpenGL(&window, kWinW, kWinH, OF_WINDOW);
            ofRunApp(nullptr);
            trace += "| ";
            exit(0);
        },
        ExitedWithCode(0), traceRegex("| "));
}

}  // namespace
