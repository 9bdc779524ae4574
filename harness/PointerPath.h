// The scripted pointer path that the benchmark drives and the recorder's
// default follows: a loop around a 1024 x 768 window, an ellipse about its
// centre (radii 360 and 260 px), once every 4 s, starting on the right and
// turning clockwise on screen.
#pragma once

#include <cmath>

namespace harness {

struct PathPoint {
    double x, y;  // window pixels, origin top-left
};

inline PathPoint loopPathAt(double seconds) {
    const double kPeriod = 4.0;  // seconds per loop
    const double a = 2 * M_PI * seconds / kPeriod;
    return PathPoint{512.0 + 360.0 * std::cos(a), 384.0 + 260.0 * std::sin(a)};
}

}  // namespace harness
