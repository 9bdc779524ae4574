// A test sketch that keeps its frames: no automatic background, so each
// frame draws over the one before it, and the pointer leaves a trail of discs
// whose colour changes with the frame. (The first three frames, and the three
// after a reshape, are cleared all the same.) A recording must keep each
// frame in the next as a window's back buffer does.
#include "ofMain.h"

class trailApp : public ofBaseApp {
public:
    void setup() override {
        ofSetBackgroundAuto(false);
        ofBackground(30, 30, 60);
    }
    void draw() override {
        const int f = ofGetFrameNum();
        ofSetColor((f * 40) % 256, 255 - (f * 25) % 256, 120);
        ofCircle(mouseX, mouseY, 6);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
    ofRunApp(new trailApp());
}
