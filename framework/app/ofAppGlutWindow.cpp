// The window core: window creation, the frame loop (idle and display
// passes), input dispatch and the core-event broadcasts, the same on every
// platform. At every point the order is state update, application call (when
// there is an application), broadcast. The backend linked in (ofPlatform,
// ofAppPlatform.h) makes the window and runs the loop, and reports input and
// passes into the sink below; GLUT's callbacks carry no user pointer, so all
// state is module-level and a window's construction resets the loop's.
#include "ofAppGlutWindow.h"

#include "ofAppPlatform.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofRenderer.h"
#include "ofSystemUIMode.h"
#include "ofUtils.h"

#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

// --- Constants ---
static const int kEscapeKey = 27;
static const int kSpecialKeyBit = 0x100;  // special keys arrive as GLUT code | 0x100
static const int kButtonDown = 0;         // a button's state, as GLUT numbers them
static const int kButtonUp = 1;
static const int kWheelFirstButton = 3;   // GLUT's wheel: 3 up, 4 down, 5 left, 6 right
static const int kWheelLastButton = 6;
static const int kHeldButtons = 32;       // buttons 0..31 are tracked as held
static const int kKeyCodes = 512;         // characters 0..255, special keys 256..511
static const int kGameModeBitsPerPixel = 32;
static const int kGameModeRefreshHz = 60;
// Longest frame period, ms (one hour): its microseconds, 3.6e9, stay within
// the 32-bit argument of the native pacing sleep (usleep).
static const int kMaxMillisForFrame = 3600000;

// --- State ---
// What a window's construction resets.
struct LoopState {
    int windowMode = OF_WINDOW;          // 0 windowed, 1 full screen, 2 game mode
    bool bNewScreenMode = true;          // a mode change waits for the next display pass
    int requestedWidth = 0;              // size restored when leaving full screen, pixels
    int requestedHeight = 0;
    int nonFullScreenX = -1;             // position saved when going full screen, pixels
    int nonFullScreenY = -1;
    bool bEnableSetupScreen = true;      // each display pass loads the pixel projection
    int nFrameCount = 0;                 // display passes completed
    int nFramesSinceWindowResized = 0;   // display passes since callbacks were installed or the last reshape
    float timeNow = 0;                   // elapsed seconds at the end of the latest display pass
    float timeThen = 0;                  // elapsed seconds at the end of the previous display pass
    float fps = 60;                      // rate of the latest frame alone, frames per second
    float frameRate = 60;                // smoothed rate: 0.9 old + 0.1 newest, frames per second
    double lastFrameTime = 0;            // duration of the latest frame, seconds
    bool bFrameRateSet = false;          // frame pacing is on
    int millisForFrame = 0;              // target frame period, ms
    int prevMillis = 0;                  // elapsed ms at the end of the latest pacing step
    int diffMillis = 0;                  // ms from the previous pacing step to the latest paced idle pass
    int buttonInUse = 0;                 // button of the last button change let through; the button of drags
    uint32_t buttonsHeld = 0;            // bit b: button b pressed and not yet released (the wheel never)
    std::bitset<kKeyCodes> keysHeld;     // bit k: key code k pressed and not yet released
};
static LoopState loop;                   // reset by every ofAppGlutWindow
static int windowW = 0;                  // drawing-area size, pixels; set at creation and on every resize
static int windowH = 0;
static ofBaseApp* ofAppPtr = nullptr;    // the running application, the runner's OFSAptr

// --- Helpers ---
static void clearToBackground() {
    rendererClear(ofBgColorPtr());
}

// Whether the coming display pass clears before drawing: with automatic
// clearing, and in the first three frames whatever the flag.
static bool clearsFirst(bool bClearAuto) {
    return bClearAuto || loop.nFrameCount <= 2;
}

// The pointer's position, given to the application before its pointer callback.
static void notifyPointer(int x, int y) {
    ofAppPtr->mouseX = x;
    ofAppPtr->mouseY = y;
}

// --- Window ---
ofAppGlutWindow::ofAppGlutWindow() {
    loop = LoopState();
}

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    ofPlatform.init(ofPlatform.programName(), initDisplayString.c_str());
    loop.windowMode = screenMode;
    loop.bNewScreenMode = true;

    if (screenMode == OF_GAME_MODE) {
        char gameStr[64];
        snprintf(gameStr, sizeof gameStr, "%dx%d:%d@%d", w, h, kGameModeBitsPerPixel, kGameModeRefreshHz);
        ofPlatform.enterGameMode(gameStr, w, h);
    } else {
        // Full screen starts as a normal window; the first display pass switches it.
        ofPlatform.createWindow(w, h);
        ofSetupGraphicDefaults();
        ofPlatform.getWindowSize(loop.requestedWidth, loop.requestedHeight);
    }
    ofPlatform.getWindowSize(windowW, windowH);
}

