// The window's backend in the browser (Emscripten), behind the table of
// ofAppPlatform.h. GLUT creates the canvas's GL context; everything that
// Emscripten's GLUT does unlike GLUT on X11 is done here instead, so that a
// sketch behaves as natively:
//   - the loop is the page's animation frame: each one runs one idle pass
//     (update) and one display pass, as GLUT's loop does natively (Emscripten's
//     runs idle on a 4 ms timer, apart from the frames);
//   - frame pacing skips animation frames instead of sleeping (a sleep would
//     block the page);
//   - pointer and keys come from the page's own events: the pointer where it
//     is now (Emscripten's GLUT passes the previous position), keys as X11
//     delivers them (characters as their Latin-1 byte, control characters
//     with Ctrl, special keys by GLUT's codes);
//   - Escape stops the loop and the input, then ends the run-time from the
//     page's event loop, which runs the exit sequence (atexit) once;
//   - full screen needs a user's gesture; without one nothing happens.
// Game mode, window position, display strings and swap control do not exist
// in a page: those requests do nothing (see the README). Text is the page's
// renderer's own (ofRendererWebGL.cpp).
#include "ofAppPlatform.h"

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofSystemUIMode.h"

#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <errno.h>  // program_invocation_short_name

#include <cstring>

// --- Constants ---
static const char* const kCanvas = "#canvas";  // the page's canvas (app/web/shell.html)

// Named keys as GLUT on X11 reports them: a character byte, or a special code.
struct NamedKey {
    const char* name;  // KeyboardEvent.key; .code for the keys of both hands (bByCode)
    int code;
    bool bSpecial;
    bool bByCode;
};
static const NamedKey namedKeys[] = {
    {"Backspace", 8, false, false}, {"Tab", 9, false, false}, {"Enter", 13, false, false},
    {"Escape", 27, false, false}, {"Delete", 127, false, false},
    {"F1", GLUT_KEY_F1, true, false}, {"F2", GLUT_KEY_F2, true, false}, {"F3", GLUT_KEY_F3, true, false},
    {"F4", GLUT_KEY_F4, true, false}, {"F5", GLUT_KEY_F5, true, false}, {"F6", GLUT_KEY_F6, true, false},
    {"F7", GLUT_KEY_F7, true, false}, {"F8", GLUT_KEY_F8, true, false}, {"F9", GLUT_KEY_F9, true, false},
    {"F10", GLUT_KEY_F10, true, false}, {"F11", GLUT_KEY_F11, true, false}, {"F12", GLUT_KEY_F12, true, false},
    {"ArrowLeft", GLUT_KEY_LEFT, true, false}, {"ArrowUp", GLUT_KEY_UP, true, false},
    {"ArrowRight", GLUT_KEY_RIGHT, true, false}, {"ArrowDown", GLUT_KEY_DOWN, true, false},
    {"PageUp", GLUT_KEY_PAGE_UP, true, false}, {"PageDown", GLUT_KEY_PAGE_DOWN, true, false},
    {"Home", GLUT_KEY_HOME, true, false}, {"End", GLUT_KEY_END, true, false},
    {"Insert", GLUT_KEY_INSERT, true, false},
    // freeglut's additions (GL/freeglut_ext.h), as it reports them on X11.
    {"NumLock", 0x006D, true, false}, {"Clear", 0x006E, true, false},  // Clear: the keypad's 5 without Num Lock
    {"ShiftLeft", 0x0070, true, true}, {"ShiftRight", 0x0071, true, true},
    {"ControlLeft", 0x0072, true, true}, {"ControlRight", 0x0073, true, true},
    {"AltLeft", 0x0074, true, true}, {"AltRight", 0x0075, true, true},
    {"MetaLeft", 0x0076, true, true}, {"MetaRight", 0x0077, true, true},
};

// --- State ---
static bool bFrameZeroDrawn = false;  // the first display pass, which follows the update before the loop
static bool bPacingWait = false;      // a paced update is waiting
static double resumeAtMs = 0;         // emscripten_get_now() by which the waiting update runs at the latest
static int buttonsHeld = 0;           // DOM buttons pressed on the canvas and not yet released, a bit each
static bool bFullScreen = false;      // the window asked for full screen and has not left it
static int reportedW = -1;            // the canvas size last reported to the window, pixels
static int reportedH = -1;
static int systemUIMode = kUIModeNormal;  // last requested mode

