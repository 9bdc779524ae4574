// The transform model (ofTransformModel.h): the native pipeline's matrix and
// vertex arithmetic, step by step. Matrices are multiplied as Mesa's matmul4
// does, in float, each product formed and added left to right; GLU forms its
// projection and camera in double and hands them over as floats; the vertex
// program transforms column by column, unfused; the vertex stage divides
// once for 1/w and then fuses the viewport's multiply-add (llvmpipe asks LLVM
// for a multiply-add, which an FMA host fuses), while the clipper's C code
// rounds every step. The framework is built with -ffp-contract=off, so every
// expression here rounds as it is written. Called by the page's renderer and
// the raster model, and by the native renderer for the pixel camera's
// numbers; keeps no state.
#include "ofTransformModel.h"

#include <cmath>  // sinf, cosf, sqrtf: the same library calls GL makes natively
#include <cstdint>
#include <cstring>

// --- Constants ---
static const double kPi = 3.14159265358979323846;  // as GLU and Mesa write it
static const float kScreenFovY = 60.0f;             // degrees
static const float kTanHalfFovY = 0x1.279a74p-1f;  // tan(pi/6) correctly rounded; run-time tanf is 1 ulp high
static const uint64_t kHalfwayBits = 0x10000000;   // a double's 29 bits below a float's last: exactly one half
static const uint64_t kBelowFloatMask = 0x1fffffff;

// --- State ---
// None: every call works on its arguments alone.

// --- Helpers ---
namespace {

// GLU's normalize: the length through a double square root, as C forms it.
void normalize(float v[3]) {
    const float r = static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (r == 0.0f) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// a * b + c with one rounding, as an FMA unit forms it. The product of two
// floats is exact in double; the sum rounded to double is then right, except
// when that rounding landed exactly halfway between two floats, where the
// second rounding would pick by the tie: the rounding error (Knuth's
// two-sum, exact) says which side the true sum lies on.
float fusedMultiplyAdd(float a, float b, float c) {
    const double product = static_cast<double>(a) * static_cast<double>(b);
    double sum = product + static_cast<double>(c);
    uint64_t bits;
    memcpy(&bits, &sum, sizeof bits);
    if ((bits & kBelowFloatMask) != kHalfwayBits) return static_cast<float>(sum);
    const double partC = sum - product;
    const double error = (product - (sum - partC)) + (static_cast<double>(c) - partC);  // true sum - sum
    if (error != 0.0) {
        // One step away from the halfway point, towards the true sum.
        bits += (error > 0.0) == (sum > 0.0) ? 1 : static_cast<uint64_t>(-1);
        memcpy(&sum, &bits, sizeof sum);
    }
    return static_cast<float>(sum);
}

// a > b as the vertex stage compares for its clip mask: unordered, so a NaN is outside.
bool outside(float a, float b) {
    return !(a <= b);
}

}  // namespace

// --- Matrices ---
void matrixIdentity(TransformMatrix& a) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(a.m, identity, sizeof identity);
}

void matrixMultiply(float* product, const float* a, const float* b) {
    for (int i = 0; i < 4; i++) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; j++) {
            product[j * 4 + i] = ai0 * b[j * 4] + ai1 * b[j * 4 + 1] + ai2 * b[j * 4 + 2] + ai3 * b[j * 4 + 3];
        }
    }
}

