// Input dispatch: the eight GLUT input callbacks, called directly from inside a
// running application (each test in a child process, see GlTest.h), and real
// X input through the callbacks GLUT was given. A
// recording application and a recording listener on the matching core events
// write into one trace, so the trace shows what each callback delivered, to
// whom and in which order.
#include "GlTest.h"
#include "SwapHook.h"
#include "ofMain.h"

#include <GL/freeglut.h>
#include <Poco/Delegate.h>
#include <gtest/gtest.h>

#include "XDriver.h"  // after gtest: Xlib defines None and Bool as macros

#include <GL/glx.h>
#include <X11/keysym.h>


#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ExitedWithCode;

std::string trace;       // space-separated tokens, in call order
bool recording = false;  // only the test's own steps are traced, not the loop's

void note(const char* format, ...) {
    if (!recording) return;
    char token[128];
    va_list args;
    va_start(args, format);
    vsnprintf(token, sizeof token, format, args);
    va_end(args);
    if (!trace.empty()) trace += ' ';
    trace += token;
}

// Application calls as "A:..."; pointer calls add the stored position seen at
// the time of the call ("@mouseX,mouseY").
class RecordingApp : public ofBaseApp {
public:
    void setup() override {
        if (!inSetup) return;
        recording = true;
        inSetup(*this);
        recording = false;
    }
    void update() override {
        // The first update after a displayed frame runs the test's steps.
        if (framesDrawn == 0 || !steps) return;
        recording = true;
        steps(*this);
        exitWithTrace(trace);
    }
    void draw() override {
        if (framesDrawn++ == 0 && inFirstDraw) {
            recording = true;
            inFirstDraw(*this);
            recording = false;
        }
    }
    // With the stored size as the application sees it during the call.
    void windowResized(int w, int h) override {
        note("A:resized(%d,%d)@%dx%d", w, h, ofGetWidth(), ofGetHeight());
    }
    void keyPressed(int key) override { note("A:keyPressed(%d)", key); }
    void keyReleased(int key) override { note("A:keyReleased(%d)", key); }
    void mouseMoved(int x, int y) override { note("A:moved(%d,%d)@%d,%d", x, y, mouseX, mouseY); }
    void mouseDragged(int x, int y, int b) override {
        note("A:dragged(%d,%d,%d)@%d,%d", x, y, b, mouseX, mouseY);
    }
    void mousePressed(int x, int y, int b) override {
        note("A:pressed(%d,%d,%d)@%d,%d", x, y, b, mouseX, mouseY);
    }
    void mouseReleased() override { note("A:released()"); }
    void mouseReleased(int x, int y, int b) override {
        note("A:released(%d,%d,%d)@%d,%d", x, y, b, mouseX, mouseY);
    }
    void mouseScrolled(int x, int y, float sx, float sy) override {
        note("A:scrolled(%d,%d,%g,%g)@%d,%d", x, y, sx, sy, mouseX, mouseY);
    }

    std::function<void(RecordingApp&)> inSetup;      // before the first frame
    std::function<void(RecordingApp&)> inFirstDraw;  // during the first display pass
    std::function<void(RecordingApp&)> steps;        // after the first frame, then exit
    int framesDrawn = 0;
};

// Listener on every input event, as "E:..."; mouse records show all three fields.
struct RecordingListener {
    void resized(const void*, ofResizeEventArgs& a) { note("E:resized(%d,%d)", a.width, a.height); }
    void keyPressed(const void*, ofKeyEventArgs& a) { note("E:keyPressed(%d)", a.key); }
    void keyReleased(const void*, ofKeyEventArgs& a) { note("E:keyReleased(%d)", a.key); }
    void moved(const void*, ofMouseEventArgs& a) { note("E:moved(%d,%d,%d)", a.x, a.y, a.button); }
    void dragged(const void*, ofMouseEventArgs& a) { note("E:dragged(%d,%d,%d)", a.x, a.y, a.button); }
    void pressed(const void*, ofMouseEventArgs& a) { note("E:pressed(%d,%d,%d)", a.x, a.y, a.button); }
    void released(const void*, ofMouseEventArgs& a) { note("E:released(%d,%d,%d)", a.x, a.y, a.button); }
    void scrolled(const void*, ofMouseEventArgs& a) {
        note("E:scrolled(%d,%d,%d,%g,%g)", a.x, a.y, a.button, a.scrollX, a.scrollY);
    }