// --- Page helpers ---
// The point (clientX, clientY) of the page in canvas pixels, origin top-left:
// the canvas may be shown at another size than its own (full screen).
EM_JS(void, canvasPoint, (double clientX, double clientY, int* out), {
    var canvas = Module['canvas'];
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width > 0 ? canvas.width / rect.width : 1;
    var sy = rect.height > 0 ? canvas.height / rect.height : 1;
    HEAP32[out >> 2] = Math.floor((clientX - rect.left) * sx);
    HEAP32[(out >> 2) + 1] = Math.floor((clientY - rect.top) * sy);
});

// Full screen is granted only within a user's gesture (a key or a click a
// moment ago); without one, or when the browser refuses, nothing happens.
EM_JS(void, requestCanvasFullScreen, (), {
    var canvas = Module['canvas'];
    if (!canvas.requestFullscreen) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    canvas.requestFullscreen().catch(function() {});
});

EM_JS(void, leaveDocumentFullScreen, (), {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
});

// The canvas's size, pixels.
static void canvasSize(int& w, int& h) {
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
}

// --- Input ---
// A key event as GLUT on X11 delivers it: a character byte (bSpecial false)
// or a special key code; false for keys X11 reports nothing for.
static bool translateKey(const EmscriptenKeyboardEvent* e, int& code, bool& bSpecial) {
    for (const NamedKey& k : namedKeys) {
        if (strcmp(k.bByCode ? e->code : e->key, k.name) == 0) {
            code = k.code;
            bSpecial = k.bSpecial;
            return true;
        }
    }
    // One character: its code point, when it has a Latin-1 byte (UTF-8 of one or two bytes).
    const unsigned char* s = reinterpret_cast<const unsigned char*>(e->key);
    int c = -1;
    if (s[0] != 0 && s[0] < 0x80 && s[1] == 0) c = s[0];
    if (s[0] >= 0xC2 && s[0] <= 0xC3 && (s[1] & 0xC0) == 0x80 && s[2] == 0) c = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    if (c < 0) return false;
    // With Ctrl, X11 turns @, A-Z, [ \ ] ^ _ and a-z into the control characters 0-31.
    if (e->ctrlKey && ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'))) c &= 0x1F;
    code = c;
    bSpecial = false;
    return true;
}

// Keys the browser would act on itself (scrolling, focus) are kept from it;
// those with Ctrl, Alt or Meta and the function keys are left to it.
static EM_BOOL keepFromBrowser(const EmscriptenKeyboardEvent* e, int code, bool bSpecial) {
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    return !(bSpecial && code >= GLUT_KEY_F1 && code <= GLUT_KEY_F12);
}

static EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    int code = 0;
    bool bSpecial = false;
    if (!translateKey(e, code, bSpecial)) return EM_FALSE;
    const EM_BOOL bKeep = keepFromBrowser(e, code, bSpecial);
    if (bSpecial) {
        ofAppGlutWindow::special_key_cb(code, 0, 0);
    } else {
        ofAppGlutWindow::keyboard_cb(static_cast<unsigned char>(code), 0, 0);
    }
    return bKeep;
}

static EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    int code = 0;
    bool bSpecial = false;
    if (!translateKey(e, code, bSpecial)) return EM_FALSE;
    if (bSpecial) {
        ofAppGlutWindow::special_key_up_cb(code, 0, 0);
    } else {
        ofAppGlutWindow::keyboard_up_cb(static_cast<unsigned char>(code), 0, 0);
    }
    return keepFromBrowser(e, code, bSpecial);
}

// A button as GLUT on X11 numbers it: the page's 0 left, 1 middle and 2
// right are GLUT's; its 3 and 4 (back, forward) are X11's buttons 8 and 9,
// which GLUT reports as 7 and 8 (3 to 6 are the wheel's).
static int glutButton(int domButton) {
    return domButton < 3 ? domButton : domButton + 4;
}

static EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*) {
    int p[2];
    canvasPoint(e->clientX, e->clientY, p);
    if (e->button < 16) buttonsHeld |= 1 << e->button;
    ofAppGlutWindow::mouse_cb(glutButton(e->button), GLUT_DOWN, p[0], p[1]);
    return EM_TRUE;  // no text selection, no focus change
}

