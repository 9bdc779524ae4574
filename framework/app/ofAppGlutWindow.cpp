// The GLUT window: window creation, the frame loop (idle and display passes),
// input dispatch and the core-event broadcasts. At every point the order is
// state update, application call (when there is an application), broadcast.
// GLUT callbacks carry no user pointer, so all state is module-level and the
// constructor resets it. What a platform does its own way (the loop, the
// pacing wait, game mode, full screen, the title, the end of the program) is
// in its ofAppGlutPlatform file.
#include "ofAppGlutWindow.h"

#include "ofAppGlutPlatform.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofRenderer.h"
#include "ofSystemUIMode.h"
#include "ofUtils.h"

#include <GL/glut.h>

#include <errno.h>  // program_invocation_short_name

#include <cmath>
#include <cstdint>
#include <cstdio>

// --- Constants ---
static const int kEscapeKey = 27;
static const int kSpecialKeyBit = 0x100;  // special keys arrive as GLUT code | 0x100
static const int kGameModeBitsPerPixel = 32;
static const int kGameModeRefreshHz = 60;
// Longest frame period, ms (one hour): its microseconds, 3.6e9, stay within
// the 32-bit argument of the native pacing sleep (usleep).
static const int kMaxMillisForFrame = 3600000;

// --- State --- (the constructor resets all but windowW/windowH and ofAppPtr)
static int windowMode = OF_WINDOW;          // 0 windowed, 1 full screen, 2 game mode
static bool bNewScreenMode = true;          // a mode change waits for the next display pass
static int requestedWidth = 0;              // size restored when leaving full screen, pixels
static int requestedHeight = 0;
static int nonFullScreenX = -1;             // position saved when going full screen, pixels
static int nonFullScreenY = -1;
static int windowW = 0;                     // drawing-area size, pixels; set at creation and on reshape
static int windowH = 0;
static bool bEnableSetupScreen = true;      // each display pass loads the pixel projection
static int nFrameCount = 0;                 // display passes completed
static int nFramesSinceWindowResized = 0;   // display passes since callbacks were installed or the last reshape
static float timeNow = 0;                   // elapsed seconds at the end of the latest display pass
static float timeThen = 0;                  // elapsed seconds at the end of the previous display pass
static float fps = 60;                      // rate of the latest frame alone, frames per second
static float frameRate = 60;                // smoothed rate: 0.9 old + 0.1 newest, frames per second
static double lastFrameTime = 0;            // duration of the latest frame, seconds
static bool bFrameRateSet = false;          // frame pacing is on
static int millisForFrame = 0;              // target frame period, ms
static int prevMillis = 0;                  // elapsed ms at the end of the latest pacing step
static int diffMillis = 0;                  // ms from the previous pacing step to the latest paced idle pass
static int buttonInUse = 0;                 // button of the last mouse_cb let through; the button of drags
static ofBaseApp* ofAppPtr = nullptr;       // the running application, the runner's OFSAptr

// --- Helpers ---
// Key dispatch shared by the character and special-key callbacks; each
// callback passes its own long-lived record.
static void notifyKeyPressed(int key, ofKeyEventArgs& args) {
    if (ofAppPtr) ofAppPtr->keyPressed(key);
    args.key = key;
    ofEvents.keyPressed.notify(nullptr, args);
}

static void notifyKeyReleased(int key, ofKeyEventArgs& args) {
    if (ofAppPtr) ofAppPtr->keyReleased(key);
    args.key = key;
    ofEvents.keyReleased.notify(nullptr, args);
}

static void clearToBackground() {
    rendererClear(ofBgColorPtr());
}