    void subscribe() {
        ofEvents.windowResized += Poco::delegate(this, &RecordingListener::resized);
        ofEvents.keyPressed += Poco::delegate(this, &RecordingListener::keyPressed);
        ofEvents.keyReleased += Poco::delegate(this, &RecordingListener::keyReleased);
        ofEvents.mouseMoved += Poco::delegate(this, &RecordingListener::moved);
        ofEvents.mouseDragged += Poco::delegate(this, &RecordingListener::dragged);
        ofEvents.mousePressed += Poco::delegate(this, &RecordingListener::pressed);
        ofEvents.mouseReleased += Poco::delegate(this, &RecordingListener::released);
        ofEvents.mouseScrolled += Poco::delegate(this, &RecordingListener::scrolled);
    }
};

FreshWindow* runningWindow = nullptr;

// Runs app in the real loop with a recording listener subscribed; never returns
// (the app's steps end the process with the trace).
[[noreturn]] void run(RecordingApp* app) {
    armWatchdog();
    static FreshWindow window;
    static RecordingListener listener;
    runningWindow = &window;
    listener.subscribe();
    window.runAppViaInfiniteLoop(app);
    exitWithTrace("loop returned");
}

[[noreturn]] void runSteps(std::function<void(RecordingApp&)> steps) {
    auto* app = new RecordingApp;
    app->steps = std::move(steps);
    run(app);
}

// --- Keys ---

struct KeyCase {
    bool special;  // GLUT special key (code | 0x100) or character byte
    bool down;
    int glutKey;   // what GLUT passes
    int expected;  // the code the application and the listeners get
};

const std::vector<KeyCase> kKeyCases = {
    {false, true, 'a', 97},
    {false, false, 'a', 97},
    {false, true, 200, 200},  // bytes above 127 stay positive
    {false, false, 255, 255},
    {false, true, 0, 0},
    {false, false, 27, 27},   // releasing Escape does not end the program
    {true, true, GLUT_KEY_F1, 257},
    {true, false, GLUT_KEY_F1, 257},
    {true, true, GLUT_KEY_LEFT, 356},
    {true, false, GLUT_KEY_LEFT, 356},
    {true, true, 27, 27 | 0x100},  // special code 27 is not Escape
};

