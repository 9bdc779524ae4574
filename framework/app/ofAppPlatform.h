// The window module's two halves meet here. The core (ofAppGlutWindow.cpp)
// keeps every rule of the frame loop and of input dispatch; a backend, one
// source file per platform, only does what its platform does its own way and
// reports what happens into the core's sink. Each backend defines the one
// table ofPlatform, and the build links exactly one: GLUT on X11
// (ofAppGlutPlatformX11.cpp), the page (ofAppGlutPlatformWeb.cpp) or the
// recorder's off-screen backend (recorder/RecordingPlatform.cpp), which the
// build of NAME-record links in place of GLUT's.
// Internal to the framework: not installed.
#pragma once

// --- The backend table --- (sizes and positions in pixels)
struct ofAppPlatform {
    // The program's name, for the platform's own messages.
    const char* (*programName)();
    // Start the platform: the GL window's mode as `displayString` asks (a
    // GLUT display string), or the fixed mode (RGBA, double-buffered,
    // alpha, depth) when it is empty.
    void (*init)(const char* programName, const char* displayString);
    // Open the untitled w x h window and make its GL context current.
    void (*createWindow)(int w, int h);
    // Enter game mode at w x h as modeString ("1024x768:32@60") asks, or what
    // stands for it where there is none.
    void (*enterGameMode)(const char* modeString, int w, int h);

    // The drawing area's size and the window's position, as the platform has them now.
    void (*getWindowSize)(int& w, int& h);
    void (*getWindowPosition)(int& x, int& y);
    void (*getScreenSize)(int& w, int& h);
    void (*setWindowPosition)(int x, int y);
    // Ask for a new drawing-area size; the platform reports it back (resize) once it has it.
    void (*reshapeWindow)(int w, int h);
    // Make the window cover the screen.
    void (*enterFullScreen)();

    // Show the frame just drawn (after the renderer's flush).
    void (*swapBuffers)();
    // Ask for a display pass (frame) after this idle pass.
    void (*postRedisplay)();
    // Swap interval of the current GL context: 1 waits for the display refresh, 0 does not.
    void (*setSwapInterval)(int interval);
    void (*setCursorVisible)(bool bVisible);
    void (*setWindowTitle)(const char* title);
    // GLUT's 8 x 13 bitmap text in the current colour, its first baseline
    // starting at window pixel (left, baseline), rows counted from the bottom;
    // '\n' 14 pixels down. (The page's renderer draws text itself.)
    void (*bitmapString)(const char* text, int left, int baseline);

    // Have the sink's calls made from now on (the platform's callbacks).
    void (*installCallbacks)();
    // Run the frame loop: idle and frame, input between them; never returns.
    void (*runLoop)();
    // The pacing wait of an idle pass, in ms (> 0): the platform's timer.
    void (*sleepMillis)(int ms);
    // End the program with status 0; the exit sequence runs from the runner's
    // atexit registration.
    void (*exit)();
};
extern const ofAppPlatform ofPlatform;  // the backend linked in

// --- The core's sink --- (what a backend reports; window pixels, origin top-left, y down)
// The GLUT-shaped callbacks of ofAppGlutWindow forward to these.
namespace ofWindowSink {
// A key pressed or released: a character byte (0..255), or a special key's
// GLUT code | 0x100. Escape (27) pressed ends the program after dispatch.
void key(int key, bool bPressed);
// A button's change: state 0 pressed, 1 released (GLUT's values); any other
// state only makes `button` the button of drags.
void button(int button, int state, int x, int y);
// The pointer moved, with a button held (a drag) or without.
void motion(int x, int y, bool bDrag);
// The drawing area is now w x h.
void resize(int w, int h);
// One display pass: screen set-up, clearing, draw, swap, frame timing.
void frame();
// One idle pass: the pacing wait, update, and a request for the next frame.
void idle();
// The wait in ms that the next idle pass's pacing asks for; 0 when it does
// not wait (for a platform that waits its own way: the page skips frames).
int pacingWaitMillis();
// Whether the next display pass, as things stand, clears the whole frame
// before it draws (the background is automatic, or the frame is one of the
// first three): a platform whose buffers do not keep the last frame by
// themselves copies it in only when it does not.
bool clearsBeforeDrawing();
}  // namespace ofWindowSink
