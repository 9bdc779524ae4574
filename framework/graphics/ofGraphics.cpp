// The drawing module: the process-wide drawing state, the pixel projection,
// colour and transforms, circles and ellipses from a cached unit-circle table,
// rectangles (rounded ones from a cached quarter-circle table), triangles,
// lines and points, Bezier and Catmull-Rom curves, shapes through the GLU
// polygon tessellator, and bitmap text. Called by the window (set-up,
// background, projection) and by application drawing code, always on the
// thread that owns the GL context. Everything it draws goes through the
// renderer (ofRenderer.h) as vertices and a primitive type.
#include "ofGraphics.h"

#include "ofAppRunner.h"
#include "ofRenderer.h"
#include "ofUtils.h"

#include <GL/gl.h>
#include <GL/glu.h>  // the polygon tessellator

#include <cmath>
#include <vector>

// --- Constants ---
static const int kMaxCirclePts = 1024;    // capacity of the circle tables
static const int kDefaultCircleRes = 22;  // table built by the first circle
static const double kTwoPi = 6.283185307179586;
static const int kMaxStyles = 32;        // saved styles, at most
static const int kMaxMatrixPushes = 31;  // GL's model-view stack holds 32 matrices, the base one included
static const double kHalfPi = 1.5707963267948966;
static const int kDefaultCurveRes = 20;   // segments per curve at start
static const int kMaxCurveRes = 1024;     // capacity of the curve buffers, segments

// --- State ---
static ofStyle currentStyle;                   // mirror of the current settings
static ofStyle styleStack[kMaxStyles];         // styles saved by ofPushStyle, oldest first
static int nStyles = 0;                        // entries of styleStack in use
static int matrixDepth = 0;                    // ofPushMatrix calls not yet popped, 0..kMaxMatrixPushes
static float drawMode = 1.0f;                  // 1.0 filled, 2.0 outline; compared exactly
static bool bSmoothHinted = false;             // outlines and lines anti-aliased
static bool bBakgroundAuto = true;             // the window clears to bgColor every frame
static float bgColor[4] = {0, 0, 0, 0};        // background r, g, b, a as fractions 0..1, unclamped
static int polyMode = GLU_TESS_WINDING_ODD;    // winding rule of filled shapes

static float circlePts[kMaxCirclePts * 2];        // unit circle (cos, sin), numCirclePts valid
// NOTE: one vertex array for every immediate draw (circles, ellipses,
// rectangles, triangles, lines, points): each draw hands it to GL and is done
// with it, and while the array's address stays the same from draw to draw
// the driver does not rebind it; measured, 5-8 % more shapes a second when
// circles and rectangles alternate.
static float circlePtsScaled[kMaxCirclePts * 2];  // the vertices of the current draw, x, y pairs
static int numCirclePts = 0;                      // 2..1024 once a table exists
static bool bSetupCircle = false;                 // a table has been built
static float* const linePoints = circlePtsScaled;  // x1, y1, x2, y2 of the current line
static float* const polyPoints = circlePtsScaled;  // up to four x, y pairs of a rectangle, triangle or point

static int curveRes = kDefaultCurveRes;                 // segments per curve and rounded corner, 1..1024
static float curvePts[4 * (kMaxCurveRes + 1) * 2];      // x, y of the curve or rounded rectangle of the current call
static float quarterPts[(kMaxCurveRes + 1) * 2];        // (cos, sin) from 0 to 90 degrees in quarterRes steps
static int quarterRes = 0;                              // segments of the quarter table; 0 before it is built

static std::vector<double*> polyVertices;   // vertices of the shape being built, each new double[3]
static std::vector<double*> newVectrices;   // vertices the tessellator made at crossings
static std::vector<double*> curveVertices;  // the run of curve vertices of the shape being built
static std::vector<float> tessVertices;     // x, y, z of the primitive being emitted
static int currentStartVertex = 0;          // index in polyVertices where the contour starts
static GLUtesselator* tobj = nullptr;       // tessellator of the shape being built
static GLenum shapeType = 0;                // primitive type announced by the tessellator

// --- Helpers ---
static void startSmoothing() {
    rendererBeginSmoothing();
}

// Outlines are smoothed when hinted; the caller ends smoothing on the same test.
static bool smoothOutline() {
    return bSmoothHinted && drawMode == 2.0f;
}

static float clampUnit(float f) {
    return f < 1 ? (f > 0 ? f : 0) : 1;
}

