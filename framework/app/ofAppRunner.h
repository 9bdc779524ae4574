// The runner: installs one window and one application, starts the frame loop
// and finishes the application at process exit.
#pragma once

#include <string>

class ofAppBaseWindow;
class ofBaseApp;

// Install window (not owned: the caller keeps it alive for the whole run) and
// let it create its GL window of w x h pixels in screenMode (OF_WINDOW, ...).
void ofSetupOpenGL(ofAppBaseWindow* window, int w, int h, int screenMode);

// Take ownership of app (created with new; may be null), register the exit
// callback and run the window's loop. With the GLUT window it never returns.
// Without an installed window it logs an error, deletes app and returns.
// After a loop that returned, a different app first finishes the running one
// as process exit would (exit(), the exit broadcast, deletion); the same app
// again is run without being finished.
void ofRunApp(ofBaseApp* app);

// Size of the installed window in whole pixels; 0 when none is installed.
int ofGetWidth();
int ofGetHeight();

// Tie buffer swaps of the current GL context to the display refresh (true) or
// not (false). Does nothing where the context offers no swap control.
void ofSetVerticalSync(bool sync);

// --- The installed window --- (each does nothing, or returns 0, without one)
// Pace frames to targetRate per second; 0 turns pacing off.
void ofSetFrameRate(float targetRate);
// Smoothed frames per second.
float ofGetFrameRate();
// Frames displayed so far.
int ofGetFrameNum();
// Full screen (true) or windowed (false), from the next frame on.
void ofSetFullscreen(bool fullscreen);
void ofToggleFullscreen();
// The window's title (the window opens with none).
void ofSetWindowTitle(const std::string& title);
// The pointer hidden over the window, or shown as an arrow.
void ofHideCursor();
void ofShowCursor();

// --- Input state --- (as the window's input dispatch last left it; pointer
// input counts from the first displayed frame on, keys from the start)
// Whether `button` (GLUT's numbers: 0 left, 1 middle, 2 right) is held now;
// -1 asks for any button. The wheel's buttons (3 to 6) are never held.
bool ofGetMousePressed(int button = -1);
// Whether `key` (a code as keyPressed gets it: 0..255 characters, 256..511
// special keys) is held now; -1 asks for any key.
bool ofGetKeyPressed(int key = -1);
// The pointer's last position in window pixels: the application's mouseX
// and mouseY (0 without an application).
int ofGetMouseX();
int ofGetMouseY();

// Runs at process exit (registered with atexit by ofRunApp): media hooks,
// application exit(), the exit broadcast, then deletion of the application.
void ofExitCallback();

// --- Platform seams ---
// The seed ofRunApp gives the random generator (ofSeedRandom(seed)) before
// setup, in place of the clock and the process id: a recording's --seed.
void ofSetStartSeed(int seed);

// The media back-ends' exit hooks, which the exit callback runs first, in
// this order.
struct ofMediaExitHooks {
    void (*closeSound)();   // ofSoundPlayer::closeFmod
    void (*closeMovies)();  // closeQuicktime
    void (*closeImages)();  // ofCloseFreeImage
};
// Run `hooks` at exit in place of the ones installed; returns those (a
// platform's own back-ends, or a wrapper that calls the ones it replaced).
ofMediaExitHooks ofSetMediaExitHooks(const ofMediaExitHooks& hooks);
