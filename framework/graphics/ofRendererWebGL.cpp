// The drawing funnel in the page (ofRenderer.h): the framework's own WebGL 1
// renderer. Every WebGL call crosses from the page into the browser's GPU
// process, so nothing is drawn at once: the renderer keeps the matrices
// itself, transforms each vertex on the CPU with the float arithmetic GL's
// fixed function uses natively (Mesa's), and appends triangles to one batch,
// which goes to WebGL as one draw when the texture or the blending changes,
// before a read-back, and at the end of the frame. The colour goes with each
// vertex, so a colour change costs nothing.
//
// Triangles keep their clip coordinates, so the browser's rasteriser places
// them as GL does. Lines and points become whole-pixel rectangles, the very
// pixels Mesa's rasteriser covers natively (ofRasterModel.h): WebGL has no
// wide lines on most browsers and rasterises its own lines and points its
// own way, but every rasteriser covers a whole-pixel rectangle alike. Text
// is GLUT's 8 x 13 font drawn the same way, from freeglut's font data
// (ofBitmapFont.h).
//
// WebGL has no line smoothing: smoothed lines are drawn aliased.
#define GL_GLEXT_PROTOTYPES  // GL 2 entry points: WebGL's own calls
#include "ofRenderer.h"

#include "ofBitmapFont.h"  // GLUT_BITMAP_8_BY_13's glyphs as runs
#include "ofRasterModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// --- Constants ---
static const float kTanHalfFovY = 0x1.279a74p-1f;  // tan(pi/6) correctly rounded, as natively
static const int kMaxMatrixDepth = 32;             // model-view stack, GL's (Mesa's) depth
static const int kFloatsPerVertex = 11;            // clip x y z w, colour r g b a, texture s t and 1 when textured
static const size_t kMaxBatchVertices = 65536;     // 16-bit indices
static const double kPi = 3.14159265358979323846;  // as GLU and Mesa write it

static const char* const kVertexShader = R"glsl(
attribute vec4 position;   // clip coordinates, transformed on the CPU
attribute vec4 color;
attribute vec3 texCoord;   // s, t, and 1 where the texture applies
varying vec4 vColor;
varying vec3 vTexCoord;
void main() {
    vColor = color;
    vTexCoord = texCoord;
    gl_Position = position;
}
)glsl";

// GL's texture environment GL_MODULATE: the texel times the colour.
static const char* const kFragmentShader = R"glsl(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D texture;
varying vec4 vColor;
varying vec3 vTexCoord;
void main() {
    vec4 c = vColor;
    if (vTexCoord.z > 0.5) c *= texture2D(texture, vTexCoord.xy);
    gl_FragColor = c;
}
)glsl";

// --- State ---
struct Matrix {
    float m[16];  // column-major, as GL keeps it
};
static Matrix projection;                   // GL_PROJECTION
static Matrix modelview[kMaxMatrixDepth];   // GL_MODELVIEW's stack, [depth] on top
static int depth = 0;                       // entries above the bottom of the stack
static Matrix mvp;                          // projection x model-view, as GL forms it for the vertex program
static bool bMvpStale = true;               // a matrix changed since mvp was formed
static int viewportW = 1;                   // the viewport, window pixels
static int viewportH = 1;
static float currentColor[4] = {1, 1, 1, 1};  // fractions 0..1
static float lineWidth = 1;                   // pixels
static float pointSize = 1;                   // pixels across

static std::vector<float> batchVertices;    // kFloatsPerVertex each
static std::vector<uint16_t> batchIndices;  // three per triangle
static unsigned batchTexture = 0;           // the texture the batch's textured vertices sample; 0: none yet
static bool bBatchBlend = false;            // the batch is blended (source alpha over)
static std::vector<float> clipScratch;      // one draw's vertices in clip coordinates, 4 floats each
static std::vector<RasterSpan> rasterScratch;  // a line's, a point's or a text's pixels