// --- Window ---
ofAppGlutWindow::ofAppGlutWindow() {
    windowMode = OF_WINDOW;
    bNewScreenMode = true;
    requestedWidth = 0;
    requestedHeight = 0;
    nonFullScreenX = -1;
    nonFullScreenY = -1;
    bEnableSetupScreen = true;
    nFrameCount = 0;
    nFramesSinceWindowResized = 0;
    timeNow = 0;
    timeThen = 0;
    fps = 60;
    frameRate = 60;
    lastFrameTime = 0;
    bFrameRateSet = false;
    millisForFrame = 0;
    prevMillis = 0;
    diffMillis = 0;
    buttonInUse = 0;
}

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    // GLUT's one argument is the program's own name, which its messages
    // carry ("freeglut (NAME): ..."); the command line is not passed.
    int argc = 1;
    char* argv[] = {program_invocation_short_name, nullptr};
    glutInit(&argc, argv);

    if (!initDisplayString.empty()) {
        platformInitDisplayString(initDisplayString.c_str());
    } else {
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    }

    windowMode = screenMode;
    bNewScreenMode = true;

    if (screenMode == OF_GAME_MODE) {
        char gameStr[64];
        snprintf(gameStr, sizeof gameStr, "%dx%d:%d@%d", w, h, kGameModeBitsPerPixel, kGameModeRefreshHz);
        platformEnterGameMode(gameStr, w, h);
    } else {
        // Full screen starts as a normal window; the first display pass switches it.
        glutInitWindowSize(w, h);
        glutCreateWindow("");
        ofSetupGraphicDefaults();
        requestedWidth = glutGet(GLUT_WINDOW_WIDTH);
        requestedHeight = glutGet(GLUT_WINDOW_HEIGHT);
    }

    windowW = glutGet(GLUT_WINDOW_WIDTH);
    windowH = glutGet(GLUT_WINDOW_HEIGHT);
}

void ofAppGlutWindow::initializeWindow() {
    platformInstallCallbacks();
    nFramesSinceWindowResized = 0;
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
    platformRunLoop();
}

void ofAppGlutWindow::hideCursor() {
    glutSetCursor(GLUT_CURSOR_NONE);
}

void ofAppGlutWindow::showCursor() {
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

void ofAppGlutWindow::setWindowPosition(int x, int y) {
    glutPositionWindow(x, y);
}

void ofAppGlutWindow::setWindowShape(int w, int h) {
    glutReshapeWindow(w, h);
    requestedWidth = w;
    requestedHeight = h;
}

int ofAppGlutWindow::getFrameNum() {
    return nFrameCount;
}

float ofAppGlutWindow::getFrameRate() {
    return frameRate;
}

double ofAppGlutWindow::getLastFrameTime() {
    return lastFrameTime;
}

ofPoint ofAppGlutWindow::getWindowPosition() {
    return ofPoint(glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y), 0);
}

ofPoint ofAppGlutWindow::getWindowSize() {
    return ofPoint(windowW, windowH, 0);
}

ofPoint ofAppGlutWindow::getScreenSize() {
    return ofPoint(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), 0);
}

void ofAppGlutWindow::setFrameRate(float targetRate) {
    if (!std::isfinite(targetRate) || targetRate <= 0) {
        bFrameRateSet = false;  // the period and the estimate are left as they are
        return;
    }
    bFrameRateSet = true;
    // Capped before the conversion: the period of a tiny rate (infinite for
    // the smallest) does not fit an int.
    const float millis = 1.0f / targetRate * 1000.0f;
    millisForFrame = millis > static_cast<float>(kMaxMillisForFrame)
                         ? kMaxMillisForFrame
                         : static_cast<int>(millis);  // 60 -> 16, 30 -> 33, 120 -> 8
    frameRate = targetRate;  // the estimate restarts from the requested rate
}

void ofAppGlutWindow::setWindowTitle(std::string title) {
    platformSetWindowTitle(title.c_str());
}

int ofAppGlutWindow::getWindowMode() {
    return windowMode;
}