// The named codes are the ones the special-key callbacks produce.
TEST(KeyCodes, NamedSpecialKeysAreGlutsCodesWithBitEight) {
    struct Named {
        const char* name;
        int code;
        int glutKey;
    };
    const Named keys[] = {
        {"F1", OF_KEY_F1, GLUT_KEY_F1},       {"F2", OF_KEY_F2, GLUT_KEY_F2},
        {"F3", OF_KEY_F3, GLUT_KEY_F3},       {"F4", OF_KEY_F4, GLUT_KEY_F4},
        {"F5", OF_KEY_F5, GLUT_KEY_F5},       {"F6", OF_KEY_F6, GLUT_KEY_F6},
        {"F7", OF_KEY_F7, GLUT_KEY_F7},       {"F8", OF_KEY_F8, GLUT_KEY_F8},
        {"F9", OF_KEY_F9, GLUT_KEY_F9},       {"F10", OF_KEY_F10, GLUT_KEY_F10},
        {"F11", OF_KEY_F11, GLUT_KEY_F11},    {"F12", OF_KEY_F12, GLUT_KEY_F12},
        {"LEFT", OF_KEY_LEFT, GLUT_KEY_LEFT}, {"UP", OF_KEY_UP, GLUT_KEY_UP},
        {"RIGHT", OF_KEY_RIGHT, GLUT_KEY_RIGHT}, {"DOWN", OF_KEY_DOWN, GLUT_KEY_DOWN},
        {"PAGE_UP", OF_KEY_PAGE_UP, GLUT_KEY_PAGE_UP}, {"PAGE_DOWN", OF_KEY_PAGE_DOWN, GLUT_KEY_PAGE_DOWN},
        {"HOME", OF_KEY_HOME, GLUT_KEY_HOME}, {"END", OF_KEY_END, GLUT_KEY_END},
        {"INSERT", OF_KEY_INSERT, GLUT_KEY_INSERT},
        {"SHIFT_L", OF_KEY_SHIFT_L, GLUT_KEY_SHIFT_L}, {"SHIFT_R", OF_KEY_SHIFT_R, GLUT_KEY_SHIFT_R},
        {"CTRL_L", OF_KEY_CTRL_L, GLUT_KEY_CTRL_L}, {"CTRL_R", OF_KEY_CTRL_R, GLUT_KEY_CTRL_R},
        {"ALT_L", OF_KEY_ALT_L, GLUT_KEY_ALT_L}, {"ALT_R", OF_KEY_ALT_R, GLUT_KEY_ALT_R},
    };
    for (const Named& k : keys) EXPECT_EQ(k.code, k.glutKey | OF_KEY_MODIFIER) << "OF_KEY_" << k.name;
    EXPECT_EQ(OF_KEY_MODIFIER, 0x100);
    EXPECT_EQ(OF_KEY_ESC, 27);
}

TEST(InputDeathTest, KeysReachApplicationThenListenersWithTheirCodes) {
    std::string expected;
    for (const KeyCase& c : kKeyCases) {
        const char* what = c.down ? "keyPressed" : "keyReleased";
        expected += "A:" + std::string(what) + "(" + std::to_string(c.expected) + ") ";
        expected += "E:" + std::string(what) + "(" + std::to_string(c.expected) + ") ";
    }
    expected += "mouse=-5,-5";  // the x, y of key callbacks never move the pointer
    EXPECT_EXIT(runSteps([](RecordingApp& app) {
                    app.mouseX = app.mouseY = -5;
                    for (const KeyCase& c : kKeyCases) {
                        if (c.special) {
                            auto cb = c.down ? ofAppGlutWindow::special_key_cb : ofAppGlutWindow::special_key_up_cb;
                            cb(c.glutKey, 300, 400);
                        } else {
                            auto cb = c.down ? ofAppGlutWindow::keyboard_cb : ofAppGlutWindow::keyboard_up_cb;
                            cb(static_cast<unsigned char>(c.glutKey), 300, 400);
                        }
                    }
                    note("mouse=%d,%d", app.mouseX, app.mouseY);
                }),
                ExitedWithCode(0), traceRegex(expected));
}

// --- The frame gate ---

// Every pointer callback once, at x.
void allPointerCallbacks(int x) {
    ofAppGlutWindow::passive_motion_cb(x, 1);
    ofAppGlutWindow::motion_cb(x, 2);
    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_DOWN, x, 3);
    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_UP, x, 4);
    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, 2, x, 5);
}

[[noreturn]] void runInputBeforeFirstFrame() {
    auto* app = new RecordingApp;
    app->inSetup = [](RecordingApp& a) {
        allPointerCallbacks(10);
        ofAppGlutWindow::keyboard_cb('k', 10, 10);
        ofAppGlutWindow::special_key_up_cb(GLUT_KEY_F2, 10, 10);
        ofAppGlutWindow::resize_cb(1024, 768);
        note("setup:mouse=%d,%d", a.mouseX, a.mouseY);
    };
    app->inFirstDraw = [](RecordingApp& a) {
        allPointerCallbacks(20);
        note("draw:mouse=%d,%d", a.mouseX, a.mouseY);
    };
    app->steps = [](RecordingApp&) { ofAppGlutWindow::motion_cb(30, 6); };
    run(app);
}

