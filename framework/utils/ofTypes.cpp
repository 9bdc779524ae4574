// ofPoint's measures: lengths, distances, the dot product and unit vectors,
// in single precision with every product rounded on its own (the framework's
// -ffp-contract=off), so that they are the same in every build.
#include "ofTypes.h"

#include <cmath>  // sqrt: correctly rounded

// --- Measures ---
float ofPoint::length() const {
    return std::sqrt(lengthSquared());
}

float ofPoint::lengthSquared() const {
    return x * x + y * y + z * z;
}

float ofPoint::distance(const ofPoint& p) const {
    return (p - *this).length();
}

float ofPoint::dot(const ofPoint& p) const {
    return x * p.x + y * p.y + z * p.z;
}

ofPoint ofPoint::normalized() const {
    const float n = length();
    return n > 0 ? *this / n : ofPoint();
}
