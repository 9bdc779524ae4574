// The runner: wires one window and one application together, starts the loop
// and finishes the application at process exit. It owns the core event hub,
// whose static construction precedes the atexit registration of the exit
// callback, so that callback runs while the hub is still alive.
#include "ofAppRunner.h"

#include "ofAppBaseWindow.h"
#include "ofAppPlatform.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofQtUtils.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

#include <cstdlib>

// --- State ---
ofCoreEvents ofEvents;                       // the hub, alive from before main until after the exit callback
static ofAppBaseWindow* window = nullptr;    // installed by ofSetupOpenGL; not owned
static ofBaseApp* OFSAptr = nullptr;         // started by ofRunApp; owned, deleted by the exit callback
static ofEventArgs voidEventArgs;            // record of the exit broadcast
static bool bExitCallbackRegistered = false;  // atexit once per process: a second ofRunApp must not delete twice
static bool bStartSeed = false;              // ofRunApp seeds with startSeed, not from the clock
static int startSeed = 0;
static ofMediaExitHooks mediaExitHooks = {ofSoundPlayer::closeFmod, closeQuicktime,
                                          ofCloseFreeImage};  // run by the exit callback, in this order

// --- Application end ---
// Finish the application as process exit does: its exit(), the exit broadcast
// (also without an application), its deletion.
static void finishApp() {
    if (OFSAptr) OFSAptr->exit();
    ofEvents.exit.notify(nullptr, voidEventArgs);
    delete OFSAptr;
    OFSAptr = nullptr;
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
    if (bStartSeed) ofSeedRandom(startSeed);
    else ofSeedRandom();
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
    ofPlatform.setSwapInterval(sync ? 1 : 0);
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
    mediaExitHooks.closeSound();
    mediaExitHooks.closeMovies();
    mediaExitHooks.closeImages();
    finishApp();
}

void ofSetStartSeed(int seed) {
    bStartSeed = true;
    startSeed = seed;
}

ofMediaExitHooks ofSetMediaExitHooks(const ofMediaExitHooks& hooks) {
    const ofMediaExitHooks before = mediaExitHooks;
    mediaExitHooks = hooks;
    return before;
}
