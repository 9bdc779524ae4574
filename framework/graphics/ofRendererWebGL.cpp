// The drawing funnel in the page (ofRenderer.h): the framework's own WebGL 1
// renderer. Every WebGL call crosses from the page into the browser's GPU
// process, so nothing is drawn at once: the renderer keeps the matrices
// itself, transforms each vertex on the CPU with the float arithmetic GL's
// fixed function uses natively (ofTransformModel.h), and appends quads to one
// batch, which goes to WebGL as one draw when the kind of quad, the texture or
// the blending changes, before a read-back, and at the end of the frame. The
// colour goes with each vertex, so a colour change costs nothing.
//
// Lines, points, filled shapes and text become whole-pixel rectangles, the
// very pixels the native rasteriser covers (ofRasterModel.h): WebGL has no
// wide lines on most browsers, and rasterises its own lines, points and
// triangle edges its own way (with a subpixel precision of its own), but every
// rasteriser covers a whole-pixel rectangle alike. Their vertices are compact:
// window pixels as shorts and the colour as 4 bytes (exact for the 0..255
// components the framework sets; the native renderer also writes 8 bits a
// channel). Textured quads (images) keep their clip coordinates, so the
// browser places them as GL does. Text is GLUT's 8 x 13 font drawn as
// rectangles, from freeglut's font data (ofBitmapFont.h).
//
// WebGL has no line smoothing: smoothed lines are drawn aliased.
#define GL_GLEXT_PROTOTYPES  // GL 2 entry points: WebGL's own calls
#include "ofRenderer.h"

#include "ofBitmapFont.h"  // GLUT_BITMAP_8_BY_13's glyphs as runs
#include "ofRasterModel.h"
#include "ofTransformModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// --- Constants ---
static const int kBitmapLineHeight = 14;          // of the 8 x 13 font
static const int kMaxMatrixDepth = 32;            // model-view stack, GL's (Mesa's) depth
static const int kMaxBatchQuads = 65536 / 4;      // 16-bit indices
static const int kQuadIndices = 6;                // two triangles, 0 1 2 and 0 2 3

// Rectangles: window pixels to clip coordinates.
static const char* const kSpanVertexShader = R"glsl(
attribute vec2 pixel;     // window pixels, whole numbers
attribute vec4 color;     // 0..1, from bytes
uniform vec2 pixelToClip; // 2 / the viewport's size
varying vec4 vColor;
void main() {
    vColor = color;
    gl_Position = vec4(pixel * pixelToClip - 1.0, 0.0, 1.0);
}
)glsl";

static const char* const kSpanFragmentShader = R"glsl(
precision mediump float;
varying vec4 vColor;
void main() {
    gl_FragColor = vColor;
}
)glsl";

// Textured quads: clip coordinates from the CPU; GL's texture environment
// GL_MODULATE, the texel times the colour.
static const char* const kTextureVertexShader = R"glsl(
attribute vec4 position;  // clip coordinates, transformed on the CPU
attribute vec4 color;
attribute vec2 texCoord;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() {
    vColor = color;
    vTexCoord = texCoord;
    gl_Position = position;
}
)glsl";

static const char* const kTextureFragmentShader = R"glsl(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D texture;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() {
    gl_FragColor = vColor * texture2D(texture, vTexCoord);
}
)glsl";

// --- Records ---
// A rectangle's corner: window pixels and the colour.
struct SpanVertex {
    int16_t x, y;
    uint8_t rgba[4];
};

// A textured quad's corner.
struct TextureVertex {
    float clip[4];
    float s, t;
    uint8_t rgba[4];
};

enum class BatchKind { None, Spans, Textured };

// --- State ---
static TransformMatrix projection;                  // GL_PROJECTION
static TransformMatrix modelview[kMaxMatrixDepth];  // GL_MODELVIEW's stack, [depth] on top
static int depth = 0;                               // entries above the bottom of the stack
static TransformMatrix mvp;                         // projection x model-view, as GL forms it for the vertex program
static bool bMvpStale = true;                       // a matrix changed since mvp was formed
static int viewportW = 1;                           // the viewport, window pixels
static int viewportH = 1;
static uint8_t currentBytes[4] = {255, 255, 255, 255};  // the colour, 0..255 as the colour buffer keeps it
static float lineWidth = 1;                         // pixels
static float pointSize = 1;                         // pixels across

