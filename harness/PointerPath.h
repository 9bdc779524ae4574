// The scripted pointer path that the benchmark drives and the recorder
// follows by default: a loop round the window, an ellipse about its centre
// (radii 360 and 260 px in a 1024 x 768 window, the same share of any other
// size), once every 4 s, starting on the right and turning clockwise on
// screen.
#pragma once

#include <cmath>

namespace harness {

struct PathPoint {
    double x, y;  // window pixels, origin top-left
};

inline PathPoint loopPathAt(double seconds, int width = 1024, int height = 768) {
    const double kPeriod = 4.0;  // seconds per round
    const double a = 2 * M_PI * seconds / kPeriod;
    return PathPoint{width / 2.0 + (360.0 / 1024.0) * width * std::cos(a),
                     height / 2.0 + (260.0 / 768.0) * height * std::sin(a)};
}

}  // namespace harness