TEST(InputDeathTest, PointerInputBeforeTheFirstFrameIsDroppedKeysAndResizesAreNot) {
    // Before the first frame: in setup (no frame yet) and during the first
    // display pass (the count moves only when it ends). The dropped right-button
    // press must not reach buttonInUse either: the drag afterwards reports 0.
    EXPECT_EXIT(runInputBeforeFirstFrame(), ExitedWithCode(0),
                traceRegex("A:keyPressed(107) E:keyPressed(107) A:keyReleased(258) E:keyReleased(258) "
                           "A:resized(1024,768)@1024x768 E:resized(1024,768) setup:mouse=0,0 draw:mouse=0,0 "
                           "A:dragged(30,6,0)@30,6 E:dragged(30,6,0)"));
}

// --- Pointer ---

TEST(InputDeathTest, MotionStoresPositionThenCallsApplicationThenListeners) {
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    ofAppGlutWindow::passive_motion_cb(3, 4);
                    ofAppGlutWindow::motion_cb(-7, 900);  // outside the window while dragging
                }),
                ExitedWithCode(0),
                traceRegex("A:moved(3,4)@3,4 E:moved(3,4,0) A:dragged(-7,900,0)@-7,900 E:dragged(-7,900,0)"));
}

TEST(InputDeathTest, ReleaseCallsBothApplicationFormsThenOneEvent) {
    // The released button stays in use: the drag after the release reports it.
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    ofAppGlutWindow::mouse_cb(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 10, 20);
                    ofAppGlutWindow::mouse_cb(GLUT_MIDDLE_BUTTON, GLUT_UP, 11, 21);
                    ofAppGlutWindow::motion_cb(12, 22);
                }),
                ExitedWithCode(0),
                traceRegex("A:pressed(10,20,1)@10,20 E:pressed(10,20,1) "
                           "A:released(11,21,1)@11,21 A:released() E:released(11,21,1) "
                           "A:dragged(12,22,1)@12,22 E:dragged(12,22,1)"));
}

TEST(InputDeathTest, DragsReportTheLastButtonSeen) {
    // Left down, right down, right up: drags report the right button (2) until
    // the next button callback, here the left release.
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    recording = false;
                    ofAppGlutWindow::mouse_cb(GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 1);
                    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_DOWN, 2, 2);
                    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_UP, 3, 3);
                    recording = true;
                    ofAppGlutWindow::motion_cb(4, 4);
                    ofAppGlutWindow::motion_cb(5, 5);
                    recording = false;
                    ofAppGlutWindow::mouse_cb(GLUT_LEFT_BUTTON, GLUT_UP, 6, 6);
                    recording = true;
                    ofAppGlutWindow::motion_cb(7, 7);
                }),
                ExitedWithCode(0),
                traceRegex("A:dragged(4,4,2)@4,4 E:dragged(4,4,2) A:dragged(5,5,2)@5,5 E:dragged(5,5,2) "
                           "A:dragged(7,7,0)@7,7 E:dragged(7,7,0)"));
}

TEST(InputDeathTest, OtherButtonStatesStorePositionAndButtonOnly) {
    EXPECT_EXIT(runSteps([](RecordingApp& app) {
                    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, 2, 30, 40);
                    note("mouse=%d,%d", app.mouseX, app.mouseY);
                    ofAppGlutWindow::motion_cb(31, 41);
                    ofAppGlutWindow::mouse_cb(GLUT_MIDDLE_BUTTON, -1, 50, 60);
                    note("mouse=%d,%d", app.mouseX, app.mouseY);
                    ofAppGlutWindow::motion_cb(51, 61);
                }),
                ExitedWithCode(0),
                traceRegex("mouse=30,40 A:dragged(31,41,2)@31,41 E:dragged(31,41,2) "
                           "mouse=50,60 A:dragged(51,61,1)@51,61 E:dragged(51,61,1)"));
}