static BatchKind batchKind = BatchKind::None;       // what the batch holds
static std::vector<SpanVertex> spanVertices;        // four a rectangle
static std::vector<TextureVertex> textureVertices;  // four a textured quad
static unsigned batchTexture = 0;                   // the texture the textured batch samples
static bool bBatchBlend = false;                    // the textured batch is blended (source alpha over)
static std::vector<float> clipScratch;              // one draw's vertices in clip coordinates, 4 floats each
static std::vector<RasterSpan> rasterScratch;       // a draw's or a text's pixels

static GLuint spanProgram = 0;     // 0 until rendererSetupDefaults
static GLuint textureProgram = 0;
static GLint pixelToClipAt = -1;   // spanProgram's uniform
static GLuint vertexBuffer = 0;    // the batch's vertices
static GLuint indexBuffer = 0;     // quads' indices, made once
static unsigned boundTexture = 0;  // bound to unit 0
static bool bBlendOn = false;      // GL_BLEND as set
static GLuint usedProgram = 0;     // the program in use
static int pixelToClipW = 0;       // the viewport spanProgram's uniform was set for
static int pixelToClipH = 0;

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

// A program of the two shaders, its attributes at locations 0, 1, 2 in the
// order given (a null name: none).
static GLuint link(const char* vertexSource, const char* fragmentSource, const char* const attributes[3]) {
    const GLuint p = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    for (GLuint i = 0; i < 3; i++) {
        if (attributes[i]) glBindAttribLocation(p, i, attributes[i]);
    }
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
}

static void makeObjects() {
    static const char* const spanAttributes[3] = {"pixel", "color", nullptr};
    static const char* const textureAttributes[3] = {"position", "color", "texCoord"};
    spanProgram = link(kSpanVertexShader, kSpanFragmentShader, spanAttributes);
    textureProgram = link(kTextureVertexShader, kTextureFragmentShader, textureAttributes);
    pixelToClipAt = glGetUniformLocation(spanProgram, "pixelToClip");
    glUseProgram(textureProgram);
    glUniform1i(glGetUniformLocation(textureProgram, "texture"), 0);
    usedProgram = textureProgram;

    // Every batch is quads: one index buffer for the most a batch holds.
    std::vector<uint16_t> indices(static_cast<size_t>(kMaxBatchQuads) * kQuadIndices);
    for (int q = 0; q < kMaxBatchQuads; q++) {
        const uint16_t base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[kQuadIndices] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                             base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        memcpy(&indices[static_cast<size_t>(q) * kQuadIndices], quad, sizeof quad);
    }
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    spanVertices.reserve(4096 * 4);
    textureVertices.reserve(64 * 4);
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

static void useProgram(GLuint p) {
    if (p == usedProgram) return;
    glUseProgram(p);
    usedProgram = p;
}

// --- The batch ---
static void flushBatch() {
    if (batchKind == BatchKind::Spans && !spanVertices.empty()) {
        useProgram(spanProgram);
        if (pixelToClipW != viewportW || pixelToClipH != viewportH) {
            glUniform2f(pixelToClipAt, 2.0f / static_cast<float>(viewportW), 2.0f / static_cast<float>(viewportH));
            pixelToClipW = viewportW;
            pixelToClipH = viewportH;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spanVertices.size() * sizeof(SpanVertex)),
                     spanVertices.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(SpanVertex);
        glVertexAttribPointer(0, 2, GL_SHORT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SpanVertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(SpanVertex, rgba)));
        glDisableVertexAttribArray(2);
        setBlend(false);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(spanVertices.size() / 4 * kQuadIndices), GL_UNSIGNED_SHORT,
                       nullptr);
    } else if (batchKind == BatchKind::Textured && !textureVertices.empty()) {
        useProgram(textureProgram);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureVertices.size() * sizeof(TextureVertex)),
                     textureVertices.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(TextureVertex);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TextureVertex, clip)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(TextureVertex, rgba)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(TextureVertex, s)));
        bindTexture(batchTexture);
        setBlend(bBatchBlend);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(textureVertices.size() / 4 * kQuadIndices),
                       GL_UNSIGNED_SHORT, nullptr);
    }
    spanVertices.clear();
    textureVertices.clear();
    batchKind = BatchKind::None;
    batchTexture = 0;
}

// Room for one more rectangle in the batch: drawn first when it holds
// textured quads or is full.
static void prepareSpan() {
    if (batchKind != BatchKind::Spans || spanVertices.size() / 4 == static_cast<size_t>(kMaxBatchQuads)) {
        flushBatch();
        batchKind = BatchKind::Spans;
    }
}

