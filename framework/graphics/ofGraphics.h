// Immediate-mode drawing in window pixels: drawing state, screen set-up,
// colour, transforms, circles, lines and tessellated shapes.
//
// After ofSetupScreen one unit is one window pixel in the plane z = 0, origin
// top-left, x right, y down, +z toward the viewer. Angles are degrees; a
// positive ofRotateZ turns +x toward +y (clockwise on screen). Colour
// components are 0..255. Every function issues its GL calls at once and needs
// the current GL context.
#pragma once

// --- Records ---
class ofColor {
public:
    // Components on the 0..255 scale; all 0 (transparent black) by default.
    ofColor(float r = 0, float g = 0, float b = 0, float a = 0) : red(r), green(g), blue(b), alpha(a) {}
    virtual ~ofColor() {}
    float red;    // 0..255
    float green;  // 0..255
    float blue;   // 0..255
    float alpha;  // 0..255, 255 opaque
};

// Mirror of the current drawing settings; drawing never reads it back.
class ofStyle {
public:
    virtual ~ofStyle() {}
    ofColor drawColor{255, 255, 255, 255};  // last ofSetColor, clamped, 0..255; opaque white before any
    int windingRule = 100130;               // GLU_TESS_WINDING_ODD; shapes use the global rule
    int spareInt = 0;
    bool bFilled = true;                    // ofFill / ofNoFill
    bool bBlending = false;
    bool bSmoothing = false;
    int circleRes = 20;                     // points of the circle table; 22 once a circle is drawn
    float spareFloat = 1.0f;
};

// --- Set-up and background ---
// Apply the start-up defaults: vertex array on, blending and smoothing off,
// background (200, 200, 200), colour opaque white. Call once per GL context.
void ofSetupGraphicDefaults();
// Load the projection and camera for the current window size (ofGetWidth/ofGetHeight).
void ofSetupScreen();
// Set the background colour; clears at once only when automatic background is off.
void ofBackground(int red, int green, int blue);
// Automatic background: when on (the default) the window clears every frame.
void ofSetBackgroundAuto(bool bAuto);
bool ofbClearBg();
// The background colour as four floats r, g, b, a in 0..1.
float* ofBgColorPtr();

// --- Style ---
void ofFill();    // shapes and circles filled
void ofNoFill();  // shapes and circles as outlines
// Current colour; components are clamped to 0..255.
void ofSetColor(int red, int green, int blue);  // opaque
void ofSetColor(int red, int green, int blue, int alpha);
// A copy of the current style record.
ofStyle ofGetStyle();

// --- Transforms --- (act on the model-view matrix; push and pop in pairs)
void ofTranslate(float x, float y, float z);
void ofRotateZ(float degrees);
void ofPushMatrix();
void ofPopMatrix();

// --- Circles and lines ---
// Points per circle, clamped to 1024; values of 1 or less are ignored.
void ofSetCircleResolution(int resolution);
void ofCircle(float x, float y, float radius);
void ofLine(float x1, float y1, float x2, float y2);

// --- Shapes ---
// ofBeginShape, any number of ofVertex, ofEndShape; keep the fill mode
// unchanged in between. Filled shapes may be concave or self-crossing and
// follow the odd winding rule; outlines are line strips.
void ofBeginShape();
void ofVertex(float x, float y);
void ofEndShape(bool close);