void ofAppGlutWindow::initializeWindow() {
    ofPlatform.installCallbacks();
    loop.nFramesSinceWindowResized = 0;
}

void ofAppGlutWindow::runAppViaInfiniteLoop(ofBaseApp* app) {
    static ofEventArgs voidEventArgs;
    ofAppPtr = app;
    if (ofAppPtr) {
        ofAppPtr->setup();
        ofAppPtr->update();
    }
    // Both broadcasts follow both application calls.
    ofEvents.setup.notify(nullptr, voidEventArgs);
    ofEvents.update.notify(nullptr, voidEventArgs);
    ofPlatform.runLoop();
}

void ofAppGlutWindow::hideCursor() {
    ofPlatform.setCursorVisible(false);
}

void ofAppGlutWindow::showCursor() {
    ofPlatform.setCursorVisible(true);
}

void ofAppGlutWindow::setWindowPosition(int x, int y) {
    ofPlatform.setWindowPosition(x, y);
}

void ofAppGlutWindow::setWindowShape(int w, int h) {
    ofPlatform.reshapeWindow(w, h);
    loop.requestedWidth = w;
    loop.requestedHeight = h;
}

int ofAppGlutWindow::getFrameNum() {
    return loop.nFrameCount;
}

float ofAppGlutWindow::getFrameRate() {
    return loop.frameRate;
}

double ofAppGlutWindow::getLastFrameTime() {
    return loop.lastFrameTime;
}

ofPoint ofAppGlutWindow::getWindowPosition() {
    int x = 0, y = 0;
    ofPlatform.getWindowPosition(x, y);
    return ofPoint(x, y, 0);
}

ofPoint ofAppGlutWindow::getWindowSize() {
    return ofPoint(windowW, windowH, 0);
}

ofPoint ofAppGlutWindow::getScreenSize() {
    int w = 0, h = 0;
    ofPlatform.getScreenSize(w, h);
    return ofPoint(w, h, 0);
}

void ofAppGlutWindow::setFrameRate(float targetRate) {
    if (!std::isfinite(targetRate) || targetRate <= 0) {
        loop.bFrameRateSet = false;  // the period and the estimate are left as they are
        return;
    }
    loop.bFrameRateSet = true;
    // Capped before the conversion: the period of a tiny rate (infinite for
    // the smallest) does not fit an int.
    const float millis = 1.0f / targetRate * 1000.0f;
    loop.millisForFrame = millis > static_cast<float>(kMaxMillisForFrame)
                              ? kMaxMillisForFrame
                              : static_cast<int>(millis);  // 60 -> 16, 30 -> 33, 120 -> 8
    loop.frameRate = targetRate;  // the estimate restarts from the requested rate
}

void ofAppGlutWindow::setWindowTitle(std::string title) {
    ofPlatform.setWindowTitle(title.c_str());
}

int ofAppGlutWindow::getWindowMode() {
    return loop.windowMode;
}

void ofAppGlutWindow::setFullscreen(bool fullscreen) {
    if (loop.windowMode == OF_GAME_MODE) return;
    int wanted = fullscreen ? OF_FULLSCREEN : OF_WINDOW;
    if (loop.windowMode != wanted) {
        loop.windowMode = wanted;
        loop.bNewScreenMode = true;
    }
}

void ofAppGlutWindow::toggleFullscreen() {
    if (loop.windowMode == OF_GAME_MODE) return;
    loop.windowMode = (loop.windowMode == OF_WINDOW) ? OF_FULLSCREEN : OF_WINDOW;
    loop.bNewScreenMode = true;
}

void ofAppGlutWindow::enableSetupScreen() {
    loop.bEnableSetupScreen = true;
}

void ofAppGlutWindow::disableSetupScreen() {
    loop.bEnableSetupScreen = false;
}

void ofAppGlutWindow::exitApp() {
    ofLog(OF_VERBOSE, "GLUT OF app is being terminated!");
    ofPlatform.exit();
}

// --- GLUT-shaped callbacks --- (the sink's, with GLUT's arguments)
void ofAppGlutWindow::display() {
    ofWindowSink::frame();
}

void ofAppGlutWindow::idle_cb() {
    ofWindowSink::idle();
}

void ofAppGlutWindow::resize_cb(int w, int h) {
    ofWindowSink::resize(w, h);
}

void ofAppGlutWindow::keyboard_cb(unsigned char key, int, int) {
    ofWindowSink::key(key, true);  // 0..255, never negative
}

void ofAppGlutWindow::keyboard_up_cb(unsigned char key, int, int) {
    ofWindowSink::key(key, false);
}