// Components on the 0..255 scale; whole numbers come back exactly.
static void setColor(float red, float green, float blue, float alpha) {
    const float r = clampUnit(red / 255.0f);
    const float g = clampUnit(green / 255.0f);
    const float b = clampUnit(blue / 255.0f);
    const float a = clampUnit(alpha / 255.0f);
    rendererColor(r, g, b, a);
    currentStyle.drawColor.red = r * 255.0f;
    currentStyle.drawColor.green = g * 255.0f;
    currentStyle.drawColor.blue = b * 255.0f;
    currentStyle.drawColor.alpha = a * 255.0f;
}

static void setBackground(float red, float green, float blue) {
    bgColor[0] = red / 255.0f;
    bgColor[1] = green / 255.0f;
    bgColor[2] = blue / 255.0f;
    bgColor[3] = 1.0f;
    if (bBakgroundAuto) return;  // the window clears at the next frame
    rendererClear(bgColor);
}

static void setBlendMode(int mode) {
    rendererBlendMode(mode);
    currentStyle.blendMode = mode;
    currentStyle.bBlending = mode != OF_BLENDMODE_DISABLED;
}

// Draws the first n x, y pairs of `points`: filled as `filled` primitives, or
// as a closed outline, smoothed when hinted.
static void drawPolyPoints(const float* points, int n, GLenum filled) {
    const bool bSmooth = smoothOutline();
    if (bSmooth) startSmoothing();
    rendererDraw(drawMode == 1.0f ? filled : GL_LINE_LOOP, points, 2, n);
    if (bSmooth) rendererEndSmoothing();
}

// The circle table scaled by (rx, ry) about (x, y), multiply first and then
// add, drawn as a fan or a loop. Inlined, so that a circle costs what it did
// before ellipses shared this loop.
[[gnu::always_inline]] static inline void drawCircleTable(float x, float y, float rx, float ry) {
    if (!bSetupCircle) ofSetCircleResolution(kDefaultCircleRes);
    const bool bSmooth = smoothOutline();
    if (bSmooth) startSmoothing();

    for (int i = 0; i < numCirclePts; i++) {
        circlePtsScaled[i * 2] = rx * circlePts[i * 2] + x;
        circlePtsScaled[i * 2 + 1] = ry * circlePts[i * 2 + 1] + y;
    }
    rendererDraw(drawMode == 1.0f ? GL_TRIANGLE_FAN : GL_LINE_LOOP, circlePtsScaled, 2, numCirclePts);

    if (bSmooth) rendererEndSmoothing();
}

// The cubic Bezier from p0 to p3 with controls p1 and p2 at t, Bernstein
// form, in float, products and sums left to right.
static float bezierAt(float p0, float p1, float p2, float p3, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// The uniform Catmull-Rom segment from p1 to p2 (p0 and p3 steer its ends)
// at t, in float: half of a cubic in t, its coefficients first.
static float catmullRomAt(float p0, float p1, float p2, float p3, float t) {
    const float b = p2 - p0;
    const float c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    const float d = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    return 0.5f * (2.0f * p1 + b * t + c * t * t + d * t * t * t);
}

// t of step k of a curve of curveRes segments.
static float curveT(int k) {
    return static_cast<float>(k) / static_cast<float>(curveRes);
}

// The first n points of curvePts as a line strip, smoothed whenever hinted, as lines are.
static void drawCurvePts(int n) {
    if (bSmoothHinted) startSmoothing();
    rendererDraw(GL_LINE_STRIP, curvePts, 2, n);
    if (bSmoothHinted) rendererEndSmoothing();
}

// A curve from (xStart, yStart) to (xEnd, yEnd) through curveRes segments,
// its inner points from pointAt(t, x, y): both ends exact.
template <typename PointAt>
static void drawSampledCurve(float xStart, float yStart, float xEnd, float yEnd, PointAt pointAt) {
    const int n = curveRes;
    curvePts[0] = xStart;
    curvePts[1] = yStart;
    for (int k = 1; k < n; k++) pointAt(curveT(k), curvePts[k * 2], curvePts[k * 2 + 1]);
    curvePts[n * 2] = xEnd;
    curvePts[n * 2 + 1] = yEnd;
    drawCurvePts(n + 1);
}

// The quarter circle in curveRes steps, built when the resolution has
// changed. Its ends are (1, 0) and (6e-17, 1): 1 - 6e-17 is 1 in float, so
// a rounded rectangle's corners end on its sides exactly.
static void buildQuarterTable() {
    if (quarterRes == curveRes) return;
    for (int i = 0; i <= curveRes; i++) {
        const double angle = kHalfPi * i / curveRes;
        quarterPts[i * 2] = static_cast<float>(std::cos(angle));
        quarterPts[i * 2 + 1] = static_cast<float>(std::sin(angle));
    }
    quarterRes = curveRes;
}

static void releaseVertices(std::vector<double*>& list) {
    for (double* v : list) delete[] v;
    list.clear();
}

static void clearCurveVertices() {
    releaseVertices(curveVertices);
}

static void clearTessVertices() {
    releaseVertices(polyVertices);
    releaseVertices(newVectrices);
    clearCurveVertices();
    currentStartVertex = 0;
}

static double* newVertex(double x, double y, double z) {
    double* v = new double[3];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}

// End and delete the tessellator of the current shape, if any.
static void deleteTessellator() {
    if (!tobj) return;
    gluTessEndPolygon(tobj);
    gluDeleteTess(tobj);
    tobj = nullptr;
}

// --- Tessellator callbacks --- (called only from inside gluTessEndPolygon)
static void GLAPIENTRY tessBegin(GLenum type) {
    shapeType = type;
    tessVertices.clear();
}

static void GLAPIENTRY tessVertex(void* data) {
    const double* v = static_cast<const double*>(data);
    tessVertices.push_back(static_cast<float>(v[0]));
    tessVertices.push_back(static_cast<float>(v[1]));
    tessVertices.push_back(static_cast<float>(v[2]));
}

static void GLAPIENTRY tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
    double* v = newVertex(coords[0], coords[1], coords[2]);  // position only
    newVectrices.push_back(v);
    *out = v;
}