// Room for one more textured quad of `texture` with this blending.
static void prepareTextured(unsigned texture, bool bBlend) {
    if (batchKind != BatchKind::Textured || texture != batchTexture || bBlend != bBatchBlend ||
        textureVertices.size() / 4 == static_cast<size_t>(kMaxBatchQuads)) {
        flushBatch();
        batchKind = BatchKind::Textured;
        batchTexture = texture;
        bBatchBlend = bBlend;
    }
}

// The window-pixel rectangles `spans` in the current colour.
static void pushSpans(const std::vector<RasterSpan>& spans) {
    for (const RasterSpan& r : spans) {
        prepareSpan();
        const int16_t x0 = static_cast<int16_t>(r.x0), x1 = static_cast<int16_t>(r.x1);
        const int16_t y0 = static_cast<int16_t>(r.y0), y1 = static_cast<int16_t>(r.y1);
        const uint8_t* c = currentBytes;
        const SpanVertex corners[4] = {{x0, y0, {c[0], c[1], c[2], c[3]}},
                                       {x1, y0, {c[0], c[1], c[2], c[3]}},
                                       {x1, y1, {c[0], c[1], c[2], c[3]}},
                                       {x0, y1, {c[0], c[1], c[2], c[3]}}};
        spanVertices.insert(spanVertices.end(), corners, corners + 4);
    }
}

static const float* currentMvp() {
    if (bMvpStale) {
        matrixMultiply(mvp.m, projection.m, modelview[depth].m);
        bMvpStale = false;
    }
    return mvp.m;
}

// A colour component as the colour buffer stores it: 0..1 to 0..255, nearest.
static uint8_t toByte(float f) {
    const float clamped = f < 0 ? 0 : (f > 1 ? 1 : f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// --- Frame ---
void rendererSetupDefaults() {
    if (!spanProgram) makeObjects();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    bBlendOn = true;  // known from here on
    setBlend(false);
    matrixIdentity(projection);
    depth = 0;
    matrixIdentity(modelview[0]);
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
    depth = 0;
    screenMatrices(w, h, projection, modelview[0]);
    bMvpStale = true;
}

void rendererFlush() {
    flushBatch();
}

// --- Matrices ---
void rendererTranslate(float x, float y, float z) {
    matrixTranslate(modelview[depth], x, y, z);
    bMvpStale = true;
}

void rendererScale(float x, float y, float z) {
    matrixScale(modelview[depth], x, y, z);
    bMvpStale = true;
}

void rendererRotate(float degrees, float axisX, float axisY, float axisZ) {
    matrixRotate(modelview[depth], degrees, axisX, axisY, axisZ);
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
    currentBytes[0] = toByte(red);
    currentBytes[1] = toByte(green);
    currentBytes[2] = toByte(blue);
    currentBytes[3] = toByte(alpha);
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
        vertexToClip(m, v[0], v[1], dims == 3 ? v[2] : 0.0f, &clipScratch[static_cast<size_t>(i) * 4]);
    }
    const float* clip = clipScratch.data();
    switch (mode) {
    case GL_TRIANGLES:
        triangleSpans(RasterTriangles::List, clip, count, viewportW, viewportH, rasterScratch);
        break;
    case GL_TRIANGLE_FAN:
        triangleSpans(RasterTriangles::Fan, clip, count, viewportW, viewportH, rasterScratch);
        break;
    case GL_TRIANGLE_STRIP:
        triangleSpans(RasterTriangles::Strip, clip, count, viewportW, viewportH, rasterScratch);
        break;
    case GL_LINES:
        lineSpans(RasterLines::List, clip, count, lineWidth, viewportW, viewportH, rasterScratch);
        break;
    case GL_LINE_STRIP:
        lineSpans(RasterLines::Strip, clip, count, lineWidth, viewportW, viewportH, rasterScratch);
        break;
    case GL_LINE_LOOP:
        lineSpans(RasterLines::Loop, clip, count, lineWidth, viewportW, viewportH, rasterScratch);
        break;
    case GL_POINTS:
        pointSpans(clip, count, pointSize, viewportW, viewportH, rasterScratch);
        break;
    default:
        return;
    }
    pushSpans(rasterScratch);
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
    pushSpans(rasterScratch);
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
    prepareTextured(texture, bBlend);
    const float* m = currentMvp();
    for (int i = 0; i < 4; i++) {
        TextureVertex v;
        vertexToClip(m, corners[i * 2], corners[i * 2 + 1], 0, v.clip);
        v.s = texCoords[i * 2];
        v.t = texCoords[i * 2 + 1];
        memcpy(v.rgba, currentBytes, sizeof v.rgba);
        textureVertices.push_back(v);
    }
}

// --- Read-back ---
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba) {
    flushBatch();
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
