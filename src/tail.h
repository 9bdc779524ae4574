// The tail of the mouse figure: a pink root disc and a white line through ten
// points that bends as a loaded beam, one cycle every half second. Each update
// prints the ten deflections on standard output.
#pragma once

#include "ofTypes.h"

class tail {
public:
    tail();
    // Place the root behind the body, ease toward the target (window pixels),
    // bend, and print numPoints lines "Y: %f \n".
    void update(int x, int y, int bodyRadius);
    // Leaves the fill mode outline and the colour white.
    void draw();

    ofPoint prevPos;              // eased position after the previous update; x, y only
    ofPoint pos;                  // eased position, pixels; origin of the drawing frame
    float angle = 0;              // heading of the last step + pi, radians: +x points backward
    ofPoint points[20];           // the line in the tail's frame; x fixed, y bent each update
    int numPoints = 10;           // points in use, never above 20
    int rootOffset = 0;           // root distance behind pos along +x, pixels
    float elasticity = 200.0f;    // beam elasticity
    float inertia = 12.566371f;   // beam moment of inertia, 4 pi
    float load = 30.0f;           // sine of the clock; replaced by the first update
    int spacing = 10;             // x distance between neighbouring points, pixels
    float catchUpSpeed = 0.04f;   // fraction of the remaining distance per update
};
