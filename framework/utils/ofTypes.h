// Shared value types of the framework.
#pragma once

// A point or vector of three floats. Positions are in window pixels (origin
// top-left, y down); sizes and 2-D positions carry z = 0. Arithmetic is
// component by component in single precision, each operation rounded on its own.
class ofPoint {
public:
    ofPoint(float px = 0, float py = 0, float pz = 0) : x(px), y(py), z(pz) {}
    ofPoint(const ofPoint&) = default;
    ofPoint& operator=(const ofPoint&) = default;  // copies x, y and z
    virtual ~ofPoint() {}

    void set(float px, float py, float pz) {
        x = px;
        y = py;
        z = pz;
    }

    // --- Arithmetic ---
    ofPoint operator+(const ofPoint& p) const { return ofPoint(x + p.x, y + p.y, z + p.z); }
    ofPoint operator-(const ofPoint& p) const { return ofPoint(x - p.x, y - p.y, z - p.z); }
    ofPoint operator-() const { return ofPoint(-x, -y, -z); }
    ofPoint operator*(float f) const { return ofPoint(x * f, y * f, z * f); }
    ofPoint operator/(float f) const { return ofPoint(x / f, y / f, z / f); }
    ofPoint& operator+=(const ofPoint& p) { return *this = *this + p; }
    ofPoint& operator-=(const ofPoint& p) { return *this = *this - p; }
    ofPoint& operator*=(float f) { return *this = *this * f; }
    ofPoint& operator/=(float f) { return *this = *this / f; }
    // Every component equal (so -0 equals 0, and a NaN component equals nothing).
    bool operator==(const ofPoint& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const ofPoint& p) const { return !(*this == p); }

    // --- Measures ---
    float length() const;                      // sqrt(x * x + y * y + z * z)
    float lengthSquared() const;               // x * x + y * y + z * z
    float distance(const ofPoint& p) const;    // (p - *this).length()
    float dot(const ofPoint& p) const;         // x * p.x + y * p.y + z * p.z
    // The same direction at length 1; (0, 0, 0) stays (0, 0, 0).
    ofPoint normalized() const;

    float x, y, z;
};

// f * p, as p * f.
inline ofPoint operator*(float f, const ofPoint& p) {
    return p * f;
}
// An upright rectangle: (x, y) its top-left corner and its size, window
// pixels (y down).
class ofRectangle {
public:
    ofRectangle(float px = 0, float py = 0, float w = 0, float h = 0) : x(px), y(py), width(w), height(h) {}
    virtual ~ofRectangle() {}

    float x, y;           // top-left corner
    float width, height;  // >= 0 for the rectangles the framework gives
};