void ofAppGlutWindow::special_key_cb(int key, int, int) {
    ofWindowSink::key(key | kSpecialKeyBit, true);
}

void ofAppGlutWindow::special_key_up_cb(int key, int, int) {
    ofWindowSink::key(key | kSpecialKeyBit, false);
}

void ofAppGlutWindow::passive_motion_cb(int x, int y) {
    ofWindowSink::motion(x, y, false);
}

void ofAppGlutWindow::motion_cb(int x, int y) {
    ofWindowSink::motion(x, y, true);
}

void ofAppGlutWindow::mouse_cb(int button, int state, int x, int y) {
    ofWindowSink::button(button, state, x, y);
}

// --- Frame loop ---
void ofWindowSink::frame() {
    static ofEventArgs voidEventArgs;

    // Pending window-mode change; game mode is fixed at creation.
    if (loop.windowMode != OF_GAME_MODE && loop.bNewScreenMode) {
        if (loop.windowMode == OF_FULLSCREEN) {
            ofPlatform.getWindowPosition(loop.nonFullScreenX, loop.nonFullScreenY);
            ofPlatform.enterFullScreen();
            SetSystemUIMode(kUIModeAllHidden, 0);
        } else if (loop.windowMode == OF_WINDOW) {
            ofPlatform.reshapeWindow(loop.requestedWidth, loop.requestedHeight);
            if (loop.nFrameCount > 0) ofPlatform.setWindowPosition(loop.nonFullScreenX, loop.nonFullScreenY);
            SetSystemUIMode(kUIModeNormal, 0);
        }
        loop.bNewScreenMode = false;
    }

    rendererViewport(ofGetWidth(), ofGetHeight());

    const bool bClearAuto = ofbClearBg();
    if (clearsFirst(bClearAuto)) clearToBackground();

    if (loop.bEnableSetupScreen) ofSetupScreen();

    if (ofAppPtr) ofAppPtr->draw();
    ofEvents.draw.notify(nullptr, voidEventArgs);

    // Without automatic clearing, the first frames after a reshape show only
    // the background (the buffers' contents are undefined after a resize).
    if (!bClearAuto && loop.nFramesSinceWindowResized <= 2) clearToBackground();

    rendererFlush();
    ofPlatform.swapBuffers();
    loop.nFramesSinceWindowResized++;

    float t = ofGetElapsedTimef();
    loop.timeNow = t;
    double dt = static_cast<double>(t - loop.timeThen);
    if (dt > 0.00001) {
        loop.fps = static_cast<float>(1.0 / dt);
        loop.frameRate = 0.9f * loop.frameRate + 0.1f * loop.fps;
    }
    loop.lastFrameTime = dt;
    loop.timeThen = t;
    loop.nFrameCount++;
}

int ofWindowSink::pacingWaitMillis() {
    int waitMillis = 0;
    // Pacing starts after the first frame; the padded period runs from the end
    // of one pacing step to the start of the next.
    if (loop.nFrameCount != 0 && loop.bFrameRateSet) {
        // In the clock's own wrap-around arithmetic: a plain int difference
        // overflows once the elapsed millis wrap (24.8 days) or the clock is set
        // back by more than that.
        loop.diffMillis = static_cast<int32_t>(static_cast<uint32_t>(ofGetElapsedTimeMillis()) -
                                               static_cast<uint32_t>(loop.prevMillis));
        if (loop.diffMillis <= loop.millisForFrame) {
            // A wall clock set back makes diffMillis negative: wait one period at most.
            waitMillis = loop.diffMillis < 0 ? loop.millisForFrame : loop.millisForFrame - loop.diffMillis;
        }
    }
    return waitMillis;
}

bool ofWindowSink::clearsBeforeDrawing() {
    return clearsFirst(ofbClearBg());
}

void ofWindowSink::idle() {
    static ofEventArgs voidEventArgs;

    const int waitMillis = pacingWaitMillis();
    if (waitMillis > 0) ofPlatform.sleepMillis(waitMillis);
    loop.prevMillis = ofGetElapsedTimeMillis();

    if (ofAppPtr) ofAppPtr->update();
    ofEvents.update.notify(nullptr, voidEventArgs);
    ofPlatform.postRedisplay();
}

// --- Input --- (pointer input is let through from the first displayed frame on)
void ofWindowSink::resize(int w, int h) {
    static ofResizeEventArgs resizeEventArgs;
    windowW = w;
    windowH = h;
    if (ofAppPtr) ofAppPtr->windowResized(w, h);
    resizeEventArgs.width = w;
    resizeEventArgs.height = h;
    ofEvents.windowResized.notify(nullptr, resizeEventArgs);
    loop.nFramesSinceWindowResized = 0;
}

