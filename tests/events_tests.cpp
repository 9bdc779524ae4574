// The core event hub as listeners see it: the start and frame broadcasts
// against the application's calls, a draw listener's pixels, the exit
// broadcast at process exit, the order of listeners and the shared broadcast
// records. Each test runs the real loop in a child process (see GlTest.h).
#include "GlTest.h"
#include "SwapHook.h"
#include "ofMain.h"

#include <GL/freeglut.h>
#include <Poco/Delegate.h>
#include <gtest/gtest.h>


#include <cstdio>
#include <deque>
#include <functional>
#include <string>

namespace {

using testing::ExitedWithCode;

std::string trace;  // space-separated tokens, in call order

void note(const std::string& token) {
    if (!trace.empty()) trace += ' ';
    trace += token;
}

// A named listener for any record type; `then` runs after it has noted the call.
struct Listener {
    std::string name;
    std::function<void()> then;

    void onVoid(const void*, ofEventArgs&) { done(name); }
    void onKey(const void*, ofKeyEventArgs& a) { done(name + "(" + std::to_string(a.key) + ")"); }
    void onResize(const void*, ofResizeEventArgs& a) {
        done(name + "(" + std::to_string(a.width) + "," + std::to_string(a.height) + ")");
    }
    void onMouse(const void*, ofMouseEventArgs& a) {
        done(name + "(" + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.button) + ")");
    }
    void onAudio(const void*, ofAudioEventArgs&) { done(name); }

    void done(const std::string& token) {
        note(token);
        if (then) then();
    }
};

// The child's listeners: a deque keeps their addresses stable as it grows, and
// frees them at exit (after the exit callback, which may still call them).
std::deque<Listener> listeners;

// Subscribes a listener to event for the rest of the child's life.
Listener& listen(ofEvent<ofEventArgs>& event, const std::string& name) {
    Listener& l = listeners.emplace_back(Listener{name, nullptr});
    event += Poco::delegate(&l, &Listener::onVoid);
    return l;
}

// Lifecycle calls of the application, as "A:...".
class LifecycleApp : public ofBaseApp {
public:
    ~LifecycleApp() override {
        // Runs inside the exit callback: report here, the process is already exiting.
        note("A:destroyed");
        fprintf(stderr, "<<%s>>\n", trace.c_str());
    }
    void setup() override { note("A:setup"); }
    void update() override {
        note("A:update");
        if (frames >= 1 && steps) steps();
    }
    void draw() override {
        note("A:draw");
        ++frames;
    }
    void exit() override { note("A:exit"); }
    void keyPressed(int key) override { note("A:keyPressed(" + std::to_string(key) + ")"); }
    void keyReleased(int key) override { note("A:keyReleased(" + std::to_string(key) + ")"); }

    std::function<void()> steps;  // in every update after the first frame
    int frames = 0;
};

// --- Start and frame broadcasts ---

[[noreturn]] void runThreeFrames() {
    armWatchdog();
    FreshWindow window;
    listen(ofEvents.setup, "E:setup");
    listen(ofEvents.update, "E:update");
    static int draws = 0;
    listen(ofEvents.draw, "E:draw").then = [] {
        if (++draws == 3) exitWithTrace(trace);
    };
    window.runAppViaInfiniteLoop(new LifecycleApp);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, StartThenOneUpdateAndOneDrawBroadcastPerPass) {
    // setup and update of the application, then the setup and update events;
    // then per pass the application call followed by its event; setup once.
    EXPECT_EXIT(runThreeFrames(), ExitedWithCode(0),
                traceRegex("A:setup A:update E:setup E:update A:draw E:draw "
                           "A:update E:update A:draw E:draw A:update E:update A:draw E:draw"));
}

// The application draws a red disc, a draw listener a green one half over it.
struct DiscApp : ofBaseApp {
    void draw() override {
        ofFill();
        ofSetColor(255, 0, 0);
        ofCircle(300, 300, 100);
    }
};

struct Probe {
    const char* name;
    int x, y;  // window pixels, y down
};
const Probe kDiscProbes[] = {
    {"app-only", 230, 300}, {"overlap", 330, 300}, {"listener-only", 430, 300}, {"untouched", 700, 600}};

