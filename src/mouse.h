// The mouse figure: head, body and tail, each easing toward the pointer at its
// own rate, so the figure trails the pointer and stretches while it moves.
#pragma once

#include "body.h"
#include "head.h"
#include "tail.h"

#include "ofTypes.h"

class mouse {
public:
    mouse();
    // (x, y): the pointer in window pixels. Updates head, body, then tail.
    void update(int x, int y);
    // Draws tail, body, then head (head on top).
    void draw();

    ofPoint pos;                 // the figure's own eased position; nothing draws it
    ofPoint prevPos;             // that position after the previous update; x, y only
    float angle = 0;             // heading of the figure's own last step, radians
    head mouseHead;
    body mouseBody;
    tail mouseTail;
    float catchUpSpeed = 0.07f;  // fraction of the remaining distance per update
};
