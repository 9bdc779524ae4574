// The window's recording backend, which NAME-record links in place of GLUT
// on X11 (ofAppPlatform.h): no window, no X server, no GLUT. The frames are
// drawn off-screen (FrameBuffers.h), the loop is the recording's own on its
// exact clock (Recorder.h), and the clock and the random seed reach the
// framework through its own seams (ofSetClockSource, ofSetStartSeed). Text is
// GLUT's glyphs from freeglut's font data, on the pixels glBitmap gives them
// from GLUT's own font. What a recording cannot do (cursor, title, position,
// a new size or full screen: the frame keeps the size it was made with)
// does nothing.
#define GL_GLEXT_PROTOTYPES  // glWindowPos2i (OpenGL 1.4)
#include "ofAppPlatform.h"

#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofUtils.h"

#include "Recorder.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

// --- Constants ---
static const int kScreenW = 1920;  // the screen a recording reports, pixels
static const int kScreenH = 1200;
static const int kMaxRunWidth = 32;  // pixels: a run lies within one glyph, 8 wide in this font
static const GLubyte kRunBits[kMaxRunWidth / 8] = {0xFF, 0xFF, 0xFF, 0xFF};  // a row of set pixels

// --- State ---
static bool bCallbacks = false;  // the window has installed its callbacks: the loop may run

// --- Window ---
static const char* programName() {
    return recorder::programName().c_str();
}

// The recording starts with the window: its command line, its outputs, its
// clock and its seed, before the runner starts the application.
static void init(const char*, const char*) {
    recorder::start();
    ofSetClockSource(recorder::wallMicros);
    ofSetStartSeed(recorder::seed());
}

static void createWindow(int w, int h) {
    recorder::openFrameBuffers(w, h);
}

static void enterGameMode(const char*, int w, int h) {
    // No game mode off-screen: a frame of the size asked for.
    createWindow(w, h);
}

static void getWindowSize(int& w, int& h) {
    w = recorder::frameWidth();
    h = recorder::frameHeight();
}

static void getWindowPosition(int& x, int& y) {
    x = 0;
    y = 0;
}

static void getScreenSize(int& w, int& h) {
    w = kScreenW;
    h = kScreenH;
}

static void setWindowPosition(int, int) {}

static void reshapeWindow(int, int) {}

static void enterFullScreen() {}

// --- Frame ---
static void postRedisplay() {
    // Every idle pass is followed by a display pass.
}

static void setSwapInterval(int) {
    // Nothing is shown: nothing to wait for.
}

static void setCursorVisible(bool) {}

static void setWindowTitle(const char*) {}

// Each run of set pixels is a bitmap one row high at its own window
// position, which latches the raster colour as GLUT's glyphs get it: the
// same fragments, on the same pixels.
static void bitmapString(const char* text, int left, int baseline) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    ofBitmapStringRuns(text, left, baseline, [](int x0, int y, int x1) {
        glWindowPos2i(x0, y);
        glBitmap(x1 - x0, 1, 0, 0, 0, 0, kRunBits);
    });
    glPopClientAttrib();
}

// --- Loop ---
static void installCallbacks() {
    bCallbacks = true;
}

static void pointerMoved(int x, int y) {
    ofWindowSink::motion(x, y, false);
}

static void runLoop() {
    recorder::Loop loop;
    loop.idle = ofWindowSink::idle;
    loop.frame = bCallbacks ? ofWindowSink::frame : nullptr;
    loop.pointer = pointerMoved;
    loop.clearsBeforeDrawing = ofWindowSink::clearsBeforeDrawing;
    recorder::run(loop);
}

static void sleepMillis(int) {
    // Frame pacing waits for nothing: the clock moves only from frame to frame.
}

static void exitProgram() {
    exit(0);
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
    setWindowPosition,
    reshapeWindow,
    enterFullScreen,
    recorder::swap,  // swapBuffers
    postRedisplay,
    setSwapInterval,
    setCursorVisible,
    setWindowTitle,
    bitmapString,
    installCallbacks,
    runLoop,
    sleepMillis,
    exitProgram,     // exit
};