static GLuint program = 0;       // 0 until rendererSetupDefaults
static GLuint vertexBuffer = 0;  // the batch's vertices
static GLuint indexBuffer = 0;   // and indices
static unsigned boundTexture = 0;  // bound to unit 0
static bool bBlendOn = false;      // GL_BLEND as set

// --- Matrix arithmetic --- (Mesa's, operation for operation, in float)
static void setIdentity(Matrix& a) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(a.m, identity, sizeof identity);
}

// product = a x b; product may be a.
static void multiply(float* product, const float* a, const float* b) {
    for (int i = 0; i < 4; i++) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; j++) {
            product[j * 4 + i] = ai0 * b[j * 4] + ai1 * b[j * 4 + 1] + ai2 * b[j * 4 + 2] + ai3 * b[j * 4 + 3];
        }
    }
}

static void translate(Matrix& a, float x, float y, float z) {
    float* m = a.m;
    for (int i = 0; i < 4; i++) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

static void scale(Matrix& a, float x, float y, float z) {
    float* m = a.m;
    for (int i = 0; i < 4; i++) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

// The rotation by `degrees` about (x, y, z), axis-aligned ones formed
// directly, as Mesa does.
static void rotate(Matrix& a, float degrees, float x, float y, float z) {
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
    multiply(a.m, a.m, r);
}

// GLU's normalize: the length through a double square root, as C forms it.
static void normalize(float v[3]) {
    const float r = static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (r == 0.0f) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

static void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// GLU's perspective, formed in double and multiplied in as floats.
static void perspective(Matrix& a, double fovy, double aspect, double zNear, double zFar) {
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
    multiply(a.m, a.m, m);
}

// GLU's look-at: the frame in float, then the eye moved to the origin.
static void lookAt(Matrix& a, double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                   double upX, double upY, double upZ) {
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
    multiply(a.m, a.m, m);
    translate(a, static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ));
}

static const float* currentMvp() {
    if (bMvpStale) {
        multiply(mvp.m, projection.m, modelview[depth].m);
        bMvpStale = false;
    }
    return mvp.m;
}

// A vertex to clip coordinates as GL's vertex program forms them: x times
// the first column, then y, z and w times the others added, one at a time.
static void toClip(const float* m, float x, float y, float z, float* out) {
    for (int i = 0; i < 4; i++) {
        float t = x * m[i];
        t = y * m[4 + i] + t;
        t = z * m[8 + i] + t;
        out[i] = m[12 + i] + t;
    }
}

// Clip coordinates to window coordinates, origin bottom-left, as the
// rasteriser natively receives them: divided by w, then scaled and moved in
// one fused step.
static void toWindow(const float* clip, float& x, float& y) {
    const float invW = 1.0f / clip[3];
    const float halfW = 0.5f * static_cast<float>(viewportW), halfH = 0.5f * static_cast<float>(viewportH);
    x = static_cast<float>(static_cast<double>(clip[0] * invW) * halfW + halfW);
    y = static_cast<float>(static_cast<double>(clip[1] * invW) * halfH + halfH);
}

// --- GL objects ---
static GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "the renderer's shader did not compile: %s\n", log);
    }
    return shader;
}

static void makeProgram() {
    program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "color");
    glBindAttribLocation(program, 2, "texCoord");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "texture"), 0);

    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
    batchVertices.reserve(4096 * kFloatsPerVertex);
    batchIndices.reserve(8192);
}

static void setBlend(bool bOn) {
    if (bOn == bBlendOn) return;
    bBlendOn = bOn;
    if (bOn) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

static void bindTexture(unsigned texture) {
    if (texture == boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
}

// --- The batch ---
static void flushBatch() {
    if (batchIndices.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVertices.size() * sizeof(float)),
                 batchVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndices.size() * sizeof(uint16_t)),
                 batchIndices.data(), GL_STREAM_DRAW);
    if (batchTexture) bindTexture(batchTexture);
    setBlend(bBatchBlend);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batchIndices.size()), GL_UNSIGNED_SHORT, nullptr);
    batchVertices.clear();
    batchIndices.clear();
    batchTexture = 0;
}

