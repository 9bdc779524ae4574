// The body of the mouse figure: two overlapping grey discs whose size pulses
// with the clock, drawn behind its eased position and turned to its heading.
#pragma once

#include "ofTypes.h"

class body {
public:
    body();
    // Pulse from the clock, then ease toward the target (window pixels).
    void update(float x, float y);
    // Leaves the fill mode filled and the colour (75, 75, 75).
    void draw();

    ofPoint prevPos;           // eased position after the previous update; x, y only
    ofPoint pos;               // eased position, pixels; origin of the drawing frame
    float angle = 0;           // heading of the last step, radians
    int radius = 20;           // pulse radius, pixels: 20..40 after any update
    float catchUpSpeed = 0.05f;  // fraction of the remaining distance per update
};
