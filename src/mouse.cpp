// Mouse figure: hands the pointer to its parts and draws them back to front.
#include "mouse.h"

#include <cmath>

mouse::mouse() {}

void mouse::update(int x, int y) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    pos.x = pos.x * (1 - catchUpSpeed) + catchUpSpeed * fx;
    pos.y = pos.y * (1 - catchUpSpeed) + catchUpSpeed * fy;
    angle = static_cast<float>(std::atan2(static_cast<double>(pos.y - prevPos.y),
                                          static_cast<double>(pos.x - prevPos.x)));
    prevPos.x = pos.x;
    prevPos.y = pos.y;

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