// Room for `vertices` more with this blending (and this texture, when not
// 0): the batch is drawn first when it has not.
static void prepare(size_t vertices, bool bBlend, unsigned texture) {
    if (bBlend != bBatchBlend || (texture && batchTexture && texture != batchTexture) ||
        batchVertices.size() / kFloatsPerVertex + vertices > kMaxBatchVertices) {
        flushBatch();
    }
    bBatchBlend = bBlend;
    if (texture) batchTexture = texture;
}

// The index the next vertex will have.
static uint16_t nextIndex() {
    return static_cast<uint16_t>(batchVertices.size() / kFloatsPerVertex);
}

static void pushVertex(const float* clip, float s = 0, float t = 0, float textured = 0) {
    batchVertices.insert(batchVertices.end(), clip, clip + 4);
    batchVertices.insert(batchVertices.end(), currentColor, currentColor + 4);
    batchVertices.push_back(s);
    batchVertices.push_back(t);
    batchVertices.push_back(textured);
}

// The window-pixel rectangles of the scratch list as two triangles each, in
// the current colour.
static void pushRects(const std::vector<RasterSpan>& rects) {
    const float sx = 2.0f / static_cast<float>(viewportW), sy = 2.0f / static_cast<float>(viewportH);
    for (const RasterSpan& r : rects) {
        prepare(4, false, 0);
        const uint16_t base = nextIndex();
        const float x0 = r.x0 * sx - 1, x1 = r.x1 * sx - 1, y0 = r.y0 * sy - 1, y1 = r.y1 * sy - 1;
        const float corners[4][4] = {{x0, y0, 0, 1}, {x1, y0, 0, 1}, {x1, y1, 0, 1}, {x0, y1, 0, 1}};
        for (const float* c : corners) pushVertex(c);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        batchIndices.insert(batchIndices.end(), quad, quad + 6);
    }
}

// Triangles of `mode` over the `count` clip-space vertices of clipScratch.
static void pushTriangles(GLenum mode, int count) {
    if (count < 3) return;
    const int triangles = mode == GL_TRIANGLES ? count / 3 : count - 2;
    auto corner = [mode](int tri, int k) {
        if (mode == GL_TRIANGLES) return tri * 3 + k;
        if (mode == GL_TRIANGLE_FAN) return k == 0 ? 0 : tri + k;
        return tri + k;  // GL_TRIANGLE_STRIP; the winding does not change what a triangle covers
    };
    if (static_cast<size_t>(count) <= kMaxBatchVertices) {
        prepare(count, false, 0);
        const uint16_t base = nextIndex();
        for (int i = 0; i < count; i++) pushVertex(&clipScratch[i * 4]);
        for (int t = 0; t < triangles; t++)
            for (int k = 0; k < 3; k++) batchIndices.push_back(static_cast<uint16_t>(base + corner(t, k)));
        return;
    }
    for (int t = 0; t < triangles; t++) {  // more vertices than one batch holds: each triangle on its own
        prepare(3, false, 0);
        for (int k = 0; k < 3; k++) {
            batchIndices.push_back(nextIndex());
            pushVertex(&clipScratch[corner(t, k) * 4]);
        }
    }
}

// The part of segment a-b inside the near and far planes (-w <= z <= w);
// false when none is.
static bool clipDepth(float* a, float* b) {
    for (const float side : {1.0f, -1.0f}) {  // z + w >= 0, then w - z >= 0
        const float da = a[3] + side * a[2], db = b[3] + side * b[2];
        if (da < 0 && db < 0) return false;
        if (da >= 0 && db >= 0) continue;
        const float t = da / (da - db);  // where a + t (b - a) meets the plane
        float* outside = da < 0 ? a : b;
        float meet[4];
        for (int i = 0; i < 4; i++) meet[i] = a[i] + t * (b[i] - a[i]);
        memcpy(outside, meet, sizeof meet);
    }
    return true;
}

