// The sketch application: a mouse figure that trails the pointer.
#pragma once

#include "mouse.h"

#include "ofBaseApp.h"

class testApp : public ofBaseApp {
public:
    ~testApp() override {}

    void setup() override;
    void update() override;
    void draw() override;

    // Input changes nothing in the sketch (Escape is the framework's).
    void windowResized(int, int) override {}
    void keyPressed(int) override {}
    void keyReleased(int) override {}
    void mouseMoved(int, int) override {}
    void mouseDragged(int, int, int) override {}
    void mousePressed(int, int, int) override {}
    using ofBaseApp::mouseReleased;  // the argument-less form keeps the base's
    void mouseReleased(int, int, int) override {}

    mouse figure;
};