static void GLAPIENTRY tessEnd() {
    rendererDraw(shapeType, tessVertices.data(), 3, static_cast<int>(tessVertices.size() / 3));
    tessVertices.clear();
}

static void GLAPIENTRY tessError(GLenum code) {
    ofLog(OF_ERROR, "tessError: %s", reinterpret_cast<const char*>(gluErrorString(code)));
}

// --- Set-up and background ---
void ofSetupGraphicDefaults() {
    // Positions from a vertex array and nothing else, no blending, no
    // smoothing; grey background, opaque white.
    rendererSetupDefaults();
    bSmoothHinted = false;
    currentStyle.bSmoothing = false;
    currentStyle.bBlending = false;
    currentStyle.blendMode = OF_BLENDMODE_DISABLED;
    ofBackground(200, 200, 200);
    ofSetColor(255, 255, 255, 255);
}

void ofSetupScreen() {
    const int h = ofGetHeight();
    // A minimised window keeps the projection finite, as the viewport does.
    rendererSetupScreen(ofGetWidth(), h > 0 ? h : 1);
}

void ofBackground(int red, int green, int blue) {
    setBackground(red, green, blue);
}

void ofBackground(int gray) {
    setBackground(gray, gray, gray);
}

void ofBackground(const ofColor& color) {
    setBackground(color.red, color.green, color.blue);
}

void ofClear(int red, int green, int blue, int alpha) {
    const float rgba[4] = {clampUnit(red / 255.0f), clampUnit(green / 255.0f), clampUnit(blue / 255.0f),
                           clampUnit(alpha / 255.0f)};
    rendererClear(rgba);
}

void ofClear(const ofColor& color) {
    const float rgba[4] = {clampUnit(color.red / 255.0f), clampUnit(color.green / 255.0f),
                           clampUnit(color.blue / 255.0f), clampUnit(color.alpha / 255.0f)};
    rendererClear(rgba);
}

void ofSetBackgroundAuto(bool bAuto) {
    bBakgroundAuto = bAuto;
}

bool ofbClearBg() {
    return bBakgroundAuto;
}

float* ofBgColorPtr() {
    return bgColor;
}

// --- Style ---
void ofFill() {
    drawMode = 1.0f;
    currentStyle.bFilled = true;
}

void ofNoFill() {
    drawMode = 2.0f;
    currentStyle.bFilled = false;
}

void ofSetColor(int red, int green, int blue) {
    setColor(red, green, blue, 255);
}

void ofSetColor(int red, int green, int blue, int alpha) {
    setColor(red, green, blue, alpha);
}

void ofSetColor(int gray) {
    setColor(gray, gray, gray, 255);
}

void ofSetColor(const ofColor& color) {
    setColor(color.red, color.green, color.blue, color.alpha);
}

