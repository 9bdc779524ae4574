// The easing step shared by the figure and its parts.
#pragma once

#include "ofTypes.h"

#include <cmath>

constexpr double kDegreesPerRadian = 57.29577951308232;  // 180 / pi, for ofRotateZ

// Move pos `rate` of the way toward (x, y), in single precision with the two
// products formed separately, and return the heading of that step in radians
// (atan2 in double precision; 0 when pos did not move). prevPos then takes
// the new position.
inline double easeToward(ofPoint& pos, ofPoint& prevPos, float rate, float x, float y) {
    pos.x = pos.x * (1 - rate) + rate * x;
    pos.y = pos.y * (1 - rate) + rate * y;
    const double heading = std::atan2(static_cast<double>(pos.y - prevPos.y),
                                      static_cast<double>(pos.x - prevPos.x));
    prevPos.x = pos.x;
    prevPos.y = pos.y;
    return heading;
}