static void pushSegment(const float* clipA, const float* clipB) {
    float a[4], b[4];
    memcpy(a, clipA, sizeof a);
    memcpy(b, clipB, sizeof b);
    if (!clipDepth(a, b) || a[3] <= 0 || b[3] <= 0) return;
    float ax, ay, bx, by;
    toWindow(a, ax, ay);
    toWindow(b, bx, by);
    lineSpans(ax, ay, bx, by, lineWidth, viewportW, viewportH, rasterScratch);
    pushRects(rasterScratch);
}

static void pushLines(GLenum mode, int count) {
    if (mode == GL_LINES) {
        for (int i = 0; i + 1 < count; i += 2) pushSegment(&clipScratch[i * 4], &clipScratch[(i + 1) * 4]);
        return;
    }
    for (int i = 0; i + 1 < count; i++) pushSegment(&clipScratch[i * 4], &clipScratch[(i + 1) * 4]);
    if (mode == GL_LINE_LOOP && count > 1) pushSegment(&clipScratch[(count - 1) * 4], &clipScratch[0]);
}

// GL discards a point whose centre lies outside the view volume.
static void pushPoints(int count) {
    for (int i = 0; i < count; i++) {
        const float* c = &clipScratch[i * 4];
        if (c[3] <= 0 || c[0] < -c[3] || c[0] > c[3] || c[1] < -c[3] || c[1] > c[3] || c[2] < -c[3] || c[2] > c[3])
            continue;
        float x, y;
        toWindow(c, x, y);
        rasterScratch.resize(1);
        if (pointSquare(x, y, pointSize, viewportW, viewportH, rasterScratch[0])) pushRects(rasterScratch);
    }
}

// --- Frame ---
void rendererSetupDefaults() {
    if (!program) makeProgram();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    bBlendOn = true;  // known from here on
    setBlend(false);
    setIdentity(projection);
    depth = 0;
    setIdentity(modelview[0]);
    bMvpStale = true;
}

void rendererViewport(int w, int h) {
    flushBatch();
    viewportW = w > 0 ? w : 1;
    viewportH = h > 0 ? h : 1;
    glViewport(0, 0, w, viewportH);
}

void rendererClear(const float rgba[4]) {
    flushBatch();
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void rendererSetupScreen(int w, int h) {
    const float halfH = 0.5f * h;
    const float halfW = 0.5f * w;
    const float dist = halfH / kTanHalfFovY;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    setIdentity(projection);
    perspective(projection, 60.0f, aspect, dist / 10.0f, dist * 10.0f);
    depth = 0;
    Matrix& m = modelview[0];
    setIdentity(m);
    lookAt(m, halfW, halfH, dist, halfW, halfH, 0, 0, 1, 0);
    scale(m, 1, -1, 1);
    translate(m, 0, static_cast<float>(-h), 0);
    bMvpStale = true;
}

void rendererFlush() {
    flushBatch();
}

// --- Matrices ---
void rendererTranslate(float x, float y, float z) {
    translate(modelview[depth], x, y, z);
    bMvpStale = true;
}

void rendererScale(float x, float y, float z) {
    scale(modelview[depth], x, y, z);
    bMvpStale = true;
}

void rendererRotate(float degrees, float axisX, float axisY, float axisZ) {
    rotate(modelview[depth], degrees, axisX, axisY, axisZ);
    bMvpStale = true;
}

void rendererPushMatrix() {
    if (depth + 1 == kMaxMatrixDepth) return;  // GL's stack overflow: nothing changes
    modelview[depth + 1] = modelview[depth];
    depth++;
}

void rendererPopMatrix() {
    if (depth == 0) return;  // GL's stack underflow: nothing changes
    depth--;
    bMvpStale = true;
}

// --- State ---
void rendererColor(float red, float green, float blue, float alpha) {
    currentColor[0] = red;
    currentColor[1] = green;
    currentColor[2] = blue;
    currentColor[3] = alpha;
}

void rendererLineWidth(float width) {
    if (width > 0) lineWidth = width;  // GL ignores other widths (GL_INVALID_VALUE)
}

void rendererPointSize(float size) {
    if (size > 0) pointSize = size;  // GL ignores other sizes (GL_INVALID_VALUE)
}

void rendererBeginSmoothing() {}

void rendererEndSmoothing() {}

// --- Drawing ---
void rendererDraw(GLenum mode, const float* vertices, int dims, int count) {
    if (count <= 0) return;
    const float* m = currentMvp();
    clipScratch.resize(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; i++) {
        const float* v = vertices + i * dims;
        toClip(m, v[0], v[1], dims == 3 ? v[2] : 0.0f, &clipScratch[i * 4]);
    }
    switch (mode) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_FAN:
    case GL_TRIANGLE_STRIP:
        pushTriangles(mode, count);
        break;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        pushLines(mode, count);
        break;
    case GL_POINTS:
        pushPoints(count);
        break;
    default:
        break;
    }
}