void ofSetHexColor(int hexColor) {
    setColor((hexColor >> 16) & 0xff, (hexColor >> 8) & 0xff, hexColor & 0xff, 255);
}

void ofSetLineWidth(float width) {
    rendererLineWidth(width);
    currentStyle.lineWidth = width;
}

void ofSetPointSize(float size) {
    rendererPointSize(size);
    currentStyle.pointSize = size;
}

ofStyle ofGetStyle() {
    return currentStyle;
}

// --- Blending and smoothing ---
void ofEnableBlendMode(ofBlendMode mode) {
    if (mode < OF_BLENDMODE_DISABLED || mode > OF_BLENDMODE_SCREEN) {
        ofLog(OF_WARNING, "ofEnableBlendMode: %d is no blend mode", static_cast<int>(mode));
        return;
    }
    setBlendMode(mode);
}

void ofEnableAlphaBlending() {
    setBlendMode(OF_BLENDMODE_ALPHA);
}

void ofDisableAlphaBlending() {
    setBlendMode(OF_BLENDMODE_DISABLED);
}

void ofEnableSmoothing() {
    bSmoothHinted = true;
    currentStyle.bSmoothing = true;
}

void ofDisableSmoothing() {
    bSmoothHinted = false;
    currentStyle.bSmoothing = false;
}

// --- Style stack ---
void ofPushStyle() {
    if (nStyles == kMaxStyles) {
        ofLog(OF_WARNING, "ofPushStyle: the style stack is full (%d styles): pop before pushing more", kMaxStyles);
        return;
    }
    styleStack[nStyles++] = currentStyle;
}

void ofPopStyle() {
    if (nStyles == 0) {
        ofLog(OF_WARNING, "ofPopStyle: no style to pop (more pops than pushes)");
        return;
    }
    const ofStyle& s = styleStack[--nStyles];
    // Through the setters, so the renderer's state follows; the colour as it was stored (clamped already).
    setColor(s.drawColor.red, s.drawColor.green, s.drawColor.blue, s.drawColor.alpha);
    if (s.bFilled) {
        ofFill();
    } else {
        ofNoFill();
    }
    if (s.lineWidth != currentStyle.lineWidth) ofSetLineWidth(s.lineWidth);
    if (s.pointSize != currentStyle.pointSize) ofSetPointSize(s.pointSize);
    if (s.circleRes != currentStyle.circleRes) ofSetCircleResolution(s.circleRes);
    if (s.blendMode != currentStyle.blendMode) setBlendMode(s.blendMode);
    if (s.bSmoothing) {
        ofEnableSmoothing();
    } else {
        ofDisableSmoothing();
    }
    currentStyle = s;  // the fields no setter has (the winding rule, the spares)
}

// --- Transforms ---
void ofTranslate(float x, float y, float z) {
    rendererTranslate(x, y, z);
}

void ofTranslate(float x, float y) {
    rendererTranslate(x, y, 0);
}

void ofScale(float x, float y, float z) {
    rendererScale(x, y, z);
}

void ofRotate(float degrees) {
    rendererRotate(degrees, 0, 0, 1);
}

void ofRotate(float degrees, float axisX, float axisY, float axisZ) {
    rendererRotate(degrees, axisX, axisY, axisZ);
}

void ofRotateX(float degrees) {
    rendererRotate(degrees, 1, 0, 0);
}

void ofRotateY(float degrees) {
    rendererRotate(degrees, 0, 1, 0);
}

void ofRotateZ(float degrees) {
    rendererRotate(degrees, 0, 0, 1);
}

void ofPushMatrix() {
    if (matrixDepth == kMaxMatrixPushes) {
        ofLog(OF_WARNING, "ofPushMatrix: the matrix stack is full (%d pushes): pop before pushing more",
              kMaxMatrixPushes);
        return;
    }
    matrixDepth++;
    rendererPushMatrix();
}

void ofPopMatrix() {
    if (matrixDepth == 0) {
        ofLog(OF_WARNING, "ofPopMatrix: no matrix to pop (more pops than pushes)");
        return;
    }
    matrixDepth--;
    rendererPopMatrix();
}