// GLUT's wheel buttons are passed on as any button is, and each press is one
// notch of the wheel after it; the back button (7) is no wheel's.
TEST(InputDeathTest, WheelButtonsArePressesThenOneNotchOfScroll) {
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    for (int button : {3, 4, 5, 6, 7}) {
                        ofAppGlutWindow::mouse_cb(button, GLUT_DOWN, button, 9);
                        ofAppGlutWindow::mouse_cb(button, GLUT_UP, button, 9);
                    }
                    ofAppGlutWindow::mouse_cb(4, 2, 1, 1);  // neither state: no notch
                    ofAppGlutWindow::motion_cb(2, 2);       // the wheel's button is the one in use
                }),
                ExitedWithCode(0),
                traceRegex("A:pressed(3,9,3)@3,9 E:pressed(3,9,3) A:scrolled(3,9,0,1)@3,9 E:scrolled(3,9,3,0,1) "
                           "A:released(3,9,3)@3,9 A:released() E:released(3,9,3) "
                           "A:pressed(4,9,4)@4,9 E:pressed(4,9,4) A:scrolled(4,9,0,-1)@4,9 E:scrolled(4,9,4,0,-1) "
                           "A:released(4,9,4)@4,9 A:released() E:released(4,9,4) "
                           "A:pressed(5,9,5)@5,9 E:pressed(5,9,5) A:scrolled(5,9,-1,0)@5,9 E:scrolled(5,9,5,-1,0) "
                           "A:released(5,9,5)@5,9 A:released() E:released(5,9,5) "
                           "A:pressed(6,9,6)@6,9 E:pressed(6,9,6) A:scrolled(6,9,1,0)@6,9 E:scrolled(6,9,6,1,0) "
                           "A:released(6,9,6)@6,9 A:released() E:released(6,9,6) "
                           "A:pressed(7,9,7)@7,9 E:pressed(7,9,7) A:released(7,9,7)@7,9 A:released() E:released(7,9,7) "
                           "A:dragged(2,2,4)@2,2 E:dragged(2,2,4)"));
}

// The state a sketch reads: which buttons and keys are held now (the wheel's
// never; codes out of range never), and the pointer's position.
void noteHeld(const char* after) {
    note("%s:mouse=%d%d%d%d%d%d:key=%d%d%d%d%d:at=%d,%d", after, ofGetMousePressed(), ofGetMousePressed(0),
         ofGetMousePressed(2), ofGetMousePressed(3), ofGetMousePressed(31), ofGetMousePressed(-2), ofGetKeyPressed(),
         ofGetKeyPressed('a'), ofGetKeyPressed(OF_KEY_F1), ofGetKeyPressed(512), ofGetKeyPressed(-2), ofGetMouseX(),
         ofGetMouseY());
}

