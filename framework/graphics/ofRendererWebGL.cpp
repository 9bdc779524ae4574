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
#include "ofGraphics.h"    // ofBlendMode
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

enum class BatchKind { None, Spans, Textured, Triangles };  // Triangles: a mesh's, three vertices each, no indices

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
static int batchBlendMode = OF_BLENDMODE_DISABLED;  // how the batch is blended
static int blendMode = OF_BLENDMODE_DISABLED;       // as rendererBlendMode last set it
static std::vector<float> clipScratch;              // one draw's vertices in clip coordinates, 4 floats each
static std::vector<RasterSpan> rasterScratch;       // a draw's or a text's pixels

static GLuint spanProgram = 0;     // 0 until rendererSetupDefaults
static GLuint textureProgram = 0;
static GLint pixelToClipAt = -1;   // spanProgram's uniform
static GLuint vertexBuffer = 0;    // the batch's vertices
static GLuint indexBuffer = 0;     // quads' indices, made once
static unsigned boundTexture = 0;  // bound to unit 0
static int appliedBlendMode = -1;  // WebGL's blending as an ofBlendMode; -1 unknown
static GLuint usedProgram = 0;     // the program in use
static int pixelToClipW = 0;       // the viewport spanProgram's uniform was set for
static int pixelToClipH = 0;
static unsigned whiteTexture = 0;  // 1 x 1 opaque white: a mesh's colours without a texture
static unsigned framebufferBefore = 0;  // while drawing into a buffer: the one drawn into before,
static int viewportBeforeW = 0;         // its viewport,
static int viewportBeforeH = 0;
static TransformMatrix projectionBefore;  // and its projection
static unsigned boundFramebuffer = 0;     // the frame buffer drawn into; 0 the canvas
struct BufferNames {
    unsigned framebuffer, depth;  // a buffer and its depth renderbuffer, deleted together
};
static std::vector<BufferNames> buffers;  // every buffer made and not deleted
static std::vector<float> meshClip;       // a mesh's vertices in drawing order, clip coordinates
static std::vector<uint8_t> meshColours;  // and their colours, 4 bytes each
static std::vector<float> meshTexCoords;  // and texture coordinates
static std::vector<RasterSpan> oneSpan(1);  // a span drawn in a colour of its own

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

// WebGL's blending as an ofBlendMode, as GL's fixed function blends natively.
static void applyBlendMode(int mode) {
    if (mode == appliedBlendMode) return;
    if (mode == OF_BLENDMODE_DISABLED) {
        glDisable(GL_BLEND);
    } else {
        if (appliedBlendMode <= OF_BLENDMODE_DISABLED) glEnable(GL_BLEND);
        glBlendEquation(mode == OF_BLENDMODE_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
        rendererBlendFunc(mode);
    }
    appliedBlendMode = mode;
}

// How a textured draw blends: as the mode says, or by alpha when it is off and asked for.
static int texturedBlendMode(bool bAlphaOver) {
    return blendMode == OF_BLENDMODE_DISABLED && bAlphaOver ? OF_BLENDMODE_ALPHA : blendMode;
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
        applyBlendMode(batchBlendMode);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(spanVertices.size() / 4 * kQuadIndices), GL_UNSIGNED_SHORT,
                       nullptr);
    } else if ((batchKind == BatchKind::Textured || batchKind == BatchKind::Triangles) && !textureVertices.empty()) {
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
        applyBlendMode(batchBlendMode);
        if (batchKind == BatchKind::Textured) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(textureVertices.size() / 4 * kQuadIndices),
                           GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textureVertices.size()));
        }
    }
    spanVertices.clear();
    textureVertices.clear();
    batchKind = BatchKind::None;
    batchTexture = 0;
}

// Room for one more rectangle in the batch, blended as the mode says:
// drawn first when it holds other things, is blended otherwise, or is full.
static void prepareSpan() {
    if (batchKind != BatchKind::Spans || batchBlendMode != blendMode ||
        spanVertices.size() / 4 == static_cast<size_t>(kMaxBatchQuads)) {
        flushBatch();
        batchKind = BatchKind::Spans;
        batchBlendMode = blendMode;
    }
}

