// The application base class: every callback has an empty default, so an
// application overrides only what it needs and a plain ofBaseApp runs (and
// draws nothing).
#pragma once

#include "ofKeys.h"

class ofBaseApp {
public:
    int mouseX = 0;  // last pointer x in window pixels, written by the input callbacks
    int mouseY = 0;  // last pointer y in window pixels

    virtual ~ofBaseApp() {}

    // --- Loop ---
    virtual void setup() {}   // once, when the loop starts
    virtual void update() {}  // once after setup, then once per idle pass
    virtual void draw() {}    // once per displayed frame, in window pixels
    virtual void exit() {}    // once, at process exit, before deletion

    // --- Input --- (coordinates in window pixels; buttons 0 left, 1 middle, 2 right)
    virtual void windowResized(int, int) {}
    virtual void keyPressed(int) {}  // 0..255 characters, 256..511 special keys (OF_KEY_..., ofKeys.h)
    virtual void keyReleased(int) {}
    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    virtual void mouseReleased() {}  // called right after the three-argument form
    virtual void mouseReleased(int, int, int) {}
    // The wheel: one call per notch, right after the press of its GLUT button
    // (3 up, 4 down, 5 left, 6 right); scrollY +1 up, -1 down, scrollX -1
    // left, +1 right.
    virtual void mouseScrolled(int, int, float, float) {}

    // --- Audio --- (no sound stream calls these in this framework yet)
    virtual void audioReceived(float*, int, int) {}
    virtual void audioRequested(float*, int, int) {}
};
