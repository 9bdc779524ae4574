// Mouse figure: hands the pointer to its parts and draws them back to front.
#include "mouse.h"

#include "easing.h"

mouse::mouse() {}

void mouse::update(int x, int y) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    angle = static_cast<float>(easeToward(pos, prevPos, catchUpSpeed, fx, fy));

    mouseHead.update(fx, fy);
    mouseBody.update(fx, fy);
    // After the body: the tail places its root from this frame's radius.
    mouseTail.update(x, y, mouseBody.radius);
}

void mouse::draw() {
    mouseTail.draw();
    mouseBody.draw();
    mouseHead.draw();
}
