// Body: the pulse, the easing step and the two discs.
#include "body.h"

#include "ofGraphics.h"
#include "ofUtils.h"

#include <cmath>

// --- Constants ---
static const double kDegreesPerRadian = 57.29577951308232;  // 180 / pi

body::body() : pos(-55, 0, 0) {}

void body::update(float x, float y) {
    const float t = ofGetElapsedTimef();
    // 20..40 px, once every 2 pi / 3.5 = 1.795 s; truncated toward zero.
    radius = static_cast<int>(30.0 + std::sin(3.5 * t) * 10.0);

    pos.x = pos.x * (1 - catchUpSpeed) + catchUpSpeed * x;
    pos.y = pos.y * (1 - catchUpSpeed) + catchUpSpeed * y;
    angle = static_cast<float>(std::atan2(static_cast<double>(pos.y - prevPos.y),
                                          static_cast<double>(pos.x - prevPos.x)));
    prevPos.x = pos.x;
    prevPos.y = pos.y;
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
