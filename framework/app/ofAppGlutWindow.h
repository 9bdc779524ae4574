// The window: creates the GL window, owns the frame loop and turns the
// platform's callbacks (GLUT's, natively) into application calls and
// core-event broadcasts. The rules are the same on every platform; the
// backend linked in does the rest. GLUT callbacks take no user pointer, so
// the window's state lives in its module and there is one window per
// process; constructing a window resets that state.
#pragma once

#include "ofAppBaseWindow.h"

#include <string>

class ofAppGlutWindow : public ofAppBaseWindow {
public:
    ofAppGlutWindow();
    ~ofAppGlutWindow() override {}

    void setupOpenGL(int w, int h, int screenMode) override;
    void initializeWindow() override;
    // Calls setup and update, broadcasts setup and update, then runs the
    // platform's loop (glutMainLoop natively), which does not return.
    void runAppViaInfiniteLoop(ofBaseApp* app) override;

    void hideCursor() override;
    void showCursor() override;

    void setWindowPosition(int x, int y) override;
    // Resize; also the size restored when leaving full screen.
    void setWindowShape(int w, int h) override;

    int getFrameNum() override;        // display passes completed
    float getFrameRate() override;     // smoothed frames per second
    double getLastFrameTime() override;  // seconds

    ofPoint getWindowPosition() override;  // queried from the platform (GLUT)
    ofPoint getWindowSize() override;      // the stored size, updated on every reshape
    ofPoint getScreenSize() override;      // queried from the platform (GLUT)

    // Pace frames to targetRate per second; the period is truncated to whole
    // ms and capped at one hour. 0, negative, NaN and infinite rates turn
    // pacing off.
    void setFrameRate(float targetRate) override;
    void setWindowTitle(std::string title) override;

    int getWindowMode() override;
    // Full-screen requests take effect at the next display pass; none in game mode.
    void setFullscreen(bool fullscreen) override;
    void toggleFullscreen() override;

    void enableSetupScreen() override;
    void disableSetupScreen() override;

    // Log the farewell (verbose) and end the process with status 0.
    static void exitApp();

    // --- GLUT callbacks --- (what the platform reports, with GLUT's arguments;
    // mouse_cb's state: 0 pressed, 1 released)
    static void display();
    static void idle_cb();
    static void mouse_cb(int button, int state, int x, int y);
    static void motion_cb(int x, int y);
    static void passive_motion_cb(int x, int y);
    static void keyboard_cb(unsigned char key, int x, int y);
    static void keyboard_up_cb(unsigned char key, int x, int y);
    static void special_key_cb(int key, int x, int y);
    static void special_key_up_cb(int key, int x, int y);
    static void resize_cb(int w, int h);

    std::string initDisplayString;  // when not empty, used instead of the fixed display mode
};
