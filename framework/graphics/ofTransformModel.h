// The arithmetic by which the native renderer turns a drawing-space vertex
// into the position its rasteriser receives, worked out on the CPU without
// GL, operation for operation in the same float arithmetic (Mesa's matrix
// stack, GLU's projection, the fixed-function vertex program, and llvmpipe's
// vertex stage as Debian 12 ships them): a renderer that transforms vertices
// itself (the page's) gets the very coordinates GL gets natively, and the
// raster model (ofRasterModel.h) gets the device coordinates that decide ties.
// Plain C++, no GL. Internal to the framework: not installed.
//
// Frames: clip coordinates (x, y, z, w) are what the vertex program writes;
// device coordinates are pixels of a viewport at the drawable's origin that
// is the whole drawable, x right and y along the drawable's rows from its
// first one (the rasteriser's frame), pixel centres at .5. A window's frame
// buffer has its first row on top: device y runs DOWN, and GL window
// coordinates (y up) are H - device y. An off-screen buffer has it at the
// bottom, as GL numbers a texture's rows: device y is GL's window y.
#pragma once

// --- Matrices --- (4 x 4 floats, column-major as GL keeps them)
struct TransformMatrix {
    float m[16];
};

void matrixIdentity(TransformMatrix& a);
// product = a x b, as GL multiplies matrices; product may be a, not b.
void matrixMultiply(float* product, const float* a, const float* b);
// a = a x the translation, the scaling, the rotation (degrees about the axis
// (x, y, z), axis-aligned ones formed directly, as GL forms them).
void matrixTranslate(TransformMatrix& a, float x, float y, float z);
void matrixScale(TransformMatrix& a, float x, float y, float z);
void matrixRotate(TransformMatrix& a, float degrees, float x, float y, float z);
// a = a x GLU's perspective (fovy in degrees) and look-at matrices.
void matrixPerspective(TransformMatrix& a, double fovy, double aspect, double zNear, double zFar);
void matrixLookAt(TransformMatrix& a, double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                  double centerZ, double upX, double upY, double upZ);
// The framework's pixel camera for a w x h window (h >= 1): the floats that
// the native renderer hands to GLU (gluPerspective, then gluLookAt from the
// eye down to the plane z = 0), so that both renderers derive them alike.
struct ScreenCamera {
    float fovY;          // degrees: 60
    float aspect;        // w / h
    float zNear, zFar;   // a tenth of the eye's distance and ten times it
    float eyeX, eyeY;    // the window's centre, pixels
    float eyeZ;          // the distance at which the field spans h pixels
};
ScreenCamera screenCamera(int w, int h);
// The framework's pixel projection and camera for a w x h window (h >= 1), as
// rendererSetupScreen loads them: one unit is one pixel in the plane z = 0,
// origin top-left, y down; the camera looks at that plane from w = its distance.
void screenMatrices(int w, int h, TransformMatrix& projection, TransformMatrix& modelview);

// --- The vertex stage ---
// The clip coordinates of drawing-space vertex (x, y, z, 1) under `mvp`
// (projection x model-view), as the vertex program forms them: x times the
// first column, then y, z and w times the others added, one at a time.
void vertexToClip(const float* mvp, float x, float y, float z, float clip[4]);

// Which way the drawable's rows run (see Frames above).
enum class RowOrder {
    TopDown,   // a window's frame buffer
    BottomUp,  // an off-screen buffer (a frame buffer object's texture)
};

// The viewport transform of a w x h viewport at the drawable's origin that is
// the whole drawable: device = clip / w * scale + translate, with the y axis
// flipped to run down in a drawable of rows top-down.
struct ViewportMap {
    float scaleX, scaleY;          // half the size; scaleY negative when the rows run top-down
    float translateX, translateY;  // the centre, device pixels
    int w, h;                      // pixels
    RowOrder rows;                 // the drawable's
};
ViewportMap viewportMap(int w, int h, RowOrder rows = RowOrder::TopDown);

// The view volume's planes, in the order the clipper takes them: bit
// 1 << plane is set in a vertex's mask when it is outside plane `plane`.
enum ClipPlane { kClipRight, kClipLeft, kClipTop, kClipBottom, kClipNear, kClipFar, kClipPlanes };
// The planes clip coordinates are outside of (a coordinate that is NaN is
// outside every plane it takes part in).
unsigned clipMask(const float clip[4]);
// The signed distance of clip coordinates inside plane `plane` (negative outside).
float clipDistance(const float clip[4], int plane);
// The device position of clip coordinates, as the vertex stage forms it: the
// reciprocal of w, then each coordinate times it, scaled and moved in one
// fused multiply-add (one rounding).
void clipToDevice(const float clip[4], const ViewportMap& vp, float device[2]);
// The vertex the clipper makes a fraction t of the way from `out` to `in`:
// its clip coordinates, and its device position as the clipper forms it (the
// reciprocal of w, then multiplied, scaled and moved with a rounding each).
void cutVertex(const float out[4], const float in[4], float t, const ViewportMap& vp, float clip[4],
               float device[2]);