void rendererBitmapString(const char* text, float x, float y) {
    // The starting point as gluProject gives it natively (the matrices in
    // double), rounded to the nearest pixel.
    double in[4] = {x, y, 0, 1}, eye[4], clip[4];
    const float* mv = modelview[depth].m;
    for (int i = 0; i < 4; i++)
        eye[i] = in[0] * mv[i] + in[1] * mv[4 + i] + in[2] * mv[8 + i] + in[3] * static_cast<double>(mv[12 + i]);
    const float* p = projection.m;
    for (int i = 0; i < 4; i++)
        clip[i] = eye[0] * p[i] + eye[1] * p[4 + i] + eye[2] * p[8 + i] + eye[3] * static_cast<double>(p[12 + i]);
    if (clip[3] == 0.0) return;
    const double wx = (clip[0] / clip[3] * 0.5 + 0.5) * viewportW;
    const double wy = (clip[1] / clip[3] * 0.5 + 0.5) * viewportH;
    const int left = static_cast<int>(std::lround(wx));
    const int baseline = static_cast<int>(std::lround(wy));  // window rows count up from the bottom

    // Each glyph's set pixels, run by run, as glBitmap lights them natively.
    rasterScratch.clear();
    ofBitmapStringRuns(text, left, baseline, [](int x0, int y, int x1) {
        const RasterSpan r = {x0, y, x1, y + 1};
        if (r.x1 > 0 && r.y1 > 0 && r.x0 < viewportW && r.y0 < viewportH) rasterScratch.push_back(r);
    });
    pushRects(rasterScratch);
}

// --- Textures ---
unsigned rendererNewTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void rendererTextureImage(unsigned texture, int w, int h, const unsigned char* rgba) {
    if (texture == batchTexture) flushBatch();  // the batch samples the pixels it was given
    bindTexture(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void rendererDeleteTexture(unsigned texture) {
    if (texture == batchTexture) flushBatch();
    if (texture == boundTexture) boundTexture = 0;
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

int rendererMaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void rendererDrawTexture(unsigned texture, const float* corners, const float* texCoords, bool bBlend) {
    prepare(4, bBlend, texture);
    const float* m = currentMvp();
    const uint16_t base = nextIndex();
    for (int i = 0; i < 4; i++) {
        float clip[4];
        toClip(m, corners[i * 2], corners[i * 2 + 1], 0, clip);
        pushVertex(clip, texCoords[i * 2], texCoords[i * 2 + 1], 1);
    }
    const uint16_t fan[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                             base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
    batchIndices.insert(batchIndices.end(), fan, fan + 6);
}

// --- Read-back ---
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba) {
    flushBatch();
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
