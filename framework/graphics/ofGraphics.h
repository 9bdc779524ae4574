// Immediate-mode drawing in window pixels: drawing state, screen set-up,
// colour, transforms, rectangles, ellipses, circles, lines, points, tessellated
// shapes and bitmap text.
//
// After ofSetupScreen one unit is one window pixel in the plane z = 0, origin
// top-left, x right, y down, +z toward the viewer. Angles are degrees; a
// positive ofRotateZ turns +x toward +y (clockwise on screen). Colour
// components are 0..255. Every function issues its GL calls at once and needs
// the current GL context.
#pragma once

#include <string>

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
    float lineWidth = 1.0f;                 // ofSetLineWidth, pixels
    float pointSize = 1.0f;                 // ofSetPointSize, pixels
};

// --- Set-up and background ---
// Apply the start-up defaults: vertex array on, blending and smoothing off,
// background (200, 200, 200), colour opaque white. Call once per GL context.
void ofSetupGraphicDefaults();
// Load the projection and camera for the current window size (ofGetWidth/ofGetHeight).
void ofSetupScreen();
// Set the background colour (components 0..255, always opaque); clears at once
// only when automatic background is off.
void ofBackground(int red, int green, int blue);
void ofBackground(int gray);
void ofBackground(const ofColor& color);  // its alpha is ignored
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
void ofSetColor(int gray);                      // opaque grey
void ofSetColor(const ofColor& color);          // with its alpha
void ofSetHexColor(int hexColor);               // 0xRRGGBB, opaque
// Width of lines and outlines, pixels (GL's default 1); widths above the
// driver's limit are drawn at the limit.
void ofSetLineWidth(float width);
// Size of points, pixels across (GL's default 1); sizes above the driver's
// limit are drawn at the limit.
void ofSetPointSize(float size);
// A copy of the current style record.
ofStyle ofGetStyle();

// --- Transforms --- (act on the model-view matrix; push and pop in pairs)
// Rotations are in degrees about an axis of the drawing frame (y down), so a
// positive angle about z turns +x toward +y: clockwise on screen.
void ofTranslate(float x, float y, float z);
void ofTranslate(float x, float y);  // z = 0
void ofScale(float x, float y, float z = 1);
void ofRotate(float degrees);  // about z, as ofRotateZ
void ofRotate(float degrees, float axisX, float axisY, float axisZ);
void ofRotateX(float degrees);
void ofRotateY(float degrees);
void ofRotateZ(float degrees);
void ofPushMatrix();
void ofPopMatrix();

// --- Rectangles, ellipses, circles, triangles, lines and points ---
// Filled or outlined as ofFill/ofNoFill last said (lines and points always
// drawn as such), in the current colour and line width.
// Points per circle and ellipse, clamped to 1024; values of 1 or less are ignored.
void ofSetCircleResolution(int resolution);
void ofCircle(float x, float y, float radius);  // centre and radius
void ofEllipse(float x, float y, float width, float height);  // centred on (x, y), through the circle table
void ofRect(float x, float y, float width, float height);     // (x, y) its top-left corner
void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofLine(float x1, float y1, float x2, float y2);
void ofDrawPoint(float x, float y);  // one GL point, a square of the point size

// --- Shapes ---
// ofBeginShape, any number of ofVertex, ofEndShape; keep the fill mode
// unchanged in between. Filled shapes may be concave or self-crossing and
// follow the odd winding rule; outlines are line strips.
void ofBeginShape();
void ofVertex(float x, float y);
void ofEndShape(bool close = false);  // close: a last edge back to the first vertex

// --- Text ---
// GLUT's 8 x 13 bitmap font in the current colour, unscaled and unrotated:
// the transforms move only the starting point (x, y), the left end of the
// first line's baseline, snapped to the nearest pixel. Each '\n' starts a new
// line 14 pixels lower (the font's line height); a character is 8 pixels wide.
void ofDrawBitmapString(const char* text, float x, float y);
void ofDrawBitmapString(const std::string& text, float x, float y);