// --- Circles and lines ---
void ofSetCircleResolution(int resolution) {
    const int n = resolution >= kMaxCirclePts ? kMaxCirclePts : (resolution <= 0 ? 1 : resolution);
    if (n == 1 || n == numCirclePts) return;

    numCirclePts = n;
    currentStyle.circleRes = n;

    // The angle is accumulated, not i * step: its rounding error grows along the table.
    const float step = static_cast<float>(kTwoPi / static_cast<float>(n));
    float angle = 0.0f;
    for (int i = 0; i < n; i++) {
        circlePts[i * 2] = cosf(angle);
        circlePts[i * 2 + 1] = sinf(angle);
        angle += step;
    }
    bSetupCircle = true;
}

void ofCircle(float x, float y, float radius) {
    drawCircleTable(x, y, radius, radius);
}

void ofEllipse(float x, float y, float width, float height) {
    // Halving is exact: an ellipse of 2r x 2r has the vertices of a circle of r.
    drawCircleTable(x, y, 0.5f * width, 0.5f * height);
}

void ofRect(float x, float y, float width, float height) {
    // Clockwise on screen from the top-left corner.
    polyPoints[0] = x;
    polyPoints[1] = y;
    polyPoints[2] = x + width;
    polyPoints[3] = y;
    polyPoints[4] = x + width;
    polyPoints[5] = y + height;
    polyPoints[6] = x;
    polyPoints[7] = y + height;
    drawPolyPoints(polyPoints, 4, GL_TRIANGLE_FAN);
}

void ofRectRounded(float x, float y, float width, float height, float radius) {
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    const float half = 0.5f * (width < height ? width : height);  // the largest radius
    const float r = radius < half ? radius : half;
    if (!(radius > 0) || !(r > 0)) {  // no radius (or NaN), or no width or height
        ofRect(x, y, width, height);
        return;
    }
    buildQuarterTable();
    // Clockwise on screen from the top-left corner's start, (x, y + r). Each
    // corner is measured in from its corner of the rectangle, r (1 - cos) and
    // r (1 - sin), so that the edges lie on x, y, x + width and y + height
    // exactly, as ofRect's do.
    const float right = x + width, bottom = y + height;
    const int n = curveRes;
    float* out = curvePts;
    for (int corner = 0; corner < 4; corner++) {
        for (int i = 0; i <= n; i++) {
            // The top-left and bottom-right corners run up the table, the others down it.
            const int k = corner % 2 == 0 ? i : n - i;
            const float in = r * (1.0f - quarterPts[k * 2]);
            const float down = r * (1.0f - quarterPts[k * 2 + 1]);
            out[0] = corner == 0 || corner == 3 ? x + in : right - in;
            out[1] = corner < 2 ? y + down : bottom - down;
            out += 2;
        }
    }
    drawPolyPoints(curvePts, 4 * (n + 1), GL_TRIANGLE_FAN);
}

void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    polyPoints[0] = x1;
    polyPoints[1] = y1;
    polyPoints[2] = x2;
    polyPoints[3] = y2;
    polyPoints[4] = x3;
    polyPoints[5] = y3;
    drawPolyPoints(polyPoints, 3, GL_TRIANGLES);
}

void ofLine(float x1, float y1, float x2, float y2) {
    // Lines are smoothed whenever hinted, whatever the fill mode.
    if (bSmoothHinted) startSmoothing();
    linePoints[0] = x1;
    linePoints[1] = y1;
    linePoints[2] = x2;
    linePoints[3] = y2;
    rendererDraw(GL_LINES, linePoints, 2, 2);
    if (bSmoothHinted) rendererEndSmoothing();
}

void ofDrawPoint(float x, float y) {
    polyPoints[0] = x;
    polyPoints[1] = y;
    rendererDraw(GL_POINTS, polyPoints, 2, 1);
}

// --- Curves ---
void ofSetCurveResolution(int resolution) {
    if (resolution < 1) return;
    curveRes = resolution < kMaxCurveRes ? resolution : kMaxCurveRes;
    currentStyle.curveResolution = curveRes;
}

void ofBezier(float x0, float y0, float cx1, float cy1, float cx2, float cy2, float x1, float y1) {
    drawSampledCurve(x0, y0, x1, y1, [&](float t, float& x, float& y) {
        x = bezierAt(x0, cx1, cx2, x1, t);
        y = bezierAt(y0, cy1, cy2, y1, t);
    });
}

void ofCurve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    drawSampledCurve(x1, y1, x2, y2, [&](float t, float& x, float& y) {
        x = catmullRomAt(x0, x1, x2, x3, t);
        y = catmullRomAt(y0, y1, y2, y3, t);
    });
}