// On the page, as X11 grabs the pointer for a window while a button pressed
// in it is held: drags and the release reach the sketch outside the canvas too.
static EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* e, void*) {
    if (e->button >= 16 || !(buttonsHeld & (1 << e->button))) return EM_FALSE;
    buttonsHeld &= ~(1 << e->button);
    int p[2];
    canvasPoint(e->clientX, e->clientY, p);
    ofAppGlutWindow::mouse_cb(glutButton(e->button), GLUT_UP, p[0], p[1]);
    return EM_TRUE;
}

static EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    int p[2];
    canvasPoint(e->clientX, e->clientY, p);
    if (buttonsHeld) {
        ofAppGlutWindow::motion_cb(p[0], p[1]);
        return EM_TRUE;
    }
    int w = 0, h = 0;
    canvasSize(w, h);
    // Motion without a button reaches a window only while the pointer is in it.
    if (p[0] < 0 || p[1] < 0 || p[0] >= w || p[1] >= h) return EM_FALSE;
    ofAppGlutWindow::passive_motion_cb(p[0], p[1]);
    return EM_FALSE;
}

// The wheel, as GLUT on X11 reports it: a press and a release of button 3
// (up) or 4 (down), then of 5 (left) or 6 (right); one notch an event,
// whatever its distance.
static EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (e->deltaY == 0 && e->deltaX == 0) return EM_FALSE;
    int p[2];
    canvasPoint(e->mouse.clientX, e->mouse.clientY, p);
    if (e->deltaY != 0) {
        const int button = e->deltaY < 0 ? 3 : 4;
        ofAppGlutWindow::mouse_cb(button, GLUT_DOWN, p[0], p[1]);
        ofAppGlutWindow::mouse_cb(button, GLUT_UP, p[0], p[1]);
    }
    if (e->deltaX != 0) {
        const int button = e->deltaX < 0 ? 5 : 6;
        ofAppGlutWindow::mouse_cb(button, GLUT_DOWN, p[0], p[1]);
        ofAppGlutWindow::mouse_cb(button, GLUT_UP, p[0], p[1]);
    }
    return EM_TRUE;  // the page does not scroll under the sketch
}

// A size of the canvas, told to the window when it is new: Emscripten's GLUT
// calls back on every glutReshapeWindow, GLUT on X11 only when the window's
// size has changed.
static void reshape(int w, int h) {
    if (w == reportedW && h == reportedH) return;
    reportedW = w;
    reportedH = h;
    ofAppGlutWindow::resize_cb(w, h);
}

// Full screen reached or left: the canvas takes the screen's size or its own
// again, and the window hears of it as of any resize. Left by the browser
// (its own Escape), the window is told it is windowed again.
static EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent* e, void*) {
    if (e->isFullscreen) {
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = static_cast<int>(e->screenWidth * ratio);
        const int h = static_cast<int>(e->screenHeight * ratio);
        emscripten_set_canvas_element_size(kCanvas, w, h);
        reshape(w, h);
    } else if (bFullScreen) {
        bFullScreen = false;
        ofSetFullscreen(false);  // the next display pass restores the size
    }
    return EM_FALSE;
}

// Every input registration of the page; with a null callback, their removal.
static void setInputCallbacks(bool bOn) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, bOn ? onKeyDown : nullptr);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, bOn ? onKeyUp : nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, bOn ? onMouseDown : nullptr);
    emscripten_set_mouseup_callback(window, nullptr, EM_TRUE, bOn ? onMouseUp : nullptr);
    emscripten_set_mousemove_callback(window, nullptr, EM_TRUE, bOn ? onMouseMove : nullptr);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, bOn ? onWheel : nullptr);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                             bOn ? onFullScreenChange : nullptr);
}

// --- Loop ---
// One animation frame of the page: one update and its frame, as GLUT's idle
// and display passes natively. While the pacing wait of the idle pass has
// not passed on the framework's clock, the frame is skipped instead of slept
// through; a wall clock set back could keep it from passing for as long as
// it is behind, so the wait first asked for also ends it on the monotonic
// clock, as the native sleep does.
static void step() {
    if (!bFrameZeroDrawn) {
        bFrameZeroDrawn = true;
        ofAppGlutWindow::display();
        return;
    }
    const int waitMillis = ofWindowSink::pacingWaitMillis();
    if (waitMillis > 0) {
        const double now = emscripten_get_now();
        if (!bPacingWait) {
            bPacingWait = true;
            resumeAtMs = now + waitMillis;
        }
        if (now < resumeAtMs) return;
    }
    bPacingWait = false;
    ofAppGlutWindow::idle_cb();
    ofAppGlutWindow::display();
}

