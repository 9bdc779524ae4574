// The window interface: owns the frame loop. Every operation has a default
// that does nothing or returns zero, so a window overrides what it supports.
#pragma once

#include "ofTypes.h"

#include <string>

class ofBaseApp;

// Window modes: the screenMode of setupOpenGL and the result of getWindowMode.
enum {
    OF_WINDOW = 0,
    OF_FULLSCREEN = 1,
    OF_GAME_MODE = 2,
};

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() {}

    virtual void setupOpenGL(int, int, int) {}
    virtual void initializeWindow() {}
    virtual void runAppViaInfiniteLoop(ofBaseApp*) {}

    virtual void hideCursor() {}
    virtual void showCursor() {}

    virtual void setWindowPosition(int, int) {}
    virtual void setWindowShape(int, int) {}

    virtual int getFrameNum() { return 0; }
    virtual float getFrameRate() { return 0; }
    virtual double getLastFrameTime() { return 0; }

    // Sizes and positions in pixels, z = 0.
    virtual ofPoint getWindowPosition() { return ofPoint(); }
    virtual ofPoint getWindowSize() { return ofPoint(); }
    virtual ofPoint getScreenSize() { return ofPoint(); }

    virtual void setFrameRate(float) {}
    virtual void setWindowTitle(std::string) {}

    virtual int getWindowMode() { return 0; }

    virtual void setFullscreen(bool) {}
    virtual void toggleFullscreen() {}

    virtual void enableSetupScreen() {}
    virtual void disableSetupScreen() {}
};