void ofAppGlutWindow::setFullscreen(bool fullscreen) {
    if (windowMode == OF_GAME_MODE) return;
    int wanted = fullscreen ? OF_FULLSCREEN : OF_WINDOW;
    if (windowMode != wanted) {
        windowMode = wanted;
        bNewScreenMode = true;
    }
}

void ofAppGlutWindow::toggleFullscreen() {
    if (windowMode == OF_GAME_MODE) return;
    windowMode = (windowMode == OF_WINDOW) ? OF_FULLSCREEN : OF_WINDOW;
    bNewScreenMode = true;
}

void ofAppGlutWindow::enableSetupScreen() {
    bEnableSetupScreen = true;
}

void ofAppGlutWindow::disableSetupScreen() {
    bEnableSetupScreen = false;
}

void ofAppGlutWindow::exitApp() {
    ofLog(OF_VERBOSE, "GLUT OF app is being terminated!");
    platformExit();
}

// --- Frame loop ---
void ofAppGlutWindow::display() {
    static ofEventArgs voidEventArgs;

    // Pending window-mode change; game mode is fixed at creation.
    if (windowMode != OF_GAME_MODE && bNewScreenMode) {
        if (windowMode == OF_FULLSCREEN) {
            nonFullScreenX = glutGet(GLUT_WINDOW_X);
            nonFullScreenY = glutGet(GLUT_WINDOW_Y);
            platformEnterFullScreen();
            SetSystemUIMode(kUIModeAllHidden, 0);
        } else if (windowMode == OF_WINDOW) {
            glutReshapeWindow(requestedWidth, requestedHeight);
            if (nFrameCount > 0) glutPositionWindow(nonFullScreenX, nonFullScreenY);
            SetSystemUIMode(kUIModeNormal, 0);
        }
        bNewScreenMode = false;
    }

    rendererViewport(ofGetWidth(), ofGetHeight());

    const bool bClearAuto = ofbClearBg();
    // The first three frames are always cleared, whatever the flag.
    if (bClearAuto || nFrameCount <= 2) clearToBackground();

    if (bEnableSetupScreen) ofSetupScreen();

    if (ofAppPtr) ofAppPtr->draw();
    ofEvents.draw.notify(nullptr, voidEventArgs);

    // Without automatic clearing, the first frames after a reshape show only
    // the background (the buffers' contents are undefined after a resize).
    if (!bClearAuto && nFramesSinceWindowResized <= 2) clearToBackground();

    rendererFlush();
    glutSwapBuffers();
    nFramesSinceWindowResized++;

    float t = ofGetElapsedTimef();
    timeNow = t;
    double dt = static_cast<double>(t - timeThen);
    if (dt > 0.00001) {
        fps = static_cast<float>(1.0 / dt);
        frameRate = 0.9f * frameRate + 0.1f * fps;
    }
    lastFrameTime = dt;
    timeThen = t;
    nFrameCount++;
}

int pacingWaitMillis() {
    int waitMillis = 0;
    // Pacing starts after the first frame; the padded period runs from the end
    // of one pacing step to the start of the next.
    if (nFrameCount != 0 && bFrameRateSet) {
        // In the clock's own wrap-around arithmetic: a plain int difference
        // overflows once the elapsed millis wrap (24.8 days) or the clock is set
        // back by more than that.
        diffMillis = static_cast<int32_t>(static_cast<uint32_t>(ofGetElapsedTimeMillis()) -
                                          static_cast<uint32_t>(prevMillis));
        if (diffMillis <= millisForFrame) {
            // A wall clock set back makes diffMillis negative: wait one period at most.
            waitMillis = diffMillis < 0 ? millisForFrame : millisForFrame - diffMillis;
        }
    }
    return waitMillis;
}

void ofAppGlutWindow::idle_cb() {
    static ofEventArgs voidEventArgs;

    const int waitMillis = pacingWaitMillis();
    if (waitMillis > 0) platformSleepMillis(waitMillis);
    prevMillis = ofGetElapsedTimeMillis();

    if (ofAppPtr) ofAppPtr->update();
    ofEvents.update.notify(nullptr, voidEventArgs);
    glutPostRedisplay();
}

