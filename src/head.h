// The head of the mouse figure: grey disc, pink ears, eyes with pupils, and a
// nose whose four whiskers swing with the clock. Drawn behind its eased
// position and turned to its heading.
#pragma once

#include "ofTypes.h"

class head {
public:
    head();
    // Ease toward the target (window pixels), then swing the whiskers.
    void update(float x, float y);
    // Leaves the fill mode filled and the colour black.
    void draw();

    ofPoint prevPos;            // eased position after the previous update; x, y only
    ofPoint pos;                // eased position, pixels; origin of the drawing frame
    float catchUpSpeed = 0.06f;  // fraction of the remaining distance per update
    float angle = 0;            // heading of the last step, radians; set by the first update
    int radius = 15;            // head disc radius, pixels; the unit of the head's geometry
    float whiskerAngle = 0;     // swing of nose and whiskers, radians, within +-pi/16
};