TEST(InputDeathTest, HeldButtonsAndKeysAreThoseNotYetReleased) {
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    recording = false;
                    ofAppGlutWindow::passive_motion_cb(40, 50);
                    recording = true;
                    noteHeld("start");
                    recording = false;
                    ofAppGlutWindow::mouse_cb(GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 2);
                    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_DOWN, 3, 4);
                    ofAppGlutWindow::mouse_cb(3, GLUT_DOWN, 5, 6);  // the wheel, with no release
                    ofAppGlutWindow::mouse_cb(31, GLUT_DOWN, 5, 6);
                    ofAppGlutWindow::mouse_cb(40, GLUT_DOWN, 5, 6);  // past the buttons tracked: ignored
                    ofAppGlutWindow::mouse_cb(-1, GLUT_DOWN, 5, 6);
                    ofAppGlutWindow::keyboard_cb('a', 0, 0);
                    ofAppGlutWindow::special_key_cb(GLUT_KEY_F1, 0, 0);
                    recording = true;
                    noteHeld("down");
                    recording = false;
                    ofAppGlutWindow::mouse_cb(GLUT_LEFT_BUTTON, GLUT_UP, 7, 8);
                    ofAppGlutWindow::mouse_cb(31, 2, 7, 8);  // neither pressed nor released: still held
                    ofAppGlutWindow::keyboard_up_cb('A', 0, 0);  // released with Shift
                    recording = true;
                    noteHeld("some up");
                    recording = false;
                    ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_UP, 9, 10);
                    ofAppGlutWindow::mouse_cb(31, GLUT_UP, 9, 10);
                    ofAppGlutWindow::special_key_up_cb(GLUT_KEY_F1, 0, 0);
                    recording = true;
                    noteHeld("all up");
                }),
                ExitedWithCode(0),
                traceRegex("start:mouse=000000:key=00000:at=40,50 down:mouse=111010:key=11100:at=5,6 "
                           "some up:mouse=101010:key=10100:at=7,8 all up:mouse=000000:key=00000:at=9,10"));
}

// The state is updated before the application hears of the change.
class HeldDuringCallsApp : public RecordingApp {
public:
    using RecordingApp::mouseReleased;
    void keyPressed(int key) override { note("key %d:%d", key, ofGetKeyPressed(key)); }
    void keyReleased(int key) override { note("key up %d:%d", key, ofGetKeyPressed(key)); }
    void mousePressed(int, int, int b) override { note("button %d:%d", b, ofGetMousePressed(b)); }
    void mouseReleased(int, int, int b) override { note("button up %d:%d", b, ofGetMousePressed(b)); }
};

[[noreturn]] void runHeldDuringCalls() {
    auto* app = new HeldDuringCallsApp;
    app->steps = [](RecordingApp&) {
        ofAppGlutWindow::keyboard_cb('q', 0, 0);
        ofAppGlutWindow::keyboard_up_cb('q', 0, 0);
        ofAppGlutWindow::mouse_cb(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, 0);
        ofAppGlutWindow::mouse_cb(GLUT_MIDDLE_BUTTON, GLUT_UP, 0, 0);
    };
    run(app);
}

TEST(InputDeathTest, HeldStateChangesBeforeTheApplicationIsCalled) {
    EXPECT_EXIT(runHeldDuringCalls(), ExitedWithCode(0),
                traceRegex("key 113:1 E:keyPressed(113) key up 113:0 E:keyReleased(113) "
                           "button 1:1 E:pressed(0,0,1) button up 1:0 A:released() E:released(0,0,1)"));
}

// --- Real input ---

// After the first frame, sends real X input to the test window through XTest,
// then lets the loop run until GLUT has delivered it: each event must come
// through the callback GLUT was given for it.
class RealInputApp : public RecordingApp {
public:
    void update() override {
        if (framesDrawn == 0) return;
        if (!bSent) {
            send();
            bSent = true;
            recording = true;
            return;
        }
        const std::string got = inOrder();
        if (got.empty() || framesDrawn > 2000) {
            recording = false;
            exitWithTrace(got.empty() ? "in order" : "missing " + got + " in: " + trace);
        }
    }

private:
    void send() {
        Display* dpy = XOpenDisplay(nullptr);  // the test's private display
        const Window win = static_cast<Window>(glXGetCurrentDrawable());
        harness::movePointer(dpy, win, 100, 100);
        harness::focus(dpy, win);
        harness::tapKey(dpy, XK_a);
        harness::tapKey(dpy, XK_F1);
        harness::tapKey(dpy, XK_Shift_L);
        harness::tapKey(dpy, XK_Left);
        harness::movePointer(dpy, win, 200, 150);
        harness::pressButton(dpy, 1, true);
        harness::movePointer(dpy, win, 210, 160);
        harness::pressButton(dpy, 1, false);
        XCloseDisplay(dpy);
    }
    // The first expected token not found in order; empty when all were.
    std::string inOrder() const {
        static const char* const expected[] = {
            "A:moved(100,100)@100,100", "A:keyPressed(97)",    "A:keyReleased(97)",
            "A:keyPressed(257)",        "A:keyReleased(257)",  "A:keyPressed(368)",
            "A:keyReleased(368)",       "A:keyPressed(356)",   "A:keyReleased(356)",
            "A:pressed(200,150,0)@200,150",
            "A:dragged(210,160,0)@210,160", "A:released(210,160,0)@210,160", "A:released()",
        };
        size_t at = 0;
        for (const char* token : expected) {
            at = (" " + trace + " ").find(std::string(" ") + token + " ", at);
            if (at == std::string::npos) return token;
        }
        return "";
    }
    bool bSent = false;
};