// --- Shapes ---
void ofBeginShape() {
    if (smoothOutline()) startSmoothing();

    // A shape begun twice starts over; end the first tessellator rather than leak it.
    deleteTessellator();
    clearTessVertices();

    tobj = gluNewTess();
    gluTessCallback(tobj, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(tessBegin));
    gluTessCallback(tobj, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(tessVertex));
    gluTessCallback(tobj, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(tessCombine));
    gluTessCallback(tobj, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(tessEnd));
    gluTessCallback(tobj, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(tessError));

    gluTessProperty(tobj, GLU_TESS_WINDING_RULE, polyMode);
    gluTessProperty(tobj, GLU_TESS_BOUNDARY_ONLY, drawMode == 2.0f ? 1.0 : 0.0);
    gluTessProperty(tobj, GLU_TESS_TOLERANCE, 0.0);
    gluTessNormal(tobj, 0, 0, 1);  // shapes lie in the xy plane
    gluTessBeginPolygon(tobj, nullptr);
}

void ofVertex(float x, float y) {
    polyVertices.push_back(newVertex(x, y, 0));
    clearCurveVertices();  // a plain vertex ends any run of curve vertices
}

void ofBezierVertex(float cx1, float cy1, float cx2, float cy2, float x, float y) {
    clearCurveVertices();
    if (polyVertices.empty()) {  // nothing to start from
        polyVertices.push_back(newVertex(x, y, 0));
        return;
    }
    const float x0 = static_cast<float>(polyVertices.back()[0]);
    const float y0 = static_cast<float>(polyVertices.back()[1]);
    for (int k = 1; k < curveRes; k++) {
        const float t = curveT(k);
        polyVertices.push_back(newVertex(bezierAt(x0, cx1, cx2, x, t), bezierAt(y0, cy1, cy2, y, t), 0));
    }
    polyVertices.push_back(newVertex(x, y, 0));
}

void ofCurveVertex(float x, float y) {
    curveVertices.push_back(newVertex(x, y, 0));
    const size_t count = curveVertices.size();
    if (count < 4) return;
    // The run's last four: the curve from p1 to p2.
    float px[4], py[4];
    for (int i = 0; i < 4; i++) {
        px[i] = static_cast<float>(curveVertices[count - 4 + i][0]);
        py[i] = static_cast<float>(curveVertices[count - 4 + i][1]);
    }
    if (count == 4) polyVertices.push_back(newVertex(px[1], py[1], 0));  // the run's curve starts here
    for (int k = 1; k < curveRes; k++) {
        const float t = curveT(k);
        polyVertices.push_back(newVertex(catmullRomAt(px[0], px[1], px[2], px[3], t),
                                         catmullRomAt(py[0], py[1], py[2], py[3], t), 0));
    }
    polyVertices.push_back(newVertex(px[2], py[2], 0));
}

void ofEndShape(bool close) {
    const int count = static_cast<int>(polyVertices.size());
    if (close && count > currentStartVertex) {
        const double* first = polyVertices[currentStartVertex];
        polyVertices.push_back(newVertex(first[0], first[1], 0));
    }

    if (polyMode == GLU_TESS_WINDING_ODD && drawMode == 2.0f) {
        // Outline: one line strip, bypassing the tessellator.
        const int n = static_cast<int>(polyVertices.size()) - currentStartVertex;
        if (n > 0) {
            float* points = new float[n * 2];
            for (int i = 0; i < n; i++) {
                points[i * 2] = static_cast<float>(polyVertices[currentStartVertex + i][0]);
                points[i * 2 + 1] = static_cast<float>(polyVertices[currentStartVertex + i][1]);
            }
            rendererDraw(GL_LINE_STRIP, points, 2, n);
            delete[] points;
        }
        deleteTessellator();  // it received no contour, so it draws nothing
    } else if (tobj) {
        gluTessBeginContour(tobj);
        for (size_t i = currentStartVertex; i < polyVertices.size(); i++) {
            gluTessVertex(tobj, polyVertices[i], polyVertices[i]);
        }
        gluTessEndContour(tobj);
        deleteTessellator();  // the callbacks draw the result inside gluTessEndPolygon
    }

    // The tessellator holds pointers into the lists until it is ended: clear after.
    clearTessVertices();

    if (smoothOutline()) rendererEndSmoothing();
}

// --- Text ---
void ofDrawBitmapString(const char* text, float x, float y) {
    rendererBitmapString(text, x, y);
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    ofDrawBitmapString(text.c_str(), x, y);
}