[[noreturn]] void runDiscs() {
    armWatchdog();
    listen(ofEvents.draw, "").then = [] {
        ofFill();
        ofSetColor(0, 255, 0);
        ofCircle(400, 300, 80);
    };
    beforeSwap = [] {
        std::string seen;
        glReadBuffer(GL_BACK);
        for (const Probe& p : kDiscProbes) {
            unsigned char px[4] = {0, 0, 0, 0};
            glReadPixels(p.x, ofGetHeight() - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            char token[64];
            snprintf(token, sizeof token, "%s=%d,%d,%d", p.name, px[0], px[1], px[2]);
            if (!seen.empty()) seen += ' ';
            seen += token;
        }
        exitWithTrace(seen);
    };
    FreshWindow window;
    window.runAppViaInfiniteLoop(new DiscApp);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, DrawListenerDrawsIntoTheApplicationsFrameBeforeTheSwap) {
    // The frame read back at its swap holds both discs, the listener's on top.
    EXPECT_EXIT(runDiscs(), ExitedWithCode(0),
                traceRegex("app-only=255,0,0 overlap=0,255,0 listener-only=0,255,0 untouched=200,200,200"));
}

// --- Exit ---

[[noreturn]] void runEscapeThroughRunner() {
    armWatchdog();
    static Listener pressed{"E:keyPressed", nullptr};
    ofEvents.keyPressed += Poco::delegate(&pressed, &Listener::onKey);
    static Listener released{"E:keyReleased", nullptr};
    ofEvents.keyReleased += Poco::delegate(&released, &Listener::onKey);
    listen(ofEvents.exit, "E:exit");
    auto* app = new LifecycleApp;
    app->steps = [] {
        trace.clear();
        ofAppGlutWindow::keyboard_cb(27, 0, 0);
        ofAppGlutWindow::keyboard_up_cb(27, 0, 0);
        note("still running");
    };
    ofRunApp(app);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, EscapeReachesApplicationAndListenersThenExitComesBeforeDeletion) {
    // Through the runner, so its exit callback runs at process exit: the key
    // reaches the application and the listeners, the process ends there (no
    // release follows), and the exit event falls between the application's
    // exit() and its destructor.
    EXPECT_EXIT(runEscapeThroughRunner(), ExitedWithCode(0),
                traceRegex("A:keyPressed(27) E:keyPressed(27) A:exit E:exit A:destroyed"));
}

[[noreturn]] void runWithoutApplication() {
    armWatchdog();
    static Listener key{"E:keyPressed", nullptr};
    ofEvents.keyPressed += Poco::delegate(&key, &Listener::onKey);
    static Listener resized{"E:resized", nullptr};
    ofEvents.windowResized += Poco::delegate(&resized, &Listener::onResize);
    static Listener moved{"E:moved", nullptr};
    ofEvents.mouseMoved += Poco::delegate(&moved, &Listener::onMouse);
    static Listener pressed{"E:pressed", nullptr};
    ofEvents.mousePressed += Poco::delegate(&pressed, &Listener::onMouse);
    listen(ofEvents.exit, "E:exit").then = [] { fprintf(stderr, "<<%s>>\n", trace.c_str()); };
    static int draws = 0;
    listen(ofEvents.draw, "E:draw").then = [] { ++draws; };
    listen(ofEvents.update, "E:update").then = [] {
        if (draws == 0) return;
        trace.clear();
        ofAppGlutWindow::resize_cb(640, 480);
        note("width=" + std::to_string(ofGetWidth()));
        ofAppGlutWindow::passive_motion_cb(3, 4);
        ofAppGlutWindow::mouse_cb(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 6);
        ofAppGlutWindow::keyboard_cb(27, 0, 0);
        note("still running");
    };
    ofRunApp(nullptr);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, BroadcastsGoOnWithoutAnApplication) {
    // No application: the input events still go out, Escape still ends the
    // process and the exit event is still broadcast.
    EXPECT_EXIT(runWithoutApplication(), ExitedWithCode(0),
                traceRegex("E:resized(640,480) width=640 E:moved(3,4,0) E:pressed(5,6,0) E:keyPressed(27) E:exit"));
}

// --- Listeners and records ---

ofKeyEventArgs* seenRecord[3] = {nullptr, nullptr, nullptr};  // the record each changer was given

// Appends its digit to the key it is given, so later listeners see the change.
struct KeyChanger {
    int digit;  // 1, 2, 3
    void onKey(const void*, ofKeyEventArgs& args) {
        seenRecord[digit - 1] = &args;
        args.key = args.key * 10 + digit;
    }
};

[[noreturn]] void runSharedKeyRecord() {
    armWatchdog();
    // Subscribed in the order c, a, b: neither name nor creation order.
    static Listener a{"a", nullptr}, b{"b", nullptr}, c{"c", nullptr};
    static KeyChanger first{1}, second{2}, third{3};
    ofEvents.keyPressed += Poco::delegate(&c, &Listener::onKey);
    ofEvents.keyPressed += Poco::delegate(&first, &KeyChanger::onKey);
    ofEvents.keyPressed += Poco::delegate(&a, &Listener::onKey);
    ofEvents.keyPressed += Poco::delegate(&second, &KeyChanger::onKey);
    ofEvents.keyPressed += Poco::delegate(&b, &Listener::onKey);
    ofEvents.keyPressed += Poco::delegate(&third, &KeyChanger::onKey);
    auto* app = new LifecycleApp;
    app->steps = [] {
        trace.clear();
        ofAppGlutWindow::keyboard_cb('a', 0, 0);
        ofAppGlutWindow::keyboard_cb('b', 0, 0);
        const bool one = seenRecord[0] == seenRecord[1] && seenRecord[1] == seenRecord[2];
        note(one ? "one record" : "separate records");
        exitWithTrace(trace);
    };
    FreshWindow window;
    window.runAppViaInfiniteLoop(app);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, ListenersRunInSubscriptionOrderOnOneSharedRecord) {
    // Each listener sees what the one before it left in the record; the next
    // broadcast writes the key afresh.
    EXPECT_EXIT(runSharedKeyRecord(), ExitedWithCode(0),
                traceRegex("A:keyPressed(97) c(97) a(971) b(9712) "
                           "A:keyPressed(98) c(98) a(981) b(9812) one record"));
}

// Leaves button 7 in the mouse-moved record.
struct ButtonSetter {
    void onMouse(const void*, ofMouseEventArgs& args) { args.button = 7; }
};

[[noreturn]] void runMovedRecord() {
    armWatchdog();
    static Listener moved{"moved", nullptr};
    ofEvents.mouseMoved += Poco::delegate(&moved, &Listener::onMouse);
    static Listener dragged{"dragged", nullptr};
    ofEvents.mouseDragged += Poco::delegate(&dragged, &Listener::onMouse);
    auto* app = new LifecycleApp;
    app->steps = [] {
        static ButtonSetter setter;
        trace.clear();
        ofAppGlutWindow::mouse_cb(GLUT_RIGHT_BUTTON, GLUT_DOWN, 1, 1);
        ofAppGlutWindow::passive_motion_cb(10, 20);
        ofEvents.mouseMoved += Poco::delegate(&setter, &ButtonSetter::onMouse);
        ofAppGlutWindow::passive_motion_cb(11, 21);
        ofAppGlutWindow::passive_motion_cb(12, 22);
        ofAppGlutWindow::motion_cb(13, 23);
        exitWithTrace(trace);
    };
    FreshWindow window;
    window.runAppViaInfiniteLoop(app);
    exitWithTrace("loop returned");
}

TEST(EventsDeathTest, MouseMovedRecordKeepsItsButtonUntilAListenerChangesIt) {
    // The moved broadcast writes x and y only: its button starts at 0 even with
    // the right button in use, and what a listener leaves there is what the next
    // broadcast carries; the drag writes its own record's button.
    EXPECT_EXIT(runMovedRecord(), ExitedWithCode(0),
                traceRegex("moved(10,20,0) moved(11,21,0) moved(12,22,7) dragged(13,23,2)"));
}

}  // namespace