TEST(InputDeathTest, RealInputReachesTheCallbacksGlutWasGiven) {
    EXPECT_EXIT(run(new RealInputApp), ExitedWithCode(0), traceRegex("in order"));
}

// --- Reshape ---

TEST(InputDeathTest, ReshapeStoresTheSizeThenCallsApplicationThenListeners) {
    EXPECT_EXIT(runSteps([](RecordingApp&) {
                    ofAppGlutWindow::resize_cb(640, 480);
                    ofPoint size = runningWindow->getWindowSize();
                    note("size=%gx%g of=%dx%d", size.x, size.y, ofGetWidth(), ofGetHeight());
                    ofAppGlutWindow::resize_cb(0, -3);  // passed on unchanged
                    note("of=%dx%d", ofGetWidth(), ofGetHeight());
                }),
                ExitedWithCode(0),
                traceRegex("A:resized(640,480)@640x480 E:resized(640,480) size=640x480 of=640x480 "
                           "A:resized(0,-3)@0x-3 E:resized(0,-3) of=0x-3"));
}

// Draws a red disc over the centre every frame without automatic clearing and
// notes, at each swap, whether the finished frame shows it ('R') or only the
// background ('B'). A reshape is reported from inside the idle pass before
// frame `reshapeAt`; the process exits after frame `lastFrame`.
class ClearAfterReshapeApp : public ofBaseApp {
public:
    void setup() override { ofSetBackgroundAuto(false); }
    void update() override {
        if (frames == reshapeAt) {
            frameLog += '|';
            ofAppGlutWindow::resize_cb(1024, 768);
        }
    }
    void draw() override {
        ofFill();
        ofSetColor(255, 0, 0);
        ofCircle(512, 384, 50);
    }
    void swapped() {
        unsigned char px[4] = {0, 0, 0, 0};
        glReadBuffer(GL_BACK);
        glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        if (frames >= firstLogged) {
            const bool red = px[0] == 255 && px[1] == 0 && px[2] == 0;
            const bool background = px[0] == 200 && px[1] == 200 && px[2] == 200;
            frameLog += red ? 'R' : background ? 'B' : '?';
        }
        if (frames++ == lastFrame) exitWithTrace(frameLog);
    }

    static const int firstLogged = 6;  // past the start-up clears and GLUT's own first reshape
    static const int reshapeAt = 9;
    static const int lastFrame = 14;
    int frames = 0;  // frames swapped so far
    std::string frameLog;
};

[[noreturn]] void runClearAfterReshape() {
    armWatchdog();
    auto* app = new ClearAfterReshapeApp;
    beforeSwap = [app] { app->swapped(); };
    FreshWindow window;
    window.runAppViaInfiniteLoop(app);
    exitWithTrace("loop returned");
}

TEST(InputDeathTest, ReshapeRestartsTheClearsAfterDrawing) {
    // Without automatic clearing the drawing stays in the frame, except in the
    // three frames after a reshape, which are cleared after drawing.
    EXPECT_EXIT(runClearAfterReshape(), ExitedWithCode(0), traceRegex("RRR|BBBRRR"));
}

}  // namespace
