// The runner: wires one window and one application together, starts the loop
// and finishes the application at process exit. It owns the core event hub,
// whose static construction precedes the atexit registration of the exit
// callback, so that callback runs while the hub is still alive.
#include "ofAppRunner.h"

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofQtUtils.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

#include <GL/glx.h>  // swap control of the current GLX context

#include <cstdlib>
#include <cstring>

// --- State ---
ofCoreEvents ofEvents;                       // the hub, alive from before main until after the exit callback
static ofAppBaseWindow* window = nullptr;    // installed by ofSetupOpenGL; not owned
static ofBaseApp* OFSAptr = nullptr;         // started by ofRunApp; owned, deleted by the exit callback
static ofEventArgs voidEventArgs;            // record of the exit broadcast
static bool bExitCallbackRegistered = false;  // atexit once per process: a second ofRunApp must not delete twice

// --- Application end ---
// Finish the application as process exit does: its exit(), the exit broadcast
// (also without an application), its deletion.
static void finishApp() {
    if (OFSAptr) OFSAptr->exit();
    ofEvents.exit.notify(nullptr, voidEventArgs);
    delete OFSAptr;
    OFSAptr = nullptr;
}

// --- Swap control ---
// True when name is a whole entry of the space-separated list (a prefix such
// as GLX_EXT_swap_control of GLX_EXT_swap_control_tear does not count).
static bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = strlen(name);
    for (const char* p = list; (p = strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// NOTE: glXGetProcAddress returns a stub for any name, and calling a swap
// function the server lacks can end the process through an X error, so only
// extensions listed for the context's screen are used.
static void setSwapInterval(int interval) {
    Display* dpy = glXGetCurrentDisplay();
    GLXContext ctx = glXGetCurrentContext();
    if (!dpy || !ctx) return;
    int screen = 0;
    glXQueryContext(dpy, ctx, GLX_SCREEN, &screen);
    const char* extensions = glXQueryExtensionsString(dpy, screen);

    if (hasExtension(extensions, "GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (swapInterval && drawable) swapInterval(dpy, drawable, interval);
    } else if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval) swapInterval(static_cast<unsigned>(interval));
    } else if (hasExtension(extensions, "GLX_SGI_swap_control")) {
        // The SGI form rejects 0 (it cannot turn sync off).
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (swapInterval && interval > 0) swapInterval(interval);
    }
}

// --- Runner ---
void ofSetupOpenGL(ofAppBaseWindow* win, int w, int h, int screenMode) {
    window = win;
    window->setupOpenGL(w, h, screenMode);
}

void ofRunApp(ofBaseApp* app) {
    if (!window) {
        ofLog(OF_ERROR, "ofRunApp: no window installed, call ofSetupOpenGL first");
        delete app;
        return;
    }
    // A loop that returned leaves its application running: a different one
    // takes over only after it is finished. The same one again is kept, as it
    // is about to run.
    if (OFSAptr && OFSAptr != app) finishApp();
    OFSAptr = app;
    if (app) {
        app->mouseX = 0;
        app->mouseY = 0;
    }
    if (!bExitCallbackRegistered) {
        atexit(ofExitCallback);
        bExitCallbackRegistered = true;
    }
    window->initializeWindow();
    ofSeedRandom();
    ofResetElapsedTimeCounter();  // setup sees a clock near 0
    window->runAppViaInfiniteLoop(OFSAptr);
}

int ofGetWidth() {
    return window ? static_cast<int>(window->getWindowSize().x) : 0;
}

int ofGetHeight() {
    return window ? static_cast<int>(window->getWindowSize().y) : 0;
}

void ofSetVerticalSync(bool sync) {
    setSwapInterval(sync ? 1 : 0);
}

void ofSetFrameRate(float targetRate) {
    if (window) window->setFrameRate(targetRate);
}

float ofGetFrameRate() {
    return window ? window->getFrameRate() : 0;
}

int ofGetFrameNum() {
    return window ? window->getFrameNum() : 0;
}

void ofSetFullscreen(bool fullscreen) {
    if (window) window->setFullscreen(fullscreen);
}

void ofToggleFullscreen() {
    if (window) window->toggleFullscreen();
}

void ofSetWindowTitle(const std::string& title) {
    if (window) window->setWindowTitle(title);
}

void ofHideCursor() {
    if (window) window->hideCursor();
}

void ofShowCursor() {
    if (window) window->showCursor();
}

void ofExitCallback() {
    // Media back-ends close before the application's exit.
    ofSoundPlayer::closeFmod();
    closeQuicktime();
    ofCloseFreeImage();
    finishApp();
}
