// Shared value types of the framework.
#pragma once

// A point or vector of three floats. Positions are in window pixels (origin
// top-left, y down); sizes and 2-D positions carry z = 0.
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

    float x, y, z;
};

// An upright rectangle: (x, y) its top-left corner and its size, window
// pixels (y down).
class ofRectangle {
public:
    ofRectangle(float px = 0, float py = 0, float w = 0, float h = 0) : x(px), y(py), width(w), height(h) {}
    virtual ~ofRectangle() {}

    float x, y;           // top-left corner
    float width, height;  // >= 0 for the rectangles the framework gives
};
