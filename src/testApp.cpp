// The sketch application: sets up, updates and draws the figure.
#include "testApp.h"

#include "ofAppRunner.h"

void testApp::setup() {
    ofSetVerticalSync(true);
    figure = mouse();
    figure.pos.set(mouseX, mouseY, 0);
}

void testApp::update() {
    figure.update(mouseX, mouseY);
}

void testApp::draw() {
    figure.draw();
}