// Room for `vertices` more of `kind` (Textured: quads; Triangles: a mesh's)
// of `texture` with this blending.
static void prepareTextured(BatchKind kind, unsigned texture, int mode, size_t vertices) {
    if (batchKind != kind || texture != batchTexture || mode != batchBlendMode ||
        textureVertices.size() + vertices > static_cast<size_t>(kMaxBatchQuads) * 4) {
        flushBatch();
        batchKind = kind;
        batchTexture = texture;
        batchBlendMode = mode;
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

// What the models draw into: the canvas, whose rows run top-down as a
// window's, or a buffer, whose rows run bottom-up as a native frame buffer
// object's do; ties between pixels fall by them.
static RasterTarget rasterTarget() {
    return RasterTarget{viewportW, viewportH, boundFramebuffer ? RowOrder::BottomUp : RowOrder::TopDown};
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

// The vertices a, b, c of triangle t of a draw of `mode` (GL_TRIANGLES,
// GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN); a strip's odd triangles are not
// turned round, which only culling (off) would see.
static void triangleCorners(GLenum mode, int t, int& a, int& b, int& c) {
    a = mode == GL_TRIANGLES ? t * 3 : (mode == GL_TRIANGLE_FAN ? 0 : t);
    b = mode == GL_TRIANGLES ? t * 3 + 1 : t + 1;
    c = mode == GL_TRIANGLES ? t * 3 + 2 : t + 2;
}

// --- Frame ---
void rendererSetupDefaults() {
    if (!spanProgram) makeObjects();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    appliedBlendMode = -1;  // known from here on
    applyBlendMode(OF_BLENDMODE_DISABLED);
    blendMode = batchBlendMode = OF_BLENDMODE_DISABLED;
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
    screenMatrices(w, h, projection, modelview[depth]);  // as GL loads the top of the stack, whatever its depth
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

void rendererBlendMode(int mode) {
    blendMode = mode;  // the batch changes at the next thing drawn with other blending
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
        triangleSpans(RasterTriangles::List, clip, count, rasterTarget(), rasterScratch);
        break;
    case GL_TRIANGLE_FAN:
        triangleSpans(RasterTriangles::Fan, clip, count, rasterTarget(), rasterScratch);
        break;
    case GL_TRIANGLE_STRIP:
        triangleSpans(RasterTriangles::Strip, clip, count, rasterTarget(), rasterScratch);
        break;
    case GL_LINES:
        lineSpans(RasterLines::List, clip, count, lineWidth, rasterTarget(), rasterScratch);
        break;
    case GL_LINE_STRIP:
        lineSpans(RasterLines::Strip, clip, count, lineWidth, rasterTarget(), rasterScratch);
        break;
    case GL_LINE_LOOP:
        lineSpans(RasterLines::Loop, clip, count, lineWidth, rasterTarget(), rasterScratch);
        break;
    case GL_POINTS:
        pointSpans(clip, count, pointSize, rasterTarget(), rasterScratch);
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

void rendererDrawTexture(unsigned texture, const float* corners, const float* texCoords, bool bAlphaOver) {
    prepareTextured(BatchKind::Textured, texture, texturedBlendMode(bAlphaOver), 4);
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

// --- Off-screen buffers ---
unsigned rendererNewFramebuffer(unsigned texture, int w, int h) {
    flushBatch();
    GLuint framebuffer = 0, depthBuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A depth buffer, as the native buffers have (the native rasteriser
    // clips as the raster model says only with one).
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer);
    if (!bComplete) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depthBuffer);
        return 0;
    }
    buffers.push_back({framebuffer, depthBuffer});
    return framebuffer;
}

void rendererDeleteFramebuffer(unsigned framebuffer) {
    for (size_t i = 0; i < buffers.size(); i++) {
        if (buffers[i].framebuffer != framebuffer) continue;
        GLuint names[2] = {buffers[i].framebuffer, buffers[i].depth};
        glDeleteFramebuffers(1, &names[0]);
        glDeleteRenderbuffers(1, &names[1]);
        buffers.erase(buffers.begin() + static_cast<long>(i));
        return;
    }
}

void rendererBeginFramebuffer(unsigned framebuffer, int w, int h) {
    flushBatch();
    framebufferBefore = boundFramebuffer;
    viewportBeforeW = viewportW;
    viewportBeforeH = viewportH;
    projectionBefore = projection;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer = framebuffer;
    viewportW = w;
    viewportH = h;
    glViewport(0, 0, w, h);
    rendererSetupScreen(w, h);
}

void rendererEndFramebuffer() {
    flushBatch();
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferBefore);
    boundFramebuffer = framebufferBefore;
    viewportW = viewportBeforeW;
    viewportH = viewportBeforeH;
    glViewport(0, 0, viewportW, viewportH);
    projection = projectionBefore;
    bMvpStale = true;
}

void rendererReadFramebuffer(unsigned framebuffer, int w, int h, unsigned char* rgba) {
    flushBatch();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer);
}

// --- Meshes ---
// A mesh's triangles of its own colours or texture go to WebGL as triangles
// in clip coordinates (the colours interpolated by the browser, so a
// gradient may be a step off in a channel); everything else, as every
// other shape, becomes the native rasteriser's rectangles, a colour each.
void rendererDrawMesh(GLenum mode, const float* vertices, int count, const float* colors, const float* texCoords,
                      unsigned texture, const unsigned* indices, int indexCount) {
    const int n = indices ? indexCount : count;
    if (n <= 0) return;
    const float* m = currentMvp();
    meshClip.resize(static_cast<size_t>(n) * 4);
    meshColours.resize(static_cast<size_t>(n) * 4);
    meshTexCoords.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; i++) {
        const int v = indices ? static_cast<int>(indices[i]) : i;
        vertexToClip(m, vertices[v * 3], vertices[v * 3 + 1], vertices[v * 3 + 2], &meshClip[static_cast<size_t>(i) * 4]);
        for (int c = 0; c < 4; c++) meshColours[static_cast<size_t>(i) * 4 + c] = colors ? toByte(colors[v * 4 + c]) : currentBytes[c];
        if (texture && texCoords) {
            meshTexCoords[static_cast<size_t>(i) * 2] = texCoords[v * 2];
            meshTexCoords[static_cast<size_t>(i) * 2 + 1] = texCoords[v * 2 + 1];
        }
    }
    const bool bTriangles = mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
    uint8_t saved[4];
    memcpy(saved, currentBytes, sizeof saved);
    auto sameColour = [](const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 4) == 0; };

    if (bTriangles && (texture || colors)) {
        const int triangles = mode == GL_TRIANGLES ? n / 3 : n - 2;
        bool bFlat = !texture;
        for (int t = 0; t < triangles && bFlat; t++) {
            int a, b, c;
            triangleCorners(mode, t, a, b, c);
            bFlat = sameColour(&meshColours[a * 4], &meshColours[b * 4]) && sameColour(&meshColours[a * 4], &meshColours[c * 4]);
        }
        if (!bFlat) {
            if (!texture && !whiteTexture) {
                whiteTexture = rendererNewTexture();
                const unsigned char white[4] = {255, 255, 255, 255};
                rendererTextureImage(whiteTexture, 1, 1, white);
            }
            const unsigned sampled = texture ? texture : whiteTexture;
            const int blend = texture ? texturedBlendMode(true) : blendMode;
            for (int t = 0; t < triangles; t++) {
                int a, b, c;
                triangleCorners(mode, t, a, b, c);
                prepareTextured(BatchKind::Triangles, sampled, blend, 3);
                for (const int k : {a, b, c}) {
                    TextureVertex v;
                    memcpy(v.clip, &meshClip[static_cast<size_t>(k) * 4], sizeof v.clip);
                    v.s = texture ? meshTexCoords[static_cast<size_t>(k) * 2] : 0.5f;
                    v.t = texture ? meshTexCoords[static_cast<size_t>(k) * 2 + 1] : 0.5f;
                    memcpy(v.rgba, &meshColours[static_cast<size_t>(k) * 4], sizeof v.rgba);
                    textureVertices.push_back(v);
                }
            }
            return;
        }
        // Flat: each triangle's rectangles in its colour.
        for (int t = 0; t < triangles; t++) {
            int a, b, c;
            triangleCorners(mode, t, a, b, c);
            float tri[12];
            memcpy(tri, &meshClip[static_cast<size_t>(a) * 4], 16);
            memcpy(tri + 4, &meshClip[static_cast<size_t>(b) * 4], 16);
            memcpy(tri + 8, &meshClip[static_cast<size_t>(c) * 4], 16);
            memcpy(currentBytes, &meshColours[static_cast<size_t>(a) * 4], 4);
            triangleSpans(RasterTriangles::List, tri, 3, rasterTarget(), rasterScratch);
            pushSpans(rasterScratch);
        }
        memcpy(currentBytes, saved, sizeof saved);
        return;
    }
    if (bTriangles) {  // one colour for all: as any filled shape
        const RasterTriangles kind = mode == GL_TRIANGLES ? RasterTriangles::List
                                     : mode == GL_TRIANGLE_FAN ? RasterTriangles::Fan
                                                                : RasterTriangles::Strip;
        triangleSpans(kind, meshClip.data(), n, rasterTarget(), rasterScratch);
        pushSpans(rasterScratch);
        return;
    }
    if (mode == GL_POINTS) {
        for (int i = 0; i < n; i++) {
            memcpy(currentBytes, &meshColours[static_cast<size_t>(i) * 4], 4);
            pointSpans(&meshClip[static_cast<size_t>(i) * 4], 1, pointSize, rasterTarget(), rasterScratch);
            pushSpans(rasterScratch);
        }
        memcpy(currentBytes, saved, sizeof saved);
        return;
    }
    // Lines, segment by segment: a segment whose ends differ in colour is
    // coloured, column by column (row by row), as GL interpolates along it.
    const int segments = mode == GL_LINES ? n / 2 : (mode == GL_LINE_LOOP ? n : n - 1);
    const RasterTarget target = rasterTarget();
    const ViewportMap vp = viewportMap(target.w, target.h, target.rows);
    for (int sgm = 0; sgm < segments; sgm++) {
        const int a = mode == GL_LINES ? sgm * 2 : sgm, b = mode == GL_LINES ? sgm * 2 + 1 : (sgm + 1) % n;
        float seg[8];
        memcpy(seg, &meshClip[static_cast<size_t>(a) * 4], 16);
        memcpy(seg + 4, &meshClip[static_cast<size_t>(b) * 4], 16);
        lineSpans(RasterLines::List, seg, 2, lineWidth, target, rasterScratch);
        const uint8_t* ca = &meshColours[static_cast<size_t>(a) * 4];
        const uint8_t* cb = &meshColours[static_cast<size_t>(b) * 4];
        if (sameColour(ca, cb)) {
            memcpy(currentBytes, ca, 4);
            pushSpans(rasterScratch);
            continue;
        }
        float da[2], db[2];
        clipToDevice(seg, vp, da);
        clipToDevice(seg + 4, vp, db);
        // The ends in window pixels, as the spans are.
        const bool bFlipped = vp.rows == RowOrder::TopDown;
        const float ay = bFlipped ? static_cast<float>(viewportH) - da[1] : da[1];
        const float by = bFlipped ? static_cast<float>(viewportH) - db[1] : db[1];
        const bool bXMajor = std::fabs(db[0] - da[0]) >= std::fabs(by - ay);
        for (const RasterSpan& r : rasterScratch) {
            const float centre = bXMajor ? 0.5f * (r.x0 + r.x1) : 0.5f * (r.y0 + r.y1);
            const float from = bXMajor ? da[0] : ay, to = bXMajor ? db[0] : by;
            float t = to != from ? (centre - from) / (to - from) : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            for (int c = 0; c < 4; c++) currentBytes[c] = static_cast<uint8_t>(std::lround(ca[c] + t * (cb[c] - ca[c])));
            oneSpan[0] = r;
            pushSpans(oneSpan);
        }
    }
    memcpy(currentBytes, saved, sizeof saved);
}

// --- Read-back ---
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba) {
    flushBatch();
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
