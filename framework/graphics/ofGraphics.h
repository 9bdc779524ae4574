// Immediate-mode drawing in window pixels: drawing state, screen set-up,
// colour, transforms, rectangles (rounded too), ellipses, circles, lines,
// points, Bezier and Catmull-Rom curves, tessellated shapes and bitmap text.
//
// After ofSetupScreen one unit is one window pixel in the plane z = 0, origin
// top-left, x right, y down, +z toward the viewer. Angles are degrees; a
// positive ofRotateZ turns +x toward +y (clockwise on screen). Colour
// components are 0..255. Every function issues its GL calls at once and needs
// the current GL context.
#pragma once

#include "ofColor.h"

#include <string>

// --- Records ---
// How what is drawn combines with what is below (ofEnableBlendMode).
enum ofBlendMode {
    OF_BLENDMODE_DISABLED = 0,  // drawn over, alpha ignored (the default)
    OF_BLENDMODE_ALPHA = 1,     // over, by the source's alpha: src * a + dst * (1 - a)
    OF_BLENDMODE_ADD = 2,       // dst + src * a
    OF_BLENDMODE_SUBTRACT = 3,  // dst - src * a
    OF_BLENDMODE_MULTIPLY = 4,  // dst * src + dst * (1 - a)
    OF_BLENDMODE_SCREEN = 5,    // dst + src * (1 - dst)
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
    int blendMode = OF_BLENDMODE_DISABLED;  // ofEnableBlendMode; bBlending is blendMode != DISABLED
    int curveResolution = 20;               // ofSetCurveResolution: segments per curve, 1..1024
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
// Clear what is drawn into (the window, or a buffer between ofFbo::begin
// and end) to this colour at once, components 0..255, alpha included.
void ofClear(int red, int green, int blue, int alpha);
void ofClear(const ofColor& color);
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

// --- Blending and smoothing ---
// Blending is off at start; it applies to everything drawn after the call:
// shapes, lines, points, text and images (an image with transparent pixels
// is blended by its alpha even when blending is off).
void ofEnableBlendMode(ofBlendMode mode);
void ofEnableAlphaBlending();   // ofEnableBlendMode(OF_BLENDMODE_ALPHA)
void ofDisableAlphaBlending();  // ofEnableBlendMode(OF_BLENDMODE_DISABLED)
// Anti-aliased lines and outlines (off at start), blended by alpha while drawn.
void ofEnableSmoothing();
void ofDisableSmoothing();

// --- Style stack ---
// ofPushStyle saves the whole style (colour, fill, line width, point size,
// circle resolution, blending, smoothing and the rest of ofStyle), ofPopStyle
// restores the last one saved. At most 32 are saved; a push past that, or a
// pop with none saved, logs one OF_WARNING line and changes nothing.
void ofPushStyle();
void ofPopStyle();

// --- Transforms --- (act on the model-view matrix; push and pop in pairs:
// at most 31 pushes deep, and a push past that or a pop with nothing pushed
// logs one OF_WARNING line and changes nothing)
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
// A rectangle whose corners are quarter circles of `radius` (held to half the
// shorter side), each of ofSetCurveResolution segments; a negative width or
// height extends it left or up from (x, y), and a radius of 0 or less is ofRect.
void ofRectRounded(float x, float y, float width, float height, float radius);
void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofLine(float x1, float y1, float x2, float y2);
void ofDrawPoint(float x, float y);  // one GL point, a square of the point size

// --- Curves --- (always outlines, in the current colour and line width)
// Each curve is ofSetCurveResolution straight segments, from t = 0 to 1 in
// equal steps of t; its end points are the given points exactly.
// Segments per curve (20 at start), held to 1024; values below 1 are ignored.
void ofSetCurveResolution(int resolution);
// The cubic Bezier from (x0, y0) to (x1, y1), pulled toward the control
// points (cx1, cy1) and (cx2, cy2), which it does not pass through.
void ofBezier(float x0, float y0, float cx1, float cy1, float cx2, float cy2, float x1, float y1);
// The Catmull-Rom curve from (x1, y1) to (x2, y2): (x0, y0) and (x3, y3) only
// steer its direction at the two ends (uniform, tension 0.5).
void ofCurve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

// --- Shapes ---
// ofBeginShape, any number of ofVertex, ofBezierVertex and ofCurveVertex,
// ofEndShape; keep the fill mode unchanged in between. Filled shapes may be
// concave or self-crossing and follow the odd winding rule; outlines are line
// strips. Curves become ofSetCurveResolution vertices each.
void ofBeginShape();
void ofVertex(float x, float y);
// A cubic Bezier from the shape's last vertex to (x, y), pulled toward the
// control points (cx1, cy1) and (cx2, cy2); as the shape's first vertex it is
// ofVertex(x, y). It ends a run of curve vertices.
void ofBezierVertex(float cx1, float cy1, float cx2, float cy2, float x, float y);
// A run of curve vertices is a Catmull-Rom curve through all of them but the
// first and the last, which only steer its ends: from the fourth vertex of a
// run on, each adds the curve between the run's last-but-two and last-but-one
// vertices (the first also that curve's start). Any other vertex ends the run.
void ofCurveVertex(float x, float y);
void ofEndShape(bool close = false);  // close: a last edge back to the first vertex

// --- Text ---
// GLUT's 8 x 13 bitmap font in the current colour, unscaled and unrotated:
// the transforms move only the starting point (x, y), the left end of the
// first line's baseline, snapped to the nearest pixel. Each '\n' starts a new
// line 14 pixels lower (the font's line height); a character is 8 pixels wide.
void ofDrawBitmapString(const char* text, float x, float y);
void ofDrawBitmapString(const std::string& text, float x, float y);
