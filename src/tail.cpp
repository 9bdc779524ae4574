// Tail: the root placement, the easing step, the beam deflection (printed on
// standard output) and the drawing of root disc and line.
#include "tail.h"

#include "easing.h"
#include "ofGraphics.h"
#include "ofUtils.h"

#include <cmath>
#include <cstdio>

// --- Constants ---
static const double kPi = 3.141592653589793;

tail::tail() : pos(300, 300, 0) {
    for (int i = 0; i < numPoints; i++) points[i].x = static_cast<float>(spacing * i);
}

void tail::update(int x, int y, int bodyRadius) {
    rootOffset = bodyRadius + 40;

    // The frame is turned half a circle: +x points backward from the heading.
    angle = static_cast<float>(kPi + easeToward(pos, prevPos, catchUpSpeed, static_cast<float>(x),
                                                static_cast<float>(y)));

    // -1..1 once every 0.5 s; 4 t in single precision.
    const float t = ofGetElapsedTimef();
    load = static_cast<float>(std::sin(4 * t * kPi));

    for (int i = 0; i < numPoints; i++) {
        // Deflection -k x^3: 0 at the root, about +-48.34 at x = 90.
        const float k = load / (inertia * (elasticity * 6));
        const double xCubed = std::pow(static_cast<double>(spacing * i), 3.0);
        points[i].y = static_cast<float>((0 - xCubed) * k);
        // A closed or full standard output must not stop the animation.
        printf("Y: %f \n", static_cast<double>(points[i].y));
    }
}

void tail::draw() {
    ofPushMatrix();
    ofTranslate(pos.x, pos.y, 1);
    ofRotateZ(static_cast<float>(angle * kDegreesPerRadian));

    ofFill();
    ofSetColor(255, 175, 175);  // root
    ofCircle(static_cast<float>(rootOffset) + points[0].x, points[0].y, 5);

    ofSetColor(255, 255, 255);
    ofNoFill();
    ofBeginShape();
    for (int i = 0; i < numPoints; i++) ofVertex(static_cast<float>(rootOffset) + points[i].x, points[i].y);
    ofEndShape(false);

    ofPopMatrix();
}