// --- Input --- (pointer callbacks are gated until the first frame is displayed)
void ofAppGlutWindow::resize_cb(int w, int h) {
    static ofResizeEventArgs resizeEventArgs;
    windowW = w;
    windowH = h;
    if (ofAppPtr) ofAppPtr->windowResized(w, h);
    resizeEventArgs.width = w;
    resizeEventArgs.height = h;
    ofEvents.windowResized.notify(nullptr, resizeEventArgs);
    nFramesSinceWindowResized = 0;
}

void ofAppGlutWindow::keyboard_cb(unsigned char key, int, int) {
    static ofKeyEventArgs keyEventArgs;
    const int k = key;  // 0..255, never negative
    notifyKeyPressed(k, keyEventArgs);
    if (k == kEscapeKey) exitApp();  // after the application and the listeners have seen it
}

void ofAppGlutWindow::keyboard_up_cb(unsigned char key, int, int) {
    static ofKeyEventArgs keyEventArgs;
    notifyKeyReleased(key, keyEventArgs);
}

// Special keys have no Escape test.
void ofAppGlutWindow::special_key_cb(int key, int, int) {
    static ofKeyEventArgs keyEventArgs;
    notifyKeyPressed(key | kSpecialKeyBit, keyEventArgs);
}

void ofAppGlutWindow::special_key_up_cb(int key, int, int) {
    static ofKeyEventArgs keyEventArgs;
    notifyKeyReleased(key | kSpecialKeyBit, keyEventArgs);
}

void ofAppGlutWindow::passive_motion_cb(int x, int y) {
    static ofMouseEventArgs mouseEventArgs;
    if (nFrameCount <= 0) return;
    if (ofAppPtr) {
        ofAppPtr->mouseX = x;
        ofAppPtr->mouseY = y;
        ofAppPtr->mouseMoved(x, y);
    }
    mouseEventArgs.x = x;  // button is left as it is: motion carries none
    mouseEventArgs.y = y;
    ofEvents.mouseMoved.notify(nullptr, mouseEventArgs);
}

void ofAppGlutWindow::motion_cb(int x, int y) {
    static ofMouseEventArgs mouseEventArgs;
    if (nFrameCount <= 0) return;
    if (ofAppPtr) {
        ofAppPtr->mouseX = x;
        ofAppPtr->mouseY = y;
        ofAppPtr->mouseDragged(x, y, buttonInUse);
    }
    mouseEventArgs.x = x;
    mouseEventArgs.y = y;
    mouseEventArgs.button = buttonInUse;
    ofEvents.mouseDragged.notify(nullptr, mouseEventArgs);
}

void ofAppGlutWindow::mouse_cb(int button, int state, int x, int y) {
    static ofMouseEventArgs mouseEventArgs;
    if (nFrameCount <= 0) return;
    if (ofAppPtr) {
        ofAppPtr->mouseX = x;
        ofAppPtr->mouseY = y;
    }
    if (state == GLUT_DOWN) {
        if (ofAppPtr) ofAppPtr->mousePressed(x, y, button);
        mouseEventArgs.x = x;
        mouseEventArgs.y = y;
        mouseEventArgs.button = button;
        ofEvents.mousePressed.notify(nullptr, mouseEventArgs);
    } else if (state == GLUT_UP) {
        if (ofAppPtr) {
            ofAppPtr->mouseReleased(x, y, button);
            ofAppPtr->mouseReleased();
        }
        mouseEventArgs.x = x;
        mouseEventArgs.y = y;
        mouseEventArgs.button = button;
        ofEvents.mouseReleased.notify(nullptr, mouseEventArgs);
    }
    buttonInUse = button;  // press, release or any other state
}
