// Filled shapes through the tessellator, and a listener on the core events.
//
// A self-crossing star turns in the middle of the window: under the odd
// winding rule its centre, covered twice, stays empty. Beside it a concave
// dart keeps its notch. The pointer's x sets how fast the star turns (ofMap),
// and frames are paced to 30 per second.
//
// The dots and the pointer ring are drawn by a listener, not by the
// application: an object that subscribes itself to the core events and
// unsubscribes when it is destroyed. Click to drop a dot; C clears them,
// F toggles full screen, Escape quits. The listener also prints every key
// and click, and every 30th update with its time.
#include "ofMain.h"

#include <Poco/Delegate.h>

#include <cmath>
#include <cstdio>
#include <vector>

class clickTrail {
public:
    clickTrail() {
        ofEvents.update += Poco::delegate(this, &clickTrail::update);
        ofEvents.draw += Poco::delegate(this, &clickTrail::draw);
        ofEvents.mouseMoved += Poco::delegate(this, &clickTrail::moved);
        ofEvents.mouseDragged += Poco::delegate(this, &clickTrail::moved);
        ofEvents.mousePressed += Poco::delegate(this, &clickTrail::pressed);
        ofEvents.keyPressed += Poco::delegate(this, &clickTrail::keyPressed);
    }
    ~clickTrail() {
        ofEvents.update -= Poco::delegate(this, &clickTrail::update);
        ofEvents.draw -= Poco::delegate(this, &clickTrail::draw);
        ofEvents.mouseMoved -= Poco::delegate(this, &clickTrail::moved);
        ofEvents.mouseDragged -= Poco::delegate(this, &clickTrail::moved);
        ofEvents.mousePressed -= Poco::delegate(this, &clickTrail::pressed);
        ofEvents.keyPressed -= Poco::delegate(this, &clickTrail::keyPressed);
    }

private:
    void update(const void*, ofEventArgs&) {
        if (++updates % 30 == 0) printf("update %d at %.3f s\n", updates, ofGetElapsedTimef());
    }
    // Runs after the application's draw, so the dots lie on top of the shapes.
    void draw(const void*, ofEventArgs&) {
        ofSetColor(255, 255, 255);
        ofFill();
        for (const ofPoint& d : dots) ofCircle(d.x, d.y, 6);
        ofNoFill();
        ofCircle(pointer.x, pointer.y, 12);
        ofFill();
    }
    void moved(const void*, ofMouseEventArgs& e) { pointer.set(e.x, e.y, 0); }
    void pressed(const void*, ofMouseEventArgs& e) {
        printf("pressed button %d at %d,%d\n", e.button, e.x, e.y);
        if (dots.size() == 100) dots.erase(dots.begin());  // the oldest goes
        dots.push_back(ofPoint(e.x, e.y, 0));
    }
    void keyPressed(const void*, ofKeyEventArgs& e) {
        printf("key %d\n", e.key);
        if (e.key == 'c') dots.clear();
        if (e.key == 'f') ofToggleFullscreen();
    }

    std::vector<ofPoint> dots;  // clicks, in window pixels
    ofPoint pointer{-100, -100, 0};  // off the window until the pointer moves
    int updates = 0;
};

class shapesApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("shapes");
        ofBackground(30, 34, 44);
        ofSetFrameRate(30);
    }
    void update() override {
        // Degrees per update: -4 at the left edge, 0 in the middle, 4 at the right.
        spin += ofMap(mouseX, 0, ofGetWidth(), -4, 4, true);
    }
    void draw() override {
        ofPushMatrix();
        ofTranslate(ofGetWidth() / 2, ofGetHeight() / 2, 0);
        ofRotateZ(spin);
        ofSetColor(250, 200, 60);
        ofBeginShape();  // a pentagram: every second point of five, one contour
        for (int i = 0; i < 5; i++) {
            const float a = (-90 + 144 * i) * 3.14159265f / 180;
            ofVertex(150 * std::cos(a), 150 * std::sin(a));
        }
        ofEndShape(true);
        ofPopMatrix();

        ofSetColor(60, 190, 170);
        ofBeginShape();  // a dart pointing up, its notch at the bottom
        ofVertex(130, 240);
        ofVertex(180, 360);
        ofVertex(130, 330);
        ofVertex(80, 360);
        ofEndShape(true);
    }

private:
    float spin = 0;  // the star's turn, degrees
    clickTrail trail;
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 800, 600, OF_WINDOW);
    ofRunApp(new shapesApp());
}