// From the page's event loop, where the run-time's end is expected.
static void endRunTime(void*) {
    emscripten_force_exit(0);
}

// --- Platform ---
static const char* programName() {
    return program_invocation_short_name;
}

static void init(const char* name, const char*) {
    int argc = 1;
    char* argv[] = {const_cast<char*>(name), nullptr};
    glutInit(&argc, argv);
    // No display strings in a page: the fixed mode.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
}

static void createWindow(int w, int h) {
    glutInitWindowSize(w, h);
    glutCreateWindow("");
}

static void enterGameMode(const char*, int w, int h) {
    // No game mode in a page: a canvas of the size asked for.
    createWindow(w, h);
}

static void getWindowSize(int& w, int& h) {
    w = glutGet(GLUT_WINDOW_WIDTH);
    h = glutGet(GLUT_WINDOW_HEIGHT);
}

static void getWindowPosition(int& x, int& y) {
    x = glutGet(GLUT_WINDOW_X);
    y = glutGet(GLUT_WINDOW_Y);
}

static void getScreenSize(int& w, int& h) {
    w = glutGet(GLUT_SCREEN_WIDTH);
    h = glutGet(GLUT_SCREEN_HEIGHT);
}

static void enterFullScreen() {
    bFullScreen = true;
    requestCanvasFullScreen();
}

static void setSwapInterval(int) {
    // Animation frames always follow the display's refresh.
}

static void setCursorVisible(bool bVisible) {
    glutSetCursor(bVisible ? GLUT_CURSOR_LEFT_ARROW : GLUT_CURSOR_NONE);
}

static void setWindowTitle(const char* title) {
    emscripten_set_window_title(title);
}

static void bitmapString(const char*, int, int) {
    // Never called: the page's renderer draws GLUT's glyphs itself.
}

static void installCallbacks() {
    setInputCallbacks(true);
    glutReshapeFunc(reshape);
}

static void runLoop() {
    // GLUT reports the window's size before the first frame, as natively.
    int w = 0, h = 0;
    canvasSize(w, h);
    reshape(w, h);
    // Unwinds the caller's stack, keeping its objects: nothing after it runs.
    emscripten_set_main_loop(step, 0, 1);
}

static void sleepMillis(int) {
    // step() has waited before it ran the idle pass, over animation frames:
    // the page never sleeps.
}

static void exitProgram() {
    // Nothing reaches the sketch from here on; the run-time ends once the
    // current event has been handled (an exit thrown through a browser
    // event handler would surface on the page as an error).
    setInputCallbacks(false);
    glutReshapeFunc(nullptr);
    emscripten_cancel_main_loop();
    emscripten_async_call(endRunTime, nullptr, 0);
}

// --- The table --- (in the order of ofAppPlatform's fields)
const ofAppPlatform ofPlatform = {
    programName,
    init,
    createWindow,
    enterGameMode,
    getWindowSize,
    getWindowPosition,
    getScreenSize,
    glutPositionWindow,  // setWindowPosition: nothing in a page
    glutReshapeWindow,   // reshapeWindow: the canvas's size
    enterFullScreen,
    glutSwapBuffers,     // swapBuffers
    glutPostRedisplay,   // postRedisplay
    setSwapInterval,
    setCursorVisible,
    setWindowTitle,
    bitmapString,
    installCallbacks,
    runLoop,
    sleepMillis,
    exitProgram,         // exit
};

// --- System UI mode ---
// The only bars a page can hide are the browser's, and full screen hides
// them: the normal mode leaves full screen (the window has restored the
// canvas's size just before).
void SetSystemUIMode(int mode, int) {
    systemUIMode = mode;
    if (mode == kUIModeNormal && bFullScreen) {
        bFullScreen = false;
        leaveDocumentFullScreen();
    }
}

int GetSystemUIMode() {
    return systemUIMode;
}
