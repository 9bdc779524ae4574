// Head: the easing step, the whisker swing and the drawing of the head.
#include "head.h"

#include "easing.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

#include <cmath>

// --- Constants ---
static const float kMaxWhiskerAngle = 0.19634955f;          // pi / 16, 11.25 degrees

head::head() {}

void head::update(float x, float y) {
    angle = static_cast<float>(easeToward(pos, prevPos, catchUpSpeed, x, y));

    // One swing every 2 pi / 4.5 = 1.396 s, straight at t = 0.
    const float t = ofGetElapsedTimef();
    const float s = static_cast<float>(std::sin(4.5 * t));
    whiskerAngle = ofMap(s, -1, 1, -kMaxWhiskerAngle, kMaxWhiskerAngle, false);
}

void head::draw() {
    // Geometry in integer units of r; divisions truncate (ears at -37, not -37.5).
    const int r = radius;

    ofPushMatrix();
    ofTranslate(pos.x, pos.y, 1);
    ofRotateZ(static_cast<float>(angle * kDegreesPerRadian));
    ofFill();

    ofSetColor(255, 175, 175);  // ears
    ofCircle(-(5 * r) / 2, static_cast<float>(0.75 * r), 8);
    ofCircle(-(5 * r) / 2, static_cast<float>(0.75 * -r), 8);

    ofSetColor(100, 100, 100);  // head disc
    ofCircle(-2 * r, 0, r);

    ofSetColor(255, 255, 255);  // eyes
    ofCircle(-r - 8, 6, 3);
    ofCircle(-r - 8, -6, 3);

    ofSetColor(0, 0, 0);  // pupils
    ofCircle(-r - 7, 6, 1);
    ofCircle(-r - 7, -6, 1);

    // Whisker frame: about the head disc's centre, turned by the swing.
    ofPushMatrix();
    ofTranslate(-2 * r, 0, 0);
    ofRotateZ(static_cast<float>(whiskerAngle * kDegreesPerRadian));
    ofSetColor(0, 0, 0);
    ofCircle(r, 0, 2);  // nose, on the front rim
    ofLine(r, 0, (3 * r) / 2, r);
    ofLine(r, 0, (3 * r) / 2, -r);
    ofLine(r, 0, (3 * r) / 4, r);
    ofLine(r, 0, (3 * r) / 4, -r);
    ofPopMatrix();

    ofPopMatrix();
}
