// Body: the pulse, the easing step and the two discs.
#include "body.h"

#include "easing.h"
#include "ofGraphics.h"
#include "ofUtils.h"

#include <cmath>

body::body() : pos(-55, 0, 0) {}

void body::update(float x, float y) {
    const float t = ofGetElapsedTimef();
    // 20..40 px, once every 2 pi / 3.5 = 1.795 s; truncated toward zero.
    radius = static_cast<int>(30.0 + std::sin(3.5 * t) * 10.0);

    angle = static_cast<float>(easeToward(pos, prevPos, catchUpSpeed, x, y));
}

void body::draw() {
    ofPushMatrix();
    ofTranslate(pos.x, pos.y, 1);
    ofRotateZ(static_cast<float>(angle * kDegreesPerRadian));
    ofFill();
    ofSetColor(75, 75, 75);
    // Centres 20 px apart, radii adding to 1.75 r: the discs always overlap.
    ofCircle(-30 - radius, 0, radius);
    ofCircle(-10 - radius, 0, static_cast<float>(0.75 * radius));
    ofPopMatrix();
}