// Characters and special keys, pressed and released: each of the four keeps
// its own long-lived record, as each had its own GLUT callback.
void ofWindowSink::key(int key, bool bPressed) {
    static ofKeyEventArgs records[2][2];  // [pressed][special]
    ofKeyEventArgs& args = records[bPressed][(key & kSpecialKeyBit) != 0];
    if (key >= 0 && key < kKeyCodes) loop.keysHeld[key] = bPressed;
    // A letter goes up in the case of the moment: 'a' pressed, then Shift,
    // is released as 'A'. Its key is up in either case.
    if (!bPressed && key < 128 && isalpha(key)) loop.keysHeld[key ^ 0x20] = false;
    if (bPressed) {
        if (ofAppPtr) ofAppPtr->keyPressed(key);
        args.key = key;
        ofEvents.keyPressed.notify(nullptr, args);
        // After the application and the listeners have seen it; a special
        // key's code carries bit 8, so it never reads as Escape.
        if (key == kEscapeKey) ofAppGlutWindow::exitApp();
    } else {
        if (ofAppPtr) ofAppPtr->keyReleased(key);
        args.key = key;
        ofEvents.keyReleased.notify(nullptr, args);
    }
}

void ofWindowSink::motion(int x, int y, bool bDrag) {
    static ofMouseEventArgs movedArgs;
    static ofMouseEventArgs draggedArgs;
    if (loop.nFrameCount <= 0) return;
    if (bDrag) {
        if (ofAppPtr) {
            notifyPointer(x, y);
            ofAppPtr->mouseDragged(x, y, loop.buttonInUse);
        }
        draggedArgs.x = x;
        draggedArgs.y = y;
        draggedArgs.button = loop.buttonInUse;
        ofEvents.mouseDragged.notify(nullptr, draggedArgs);
    } else {
        if (ofAppPtr) {
            notifyPointer(x, y);
            ofAppPtr->mouseMoved(x, y);
        }
        movedArgs.x = x;  // button is left as it is: motion carries none
        movedArgs.y = y;
        ofEvents.mouseMoved.notify(nullptr, movedArgs);
    }
}

static bool isWheel(int button) {
    return button >= kWheelFirstButton && button <= kWheelLastButton;
}

// A wheel button's press, after its pressed dispatch: one notch.
static void scrolled(int button, int x, int y) {
    static ofMouseEventArgs scrolledArgs;
    static const float kNotches[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};  // (x, y) of buttons 3..6
    const float* notch = kNotches[button - kWheelFirstButton];
    if (ofAppPtr) ofAppPtr->mouseScrolled(x, y, notch[0], notch[1]);
    scrolledArgs.x = x;
    scrolledArgs.y = y;
    scrolledArgs.button = button;
    scrolledArgs.scrollX = notch[0];
    scrolledArgs.scrollY = notch[1];
    ofEvents.mouseScrolled.notify(nullptr, scrolledArgs);
}

void ofWindowSink::button(int button, int state, int x, int y) {
    static ofMouseEventArgs buttonArgs;
    if (loop.nFrameCount <= 0) return;
    if (button >= 0 && button < kHeldButtons && !isWheel(button)) {
        const uint32_t bit = 1u << button;
        if (state == kButtonDown) loop.buttonsHeld |= bit;
        if (state == kButtonUp) loop.buttonsHeld &= ~bit;
    }
    if (ofAppPtr) notifyPointer(x, y);
    if (state == kButtonDown) {
        if (ofAppPtr) ofAppPtr->mousePressed(x, y, button);
        buttonArgs.x = x;
        buttonArgs.y = y;
        buttonArgs.button = button;
        ofEvents.mousePressed.notify(nullptr, buttonArgs);
        if (isWheel(button)) scrolled(button, x, y);
    } else if (state == kButtonUp) {
        if (ofAppPtr) {
            ofAppPtr->mouseReleased(x, y, button);
            ofAppPtr->mouseReleased();
        }
        buttonArgs.x = x;
        buttonArgs.y = y;
        buttonArgs.button = button;
        ofEvents.mouseReleased.notify(nullptr, buttonArgs);
    }
    loop.buttonInUse = button;  // press, release or any other state
}

// --- Input state ---
bool ofGetMousePressed(int button) {
    if (button == -1) return loop.buttonsHeld != 0;
    return button >= 0 && button < kHeldButtons && (loop.buttonsHeld >> button & 1u) != 0;
}

bool ofGetKeyPressed(int key) {
    if (key == -1) return loop.keysHeld.any();
    return key >= 0 && key < kKeyCodes && loop.keysHeld[key];
}

int ofGetMouseX() {
    return ofAppPtr ? ofAppPtr->mouseX : 0;
}

int ofGetMouseY() {
    return ofAppPtr ? ofAppPtr->mouseY : 0;
}
