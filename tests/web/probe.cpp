// The browser tests' probe: a sketch that prints every call it gets, built
// natively and as a page (tests/web/CMakeLists.txt), so that a test can give
// both the same input and compare what they print. Its exit sequence prints
// too: the media hooks (through the runner's seam), its exit(), the exit
// broadcast and its destruction. Frames are paced to 20 per second; each
// update prints "update" (the tests that compare input leave those out).
// Each press, release, key and notch of the wheel prints the input state too.
#include "ofMain.h"

#include <Poco/Delegate.h>

#include <cstdio>

// Each media hook the exit sequence runs is printed, then the one it replaced runs.
static void printSound();
static void printMovies();
static void printImages();
static const ofMediaExitHooks realHooks = ofSetMediaExitHooks({printSound, printMovies, printImages});
static void printSound() {
    printf("closeFmod\n");
    realHooks.closeSound();
}
static void printMovies() {
    printf("closeQuicktime\n");
    realHooks.closeMovies();
}
static void printImages() {
    printf("ofCloseFreeImage\n");
    realHooks.closeImages();
}

class probeApp : public ofBaseApp {
public:
    probeApp() {
        ofEvents.exit += Poco::delegate(this, &probeApp::exitBroadcast);
        ofEvents.mouseScrolled += Poco::delegate(this, &probeApp::scrolledBroadcast);
    }
    ~probeApp() override {
        ofEvents.exit -= Poco::delegate(this, &probeApp::exitBroadcast);
        ofEvents.mouseScrolled -= Poco::delegate(this, &probeApp::scrolledBroadcast);
        printf("destroyed\n");
    }
    void setup() override {
        printf("setup\n");
        ofSetFrameRate(20);
    }
    void update() override { printf("update\n"); }
    void draw() override {
        ofSetColor(255, 255, 255);
        ofCircle(mouseX, mouseY, 10);
    }
    void exit() override { printf("exit\n"); }
    void windowResized(int w, int h) override { printf("windowResized %d %d\n", w, h); }
    void keyPressed(int key) override {
        printf("keyPressed %d\n", key);
        printKeyHeld(key);
    }
    void keyReleased(int key) override {
        printf("keyReleased %d\n", key);
        printKeyHeld(key);
    }
    void mouseMoved(int x, int y) override { printf("mouseMoved %d %d\n", x, y); }
    void mouseDragged(int x, int y, int button) override { printf("mouseDragged %d %d %d\n", x, y, button); }
    void mousePressed(int x, int y, int button) override {
        printf("mousePressed %d %d %d\n", x, y, button);
        printButtonHeld(button);
    }
    void mouseReleased(int x, int y, int button) override {
        printf("mouseReleased %d %d %d\n", x, y, button);
        printButtonHeld(button);
    }
    void mouseReleased() override { printf("mouseReleased\n"); }
    void mouseScrolled(int x, int y, float scrollX, float scrollY) override {
        printf("mouseScrolled %d %d %g %g\n", x, y, scrollX, scrollY);
    }

private:
    // The input state as the sketch reads it during the call.
    static void printKeyHeld(int key) {
        printf("held key %d any %d\n", ofGetKeyPressed(key), ofGetKeyPressed());
    }
    static void printButtonHeld(int button) {
        printf("held button %d any %d left %d at %d %d\n", ofGetMousePressed(button), ofGetMousePressed(),
               ofGetMousePressed(0), ofGetMouseX(), ofGetMouseY());
    }
    void scrolledBroadcast(const void*, ofMouseEventArgs& a) {
        printf("scrolled broadcast %d %d %d %g %g\n", a.x, a.y, a.button, a.scrollX, a.scrollY);
        printButtonHeld(a.button);
    }
    void exitBroadcast(const void*, ofEventArgs&) { printf("exit broadcast\n"); }
};

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each line reaches the test as it is printed
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, OF_WINDOW);
    ofRunApp(new probeApp());
}