void matrixTranslate(TransformMatrix& a, float x, float y, float z) {
    float* m = a.m;
    for (int i = 0; i < 4; i++) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

void matrixScale(TransformMatrix& a, float x, float y, float z) {
    float* m = a.m;
    for (int i = 0; i < 4; i++) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

void matrixRotate(TransformMatrix& a, float degrees, float x, float y, float z) {
    // The angle in double, handed to the float functions as a float.
    const float s = sinf(static_cast<float>(degrees * kPi / 180.0));
    const float c = cosf(static_cast<float>(degrees * kPi / 180.0));
    float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto at = [&r](int row, int col) -> float& { return r[col * 4 + row]; };
    bool bAxis = false;
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        bAxis = true;
        at(0, 0) = c;
        at(1, 1) = c;
        at(0, 1) = z < 0.0f ? s : -s;
        at(1, 0) = z < 0.0f ? -s : s;
    } else if (x == 0.0f && y != 0.0f && z == 0.0f) {
        bAxis = true;
        at(0, 0) = c;
        at(2, 2) = c;
        at(0, 2) = y < 0.0f ? -s : s;
        at(2, 0) = y < 0.0f ? s : -s;
    } else if (x != 0.0f && y == 0.0f && z == 0.0f) {
        bAxis = true;
        at(1, 1) = c;
        at(2, 2) = c;
        at(1, 2) = x < 0.0f ? s : -s;
        at(2, 1) = x < 0.0f ? -s : s;
    }
    if (!bAxis) {
        const float mag = sqrtf(x * x + y * y + z * z);
        if (mag <= 1.0e-4f) return;  // no rotation
        x /= mag;
        y /= mag;
        z /= mag;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, oneC = 1.0f - c;
        at(0, 0) = (oneC * xx) + c;
        at(0, 1) = (oneC * xy) - zs;
        at(0, 2) = (oneC * zx) + ys;
        at(1, 0) = (oneC * xy) + zs;
        at(1, 1) = (oneC * yy) + c;
        at(1, 2) = (oneC * yz) - xs;
        at(2, 0) = (oneC * zx) - ys;
        at(2, 1) = (oneC * yz) + xs;
        at(2, 2) = (oneC * zz) + c;
    }
    matrixMultiply(a.m, a.m, r);
}

void matrixPerspective(TransformMatrix& a, double fovy, double aspect, double zNear, double zFar) {
    const double radians = fovy / 2 * kPi / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = std::cos(radians) / sine;
    float m[16] = {};
    m[0] = static_cast<float>(cotangent / aspect);
    m[5] = static_cast<float>(cotangent);
    m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    m[11] = -1;
    m[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
    matrixMultiply(a.m, a.m, m);
}

void matrixLookAt(TransformMatrix& a, double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                  double centerZ, double upX, double upY, double upZ) {
    // The frame in float, then the eye moved to the origin.
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalize(forward);
    cross(forward, up, side);
    normalize(side);
    cross(side, forward, up);
    float m[16] = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                   side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    matrixMultiply(a.m, a.m, m);
    matrixTranslate(a, static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ));
}

ScreenCamera screenCamera(int w, int h) {
    const float halfH = 0.5f * h;
    const float halfW = 0.5f * w;
    const float dist = halfH / kTanHalfFovY;  // a 60-degree field spans h units at this distance
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    return ScreenCamera{kScreenFovY, aspect, dist / 10.0f, dist * 10.0f, halfW, halfH, dist};
}

void screenMatrices(int w, int h, TransformMatrix& projection, TransformMatrix& modelview) {
    // The float values rendererSetupScreen passes to GLU, as doubles.
    const ScreenCamera cam = screenCamera(w, h);
    matrixIdentity(projection);
    matrixPerspective(projection, cam.fovY, cam.aspect, cam.zNear, cam.zFar);
    matrixIdentity(modelview);
    matrixLookAt(modelview, cam.eyeX, cam.eyeY, cam.eyeZ, cam.eyeX, cam.eyeY, 0, 0, 1, 0);
    matrixScale(modelview, 1, -1, 1);
    matrixTranslate(modelview, 0, static_cast<float>(-h), 0);
}

// --- The vertex stage ---
void vertexToClip(const float* mvp, float x, float y, float z, float clip[4]) {
    for (int i = 0; i < 4; i++) {
        float t = x * mvp[i];
        t = y * mvp[4 + i] + t;
        t = z * mvp[8 + i] + t;
        clip[i] = mvp[12 + i] + t;  // w = 1: its product is the entry itself
    }
}

ViewportMap viewportMap(int w, int h, RowOrder rows) {
    ViewportMap vp;
    const float halfW = 0.5f * static_cast<float>(w), halfH = 0.5f * static_cast<float>(h);
    vp.scaleX = halfW;
    vp.translateX = halfW + 0.0f;  // the viewport's x, 0
    if (rows == RowOrder::TopDown) {
        vp.scaleY = -halfH;  // flipped: device rows run down from the top
        vp.translateY = static_cast<float>(h) - (halfH + 0.0f);
    } else {
        vp.scaleY = halfH;  // as GL's window coordinates
        vp.translateY = halfH + 0.0f;
    }
    vp.w = w;
    vp.h = h;
    vp.rows = rows;
    return vp;
}

unsigned clipMask(const float clip[4]) {
    const float x = clip[0], y = clip[1], z = clip[2], w = clip[3];
    return (outside(x, w) ? 1u << kClipRight : 0u) | (outside(0.0f, x + w) ? 1u << kClipLeft : 0u) |
           (outside(y, w) ? 1u << kClipTop : 0u) | (outside(0.0f, y + w) ? 1u << kClipBottom : 0u) |
           (outside(0.0f, z + w) ? 1u << kClipNear : 0u) | (outside(z, w) ? 1u << kClipFar : 0u);
}

float clipDistance(const float clip[4], int plane) {
    // The dot product with the plane's (a, b, c, 1): the zero and unit
    // products are exact, so one rounding is left.
    switch (plane) {
    case kClipRight: return -clip[0] + clip[3];
    case kClipLeft: return clip[0] + clip[3];
    case kClipTop: return -clip[1] + clip[3];
    case kClipBottom: return clip[1] + clip[3];
    case kClipNear: return clip[2] + clip[3];
    default: return -clip[2] + clip[3];
    }
}

void clipToDevice(const float clip[4], const ViewportMap& vp, float device[2]) {
    const float invW = 1.0f / clip[3];
    device[0] = fusedMultiplyAdd(clip[0] * invW, vp.scaleX, vp.translateX);
    device[1] = fusedMultiplyAdd(clip[1] * invW, vp.scaleY, vp.translateY);
}

void cutVertex(const float out[4], const float in[4], float t, const ViewportMap& vp, float clip[4],
               float device[2]) {
    for (int i = 0; i < 4; i++) clip[i] = out[i] + t * (in[i] - out[i]);
    const float invW = 1.0f / clip[3];
    device[0] = clip[0] * invW * vp.scaleX + vp.translateX;
    device[1] = clip[1] * invW * vp.scaleY + vp.translateY;
}
