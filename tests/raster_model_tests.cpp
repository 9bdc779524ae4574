// The raster model (ofRasterModel.h) against the rasteriser it models: seeded
// random lines, points, strips, loops and filled triangles (alone, as fans,
// strips and lists, and as the framework's circles, rectangles and
// tessellated shapes) drawn one at a time in the real test window, and in
// off-screen buffers as the framework makes them, each read back and
// compared pixel for pixel with the model's rectangles.
//
// The drawing area is a viewport at the top of the window (1024 x 512, and
// 256 x 128 where clipping is to be frequent; under the framework's
// perspective also its own size and odd ones), with the scissor on it, so
// that it rasterises as a canvas of that size would: its device rows (y
// down) are the window's top ones; or all of a buffer of one of those sizes,
// whose device rows run up. Two projections feed it:
// - an orthographic one that maps a vertex to the window coordinate it names
//   exactly (both sizes are powers of two and every coordinate here is a
//   multiple of 1/1024), so that the cases can put ends and edges on ties;
// - the framework's own (rendererSetupScreen: a perspective camera, w the
//   camera's distance) after random transforms as sketches make them, where
//   every case first checks through feedback that GL has its vertices where
//   the transform model says.
// Each fragment of a line or point adds 32 to the red channel, so a pixel
// drawn twice (two segments of a strip) reads 64, and each of a filled
// triangle 1 (overlapping triangles of a draw may cover a pixel many times);
// an occlusion query counts every fragment, so that pixels outside the part
// read back are accounted for too.
#define GL_GLEXT_PROTOTYPES  // glBeginQuery and the other query calls (OpenGL 1.5), glBindFramebuffer
#include "GlFeedback.h"
#include "ModelledTransforms.h"
#include "OffscreenBuffer.h"
#include "ofGraphics.h"
#include "ofRasterModel.h"
#include "ofRenderer.h"
#include "ofTransformModel.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A viewport at the top of the window, pixels; or all of an off-screen
// buffer of its size (rows bottom-up).
struct Viewport {
    int w, h;
    RowOrder rows = RowOrder::TopDown;
    int y() const { return rows == RowOrder::TopDown ? kWinH - h : 0; }  // its bottom row in what is read
    RasterTarget target() const { return RasterTarget{w, h, rows}; }
    // The GL window y of device y `d` (pixels).
    float windowY(float d) const { return rows == RowOrder::TopDown ? static_cast<float>(h) - d : d; }
};
const Viewport kLarge{1024, 512};
const Viewport kSmall{256, 128};
// Under the framework's projection: the window's size, and odd ones.
const Viewport kPerspectiveViewports[] = {{1024, 768}, {700, 480}, {641, 479}, {333, 217}};
const int kStep = 32;              // what one fragment of a line or point adds to a pixel's red, 0..255
const int kFillStep = 1;           // and of a filled triangle, where many may overlap
const float kGrid = 1.0f / 1024;   // every coordinate is a multiple of this (exact in clip space)
const int kMaxReported = 8;        // failing cases described in full; the rest are counted

// So many random cases in that viewport.
struct Batch {
    Viewport vp;
    int count;
};

// A part of the viewport, in its own pixels (origin bottom-left).
struct Region {
    int x0, y0, x1, y1;  // half-open
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

// The part of `r` inside the viewport; empty (0 x 0) when none is.
Region clampToViewport(Region r, const Viewport& vp) {
    const Region in{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, vp.w), std::min(r.y1, vp.h)};
    return in.x0 < in.x1 && in.y0 < in.y1 ? in : Region{0, 0, 0, 0};
}

// What one draw lit: the fragment count and how often each pixel of `part` was drawn.
struct Coverage {
    long fragments = 0;
    Region part{0, 0, 0, 0};
    std::vector<int> counts;  // row after row from the bottom
    int at(int x, int y) const { return counts[static_cast<size_t>(y - part.y0) * part.w() + (x - part.x0)]; }
};

// The model's side: the runs, as the counts of `part` and their total area.
Coverage modelled(const std::vector<RasterSpan>& spans, const Region& part) {
    Coverage c;
    c.part = part;
    c.counts.assign(static_cast<size_t>(part.w()) * part.h(), 0);
    for (const RasterSpan& s : spans) {
        c.fragments += static_cast<long>(s.x1 - s.x0) * (s.y1 - s.y0);
        for (int y = std::max(s.y0, part.y0); y < std::min(s.y1, part.y1); y++) {
            for (int x = std::max(s.x0, part.x0); x < std::min(s.x1, part.x1); x++) {
                c.counts[static_cast<size_t>(y - part.y0) * part.w() + (x - part.x0)]++;
            }
        }
    }
    return c;
}

// The rasteriser's side: clear, draw with each fragment adding `step` to
// the red, count the fragments, read `part` back. A pixel that is not a whole
// number of steps reads as -1 (never modelled).
Coverage drawn(const std::function<void()>& draw, const Region& part, const Viewport& vp, GLuint query,
               int step = kStep) {
    glColor4ub(static_cast<GLubyte>(step), static_cast<GLubyte>(step), static_cast<GLubyte>(step), 255);
    glClear(GL_COLOR_BUFFER_BIT);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint fragments = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
    Coverage c;
    c.fragments = fragments;
    c.part = part;
    std::vector<GLubyte> red(static_cast<size_t>(part.w()) * part.h());
    if (!red.empty()) {
        glReadPixels(part.x0, part.y0 + vp.y(), part.w(), part.h(), GL_RED, GL_UNSIGNED_BYTE, red.data());
    }
    for (GLubyte v : red) c.counts.push_back(v % step ? -1 : v / step);
    return c;
}

// The bounding box of `spans` and of `guard` together, inside the viewport.
Region partToRead(const std::vector<RasterSpan>& spans, Region guard, const Viewport& vp) {
    for (const RasterSpan& s : spans) {
        guard.x0 = std::min(guard.x0, s.x0);
        guard.y0 = std::min(guard.y0, s.y0);
        guard.x1 = std::max(guard.x1, s.x1);
        guard.y1 = std::max(guard.y1, s.y1);
    }
    return clampToViewport(guard, vp);
}

// Counts the cases and describes the first few that differ.
struct Tally {
    const char* what;  // the kind of case, for the messages
    int nCases = 0;
    int nMatched = 0;

    explicit Tally(const char* kind) : what(kind) {}
    ~Tally() {
        printf("[ raster ] %s: %d cases, %d matched\n", what, nCases, nMatched);
        fflush(stdout);
    }

    // Lines and points: every pixel as often as GL draws it.
    void check(const std::string& description, const Coverage& model, const Coverage& gl) {
        compare(description, model, gl, [](int m, int g) { return m == g; }, model.fragments == gl.fragments);
    }

    // Filled triangles: the pixels GL lights, each in one rectangle of the
    // model's (when `bOneCall`: one draw's rectangles never overlap), and no
    // fragment of GL's outside the part read.
    void checkCover(const std::string& description, const Coverage& model, const Coverage& gl, bool bOneCall) {
        long glInPart = 0;
        for (int v : gl.counts) glInPart += std::max(v, 0);
        compare(
            description, model, gl,
            [bOneCall](int m, int g) { return g >= 0 && (m > 0) == (g > 0) && (!bOneCall || m <= 1); },
            gl.fragments == glInPart);
    }

    template <class Same>
    void compare(const std::string& description, const Coverage& model, const Coverage& gl, Same same,
                 bool bFragmentsAgree) {
        nCases++;
        std::ostringstream diff;
        int differing = 0;
        for (int y = model.part.y0; y < model.part.y1; y++) {
            for (int x = model.part.x0; x < model.part.x1; x++) {
                if (same(model.at(x, y), gl.at(x, y))) continue;
                if (differing++ >= 12) continue;
                diff << " (" << x << ", " << y << "): model " << model.at(x, y) << ", GL " << gl.at(x, y);
            }
        }
        if (differing == 0 && bFragmentsAgree) {
            nMatched++;
            return;
        }
        if (nCases - nMatched > kMaxReported) return;
        const Region& r = model.part;
        ADD_FAILURE() << what << " " << description << ": " << differing << " pixels differ in [" << r.x0 << ", "
                      << r.x1 << ") x [" << r.y0 << ", " << r.y1 << "), fragments model " << model.fragments
                      << ", GL " << gl.fragments << ";" << diff.str();
    }
};

// --- Coordinates ---
// The kinds of position that decide ties: pixel centres, edges, corners,
// the diamond's own corners and edges (quarters), the subpixel grid, and
// anything else on the fine grid.
float fractionOfKind(std::mt19937& rng) {
    switch (rng() % 7) {
    case 0: return 0.5f;                                          // centre
    case 1: return 0.0f;                                          // edge or corner
    case 2: return (rng() % 2) ? 0.25f : 0.75f;                   // on a diamond edge with a quarter on the other axis
    case 3: return static_cast<float>(rng() % 256) / 256;         // subpixel grid
    case 4: return 0.5f + ((rng() % 2) ? 1.0f : -1.0f) / 512;     // half a subpixel off a centre: a snapping tie
    default: return static_cast<float>(rng() % 1024) * kGrid;     // anywhere on the fine grid
    }
}

// A coordinate in -margin..extent+margin, of a random kind.
float coordinate(std::mt19937& rng, int extent, int margin) {
    const int whole = static_cast<int>(rng() % static_cast<unsigned>(extent + 2 * margin)) - margin;
    return static_cast<float>(whole) + fractionOfKind(rng);
}

// A step of a random length, of a random kind: mostly short, where the end
// rules show, sometimes across the window.
float step(std::mt19937& rng) {
    const unsigned r = rng() % 10;
    const int reach = r < 4 ? 3 : r < 8 ? 40 : 1200;
    const float whole = static_cast<float>(static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)) - reach);
    const float part = fractionOfKind(rng);
    return (rng() % 2) ? whole + part : whole - part;
}

// Drawing-space vertices, 3 floats each, as text.
std::string describeVertices(const std::vector<float>& xyz) {
    std::ostringstream os;
    os.precision(9);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        os << " (" << xyz[i] << ", " << xyz[i + 1];
        if (xyz[i + 2] != 0) os << ", " << xyz[i + 2];
        os << ")";
    }
    return os.str();
}

// (x, y) pairs as drawing-space vertices in the plane z = 0.
std::vector<float> inPlane(const std::vector<float>& xy) {
    std::vector<float> xyz;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) xyz.insert(xyz.end(), {xy[i], xy[i + 1], 0.0f});
    return xyz;
}

float pickWidth(std::mt19937& rng) {
    static const float kWidths[] = {1, 2, 3, 5, 8, 1, 2, 3, 5, 8, 0.5f, 1.49f, 1.5f, 2.5f, 4.6f};
    return kWidths[rng() % (sizeof kWidths / sizeof kWidths[0])];
}

// --- The framework's tessellation, for the model ---
// One primitive the tessellator hands out: GL's mode and its vertices.
struct TessPrimitive {
    GLenum mode;
    std::vector<float> xyz;
};
std::vector<TessPrimitive> tessPrimitives;            // what the tessellator of the current shape gave
std::vector<std::array<double, 3>> tessCombined;      // the vertices it made at crossings
void GLAPIENTRY onTessBegin(GLenum mode) {
    tessPrimitives.push_back(TessPrimitive{mode, {}});
}
void GLAPIENTRY onTessVertex(void* data) {
    const double* v = static_cast<const double*>(data);
    tessPrimitives.back().xyz.insert(tessPrimitives.back().xyz.end(),
                                     {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
}
void GLAPIENTRY onTessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
    tessCombined.push_back({coords[0], coords[1], coords[2]});
    *out = tessCombined.back().data();
}

// The primitives GLU makes of the closed outline through `xy`, with the
// settings ofBeginShape gives it (the odd rule, no tolerance, the plane z = 0).
std::vector<TessPrimitive> tessellate(const std::vector<float>& xy) {
    std::vector<std::array<double, 3>> points;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back({xy[i], xy[i + 1], 0});
    points.push_back(points.front());  // ofEndShape(true) repeats the first vertex
    tessPrimitives.clear();
    tessCombined.clear();
    tessCombined.reserve(4096);  // the tessellator keeps pointers into it
    GLUtesselator* t = gluNewTess();
    gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(onTessBegin));
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(onTessVertex));
    gluTessCallback(t, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(onTessCombine));
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessProperty(t, GLU_TESS_BOUNDARY_ONLY, 0.0);
    gluTessProperty(t, GLU_TESS_TOLERANCE, 0.0);
    gluTessNormal(t, 0, 0, 1);
    gluTessBeginPolygon(t, nullptr);
    gluTessBeginContour(t);
    for (auto& p : points) gluTessVertex(t, p.data(), p.data());
    gluTessEndContour(t);
    gluTessEndPolygon(t);
    gluDeleteTess(t);
    return tessPrimitives;
}

RasterTriangles fillMode(GLenum mode) {
    return mode == GL_TRIANGLE_FAN ? RasterTriangles::Fan
                                   : mode == GL_TRIANGLE_STRIP ? RasterTriangles::Strip : RasterTriangles::List;
}

RasterLines lineMode(GLenum mode) {
    return mode == GL_LINES ? RasterLines::List : mode == GL_LINE_LOOP ? RasterLines::Loop : RasterLines::Strip;
}

// A GL_TRIANGLES draw of the driver's own kind in viewport `vp`: the
// rectangle (X0, Y0) (X0, Y1) (X1, Y1), (X1, Y0) (X1, Y1) (X0, Y0), in either
// direction round, and a third triangle along one row. Case i % 5 chooses:
// 0 that, 1 no rectangle, 2 a third triangle not flat, 3 a vertex outside,
// 4 one or two vertices more.
std::vector<float> nineVertexList(std::mt19937& rng, const Viewport& vp, int i) {
    const float x0 = coordinate(rng, vp.w, 4), y0 = coordinate(rng, vp.h, 4);
    // Corners on snapping ties half the time, where the two roundings part.
    auto corner = [&](float c) { return rng() % 2 ? std::floor(c) + 0.5f + 1.0f / 512 : c + fractionOfKind(rng); };
    const float x1 = corner(x0 + static_cast<float>(rng() % 40) - 10), y1 = corner(y0 + static_cast<float>(rng() % 40) - 10);
    std::vector<float> xyz = {x0, y0, 0, x0, y1, 0, x1, y1, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0};
    if (i % 5 == 1) xyz[0] += 0.25f;  // no rectangle: nothing is drawn
    const float flatY = rng() % 2 ? y0 : coordinate(rng, vp.h, 0);
    xyz.insert(xyz.end(), {x0, flatY, 0, x1 + 3, flatY, 0, (x0 + x1) / 2, flatY, 0});
    if (i % 5 == 2) xyz[25] += 1;  // the third triangle not flat: the triangles
    if (i % 5 == 3) xyz[24] = -5000;  // one vertex outside: the triangles
    if (i % 5 == 4) {  // 10 or 11 vertices: the 9 of them
        for (int k = 0; k < 1 + static_cast<int>(rng() % 2); k++) xyz.insert(xyz.end(), {x0, y0, 0});
    }
    return xyz;
}

class RasterModelTest : public testing::Test {
protected:
    void SetUp() override {
        useViewport(kLarge);  // the scissor on it too
        // Aliased, unstippled, untextured; every fragment adds kStep.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor4ub(kStep, kStep, kStep, 255);
        glClearColor(0, 0, 0, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows of one byte per pixel, unpadded
        glGenQueries(1, &query);
        ofFill();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void TearDown() override {
        glDeleteQueries(1, &query);
        OffscreenBuffer::unbind();
        buffers.clear();
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glViewport(0, 0, kWinW, kWinH);
        glLineWidth(1);
        glPointSize(1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Viewport and scissor on `v`; for a buffer's, the viewport on all of an
    // off-screen buffer of its size, made as the framework makes them (a
    // colour texture and a depth buffer), and no scissor, as ofFbo draws.
    void placeViewport(const Viewport& v) {
        vp = v;
        if (vp.rows == RowOrder::BottomUp) {
            buffers.of(vp.w, vp.h).bind();
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        OffscreenBuffer::unbind();
        glViewport(0, vp.y(), vp.w, vp.h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, vp.y(), vp.w, vp.h);
    }

    // The orthographic projection: window coordinates straight to clip coordinates.
    void useViewport(const Viewport& v) {
        placeViewport(v);
        const GLfloat o[16] = {2.0f / vp.w, 0, 0, 0, 0, 2.0f / vp.h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        memcpy(ortho, o, sizeof ortho);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(ortho);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        bPerspective = false;
    }

    // The framework's projection for `v`, then up to `maxSteps` random transforms.
    void usePerspective(const Viewport& v, std::mt19937& rng, int maxSteps) {
        placeViewport(v);
        transforms.setupScreen(vp.w, vp.h);
        const int n = maxSteps > 0 ? static_cast<int>(rng() % static_cast<unsigned>(maxSteps + 1)) : 0;
        for (int i = 0; i < n; i++) transforms.randomStep(rng, vp.w, vp.h);
        bPerspective = true;
    }

    // The clip coordinates of drawing-space vertices (3 floats each), as GL forms them.
    std::vector<float> clipsOf(const std::vector<float>& xyz) {
        std::vector<float> clip(xyz.size() / 3 * 4);
        for (size_t i = 0; i < xyz.size() / 3; i++) {
            if (bPerspective) {
                transforms.clip(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], &clip[4 * i]);
            } else {
                vertexToClip(ortho, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], &clip[4 * i]);
            }
        }
        return clip;
    }

    // What the case's description adds: the viewport, and the transforms.
    std::string context() const {
        std::ostringstream os;
        os << " in " << vp.w << " x " << vp.h << (vp.rows == RowOrder::BottomUp ? " buffer" : "");
        if (bPerspective) os << " after setupScreen " << transforms.description();
        return os.str();
    }

    // The window pixels the vertices can reach, `grow` pixels about them: all
    // of the viewport when one is outside the view volume (it may be cut).
    Region reach(const std::vector<float>& clip, float grow) const {
        const ViewportMap map = viewportMap(vp.w, vp.h, vp.rows);
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (size_t i = 0; i < clip.size(); i += 4) {
            if (clipMask(&clip[i])) return Region{0, 0, vp.w, vp.h};
            float d[2];
            clipToDevice(&clip[i], map, d);
            x0 = std::min(x0, d[0]);
            x1 = std::max(x1, d[0]);
            y0 = std::min(y0, vp.windowY(d[1]));
            y1 = std::max(y1, vp.windowY(d[1]));
        }
        const float g = std::ceil(grow) / 2 + 2;
        return Region{static_cast<int>(std::floor(x0 - g)), static_cast<int>(std::floor(y0 - g)),
                      static_cast<int>(std::ceil(x1 + g)), static_cast<int>(std::ceil(y1 + g))};
    }

    // The y GL's feedback reports for device y `d`: the drawable's height
    // less it in the window, as it is in a buffer.
    float feedbackY(float d) const { return vp.rows == RowOrder::TopDown ? static_cast<float>(kWinH) - d : d; }

    // The premise of a case under the framework's projection: GL reports
    // every vertex inside the view volume, and only those, where the
    // transform model puts it. False (and a failure) when it does not.
    bool inputsAsGL(const std::vector<float>& xyz, const std::vector<float>& clip, const std::string& description) {
        if (!bPerspective) return true;
        const Feedback fb = captureFeedback([&] {
            glBegin(GL_POINTS);
            for (size_t i = 0; i + 2 < xyz.size(); i += 3) glVertex3f(xyz[i], xyz[i + 1], xyz[i + 2]);
            glEnd();
        });
        const ViewportMap map = viewportMap(vp.w, vp.h, vp.rows);
        size_t r = 0;
        bool bSame = true;
        for (size_t i = 0; i < clip.size() && bSame; i += 4) {
            if (clipMask(&clip[i])) continue;
            float d[2];
            clipToDevice(&clip[i], map, d);
            bSame = r < fb.records.size() && fb.records[r].pts[0].x == d[0] &&
                    fb.records[r].pts[0].y == feedbackY(d[1]);
            r++;
        }
        bSame = bSame && r == fb.records.size();
        if (!bSame) ADD_FAILURE() << "GL does not have the vertices where the transform model has them: " << description;
        return bSame;
    }

    // Draw the lines through `xyz` (GL_LINES: the first two; a strip or a
    // loop: all) and compare.
    void checkLines(Tally& tally, GLenum mode, const std::vector<float>& xyz, float width) {
        const int count = mode == GL_LINES ? 2 : static_cast<int>(xyz.size() / 3);
        const std::vector<float> used(xyz.begin(), xyz.begin() + 3 * count);
        const std::vector<float> clip = clipsOf(used);
        std::ostringstream os;
        os.precision(9);
        os << "width " << width << " through" << describeVertices(used) << context();
        if (!inputsAsGL(used, clip, os.str())) return;
        lineSpans(lineMode(mode), clip.data(), count, width, vp.target(), spans);
        const Region part = partToRead(spans, reach(clip, width), vp);
        const Coverage gl = drawn(
            [&] {
                glLineWidth(width);
                glBegin(mode);
                for (int i = 0; i < count; i++) glVertex3f(used[3 * i], used[3 * i + 1], used[3 * i + 2]);
                glEnd();
            },
            part, vp, query);
        tally.check(os.str(), modelled(spans, part), gl);
    }

    void checkPoint(Tally& tally, float x, float y, float z, float size) {
        const std::vector<float> xyz = {x, y, z};
        const std::vector<float> clip = clipsOf(xyz);
        std::ostringstream os;
        os.precision(9);
        os << "size " << size << " at" << describeVertices(xyz) << context();
        if (!inputsAsGL(xyz, clip, os.str())) return;
        pointSpans(clip.data(), 1, size, vp.target(), spans);
        const Region part = partToRead(spans, reach(clip, size), vp);
        const Coverage gl = drawn(
            [&] {
                glPointSize(size);
                glBegin(GL_POINTS);
                glVertex3f(x, y, z);
                glEnd();
            },
            part, vp, query);
        tally.check(os.str(), modelled(spans, part), gl);
    }

    // Fill the triangles of `mode` through `xyz` with the framework's native
    // funnel (rendererDraw: glDrawArrays) and compare.
    void checkFill(Tally& tally, GLenum mode, const std::vector<float>& xyz) {
        const int count = static_cast<int>(xyz.size() / 3);
        const std::vector<float> clip = clipsOf(xyz);
        std::ostringstream os;
        os.precision(9);
        os << (mode == GL_TRIANGLES ? "list" : mode == GL_TRIANGLE_FAN ? "fan" : "strip") << " of"
           << describeVertices(xyz) << context();
        if (!inputsAsGL(xyz, clip, os.str())) return;
        triangleSpans(fillMode(mode), clip.data(), count, vp.target(), spans);
        const Region part = partToRead(spans, reach(clip, 0), vp);
        const Coverage gl = drawn([&] { rendererDraw(mode, xyz.data(), 3, count); }, part, vp, query, kFillStep);
        tally.checkCover(os.str(), modelled(spans, part), gl, true);
    }

    // A framework figure drawn by `draw` (ofCircle, ofRect, ...), which leaves
    // its vertices in GL's vertex array: `count` of them, 2 floats each, as `mode`.
    void checkFigure(Tally& tally, const std::string& what, const std::function<void()>& draw, GLenum mode,
                     int count, bool bCompact) {
        const std::vector<float> xyz = figureVertices(what, draw, count);
        if (xyz.empty()) return;
        const std::vector<float> clip = clipsOf(xyz);
        const std::string description = what + context();
        if (!inputsAsGL(xyz, clip, description)) return;
        triangleSpans(fillMode(mode), clip.data(), count, vp.target(), spans);
        const Region part = partToRead(spans, reach(clip, 0), vp);
        const Coverage model = modelled(spans, part);
        tally.checkCover(description, model, drawn(draw, part, vp, query, kFillStep), true);
        if (bCompact) expectCompact(description, model);
    }

    // The vertices of the figure `draw` draws, as the framework made them:
    // `count` of them in GL's vertex array, 2 floats each, moved to the plane z = 0.
    std::vector<float> figureVertices(const std::string& what, const std::function<void()>& draw, int count) {
        captureFeedback(draw);  // a dry run
        void* pointer = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        GLint dims = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &dims);
        if (dims != 2) {
            ADD_FAILURE() << what << ": " << dims << " coordinates a vertex";
            return {};
        }
        const float* xy = static_cast<const float*>(pointer);
        return inPlane(std::vector<float>(xy, xy + 2 * count));
    }

    // A convex figure's rectangles: one run a row, and a rectangle for each
    // set of consecutive rows with the same run, no more.
    void expectCompact(const std::string& description, const Coverage& model) {
        size_t needed = 0;
        int lastX0 = -1, lastX1 = -1;
        bool bLastRow = false;
        for (int y = model.part.y1 - 1; y >= model.part.y0; y--) {  // top down, as the device runs
            int x0 = -1, x1 = -1, runs = 0;
            for (int x = model.part.x0; x < model.part.x1; x++) {
                if (model.at(x, y) > 0 && (x == model.part.x0 || model.at(x - 1, y) == 0)) {
                    runs++;
                    x0 = x;
                }
                if (model.at(x, y) > 0) x1 = x + 1;
            }
            if (runs > 1) return;  // not convex on the grid after all: nothing to hold it to
            const bool bRow = runs == 1;
            if (bRow && !(bLastRow && x0 == lastX0 && x1 == lastX1)) needed++;
            bLastRow = bRow;
            lastX0 = x0;
            lastX1 = x1;
        }
        EXPECT_EQ(spans.size(), needed) << "rectangles of " << description;
    }

    // A random triangle of one of the kinds that decide: anywhere, a sliver,
    // right-angled along the axes, huge, of no area, tiny, or with an edge
    // along a row or a column of pixel centres.
    std::vector<float> randomTriangle(std::mt19937& rng, int margin) {
        float x[3], y[3];
        for (int i = 0; i < 3; i++) {
            x[i] = coordinate(rng, vp.w, margin);
            y[i] = coordinate(rng, vp.h, margin);
        }
        switch (rng() % 8) {
        case 0:  // a sliver: the third point just off the first two's line
            x[2] = x[0] + (x[1] - x[0]) * 0.5f + fractionOfKind(rng) - 0.5f;
            y[2] = y[0] + (y[1] - y[0]) * 0.5f + fractionOfKind(rng) - 0.5f;
            break;
        case 1:  // right-angled, legs along the axes
            x[2] = x[0];
            y[2] = y[1];
            break;
        case 2:  // huge: far beyond the viewport on most sides
            for (int i = 0; i < 3; i++) {
                x[i] = coordinate(rng, vp.w, 20000);
                y[i] = coordinate(rng, vp.h, 20000);
            }
            break;
        case 3:  // no area: on one line (the midpoint is exact on the grid)
            x[2] = (x[0] + x[1]) / 2;
            y[2] = (y[0] + y[1]) / 2;
            break;
        case 4:  // tiny: within a few pixels
            for (int i = 1; i < 3; i++) {
                x[i] = x[0] + static_cast<float>(static_cast<int>(rng() % 5) - 2) + fractionOfKind(rng);
                y[i] = y[0] + static_cast<float>(static_cast<int>(rng() % 5) - 2) + fractionOfKind(rng);
            }
            break;
        case 5:  // an edge along a row of pixel centres, or a column of them
            if (rng() % 2) {
                y[0] = y[1] = std::floor(y[0]) + 0.5f;
            } else {
                x[0] = x[1] = std::floor(x[0]) + 0.5f;
            }
            break;
        default:  // short steps from the first point
            for (int i = 1; i < 3; i++) {
                x[i] = x[0] + step(rng);
                y[i] = y[0] + step(rng);
            }
            break;
        }
        return {x[0], y[0], 0, x[1], y[1], 0, x[2], y[2], 0};
    }

    Viewport vp = kLarge;           // the current viewport
    GLfloat ortho[16] = {};         // its orthographic projection
    bool bPerspective = false;      // the framework's projection is in use instead
    ModelledTransforms transforms;  // and its transforms
    GLuint query = 0;
    std::vector<RasterSpan> spans;  // the model's runs of the current case
    OffscreenBuffers buffers;       // the off-screen buffers made, one a size
};

// The premise of the orthographic cases: a vertex lands on exactly the
// window coordinate it names, however fine its fraction, at the edges too,
// and the transform model has it there.
TEST_F(RasterModelTest, VerticesLandExactlyOnTheWindowCoordinatesTheyName) {
    const float cases[][2] = {{0, 0}, {1023.999f, 511.999f}, {0.5f, 0.5f}, {100.25f, 200.75f},
                              {511.0009765625f, 3.9990234375f}, {1024, 512}, {7.00390625f, 500.001953125f}};
    for (const auto& c : cases) {
        const Feedback fb = captureFeedback([&] {
            glBegin(GL_POINTS);
            glVertex2f(c[0], c[1]);
            glEnd();
        });
        ASSERT_EQ(fb.records.size(), 1u) << c[0] << ", " << c[1];
        EXPECT_EQ(fb.records[0].pts[0].x, c[0]);
        EXPECT_EQ(fb.records[0].pts[0].y, c[1] + kLarge.y());
        float clip[4], d[2];
        vertexToClip(ortho, c[0], c[1], 0, clip);
        clipToDevice(clip, viewportMap(kLarge.w, kLarge.h), d);
        EXPECT_EQ(d[0], c[0]);
        EXPECT_EQ(kLarge.h - d[1], c[1]);
    }
}

// Lines, points and filled triangles in the orthographic projection, where
// the cases put vertices on the ties.
TEST_F(RasterModelTest, LinesLightTheRasterisersPixels) {
    Tally tally("lines");
    // The cases where the rules decide: zero length, widths that round, ends
    // on centres, edges, corners and diamond corners, the 45-degree tie,
    // lines along pixel edges, and lines outside or across the viewport's
    // edges (clipped, or culled whole although their width would reach in).
    const float table[][5] = {
        {100.5f, 100.5f, 100.5f, 100.5f, 1}, {100, 100, 100, 100, 3},        // zero length: nothing
        {10.5f, 10.5f, 20.5f, 10.5f, 1},     {20.5f, 10.5f, 10.5f, 10.5f, 1},  // along a row, both ways
        {10, 10, 20, 10, 1},                 {10, 10, 20, 10, 2},              // on a row boundary
        {10, 10, 10, 20, 1},                 {10, 20, 10, 10, 2},              // on a column boundary
        {10, 10, 20, 20, 1},                 {20, 20, 10, 10, 1},              // 45 degrees through corners
        {10.5f, 10.5f, 20.5f, 20.5f, 3},     {10.5f, 20.5f, 20.5f, 10.5f, 3},  // 45 degrees through centres
        {10.25f, 10.25f, 13.75f, 10.75f, 1}, {10.75f, 10.5f, 10.25f, 13.5f, 1},  // ends on diamond edges
        {10.5f, 10, 14.5f, 11, 1},           {10, 10.5f, 11, 14.5f, 1},        // ends on diamond corners
        {10, 10, 10.375f, 10.1875f, 1},      {30.5f, 30.5f, 31.5f, 30.5f, 1},  // shorter than a pixel, one pixel
        {50, 50, 90, 60, 0.5f},              {50, 50, 90, 60, 1.49f},          // widths below and around 1.5
        {50, 50, 90, 60, 1.5f},              {50, 50, 90, 60, 2.5f},
        {50, 50, 90, 60, 4.6f},              {50, 50, 90, 60, 300},            // and beyond the maximum
        {-20, 5.5f, 40, 5.5f, 1},            {1000, 300.25f, 1100, 301, 3},    // across the left and right edges
        {30.5f, -40, 35.5f, 40, 5},          {600, 480.5f, 630, 600, 8},       // across the bottom and top edges
        {-50, -30, 1100, 560, 2},            {-10, 600, 1050, -20, 1},         // corner to corner, beyond both
        {100, -0.5f, 200, -0.5f, 5},         {100, 512.5f, 200, 512.5f, 5},    // just outside: culled whole
        {-0.5f, 100, -0.5f, 200, 5},         {1024.5f, 100, 1024.5f, 200, 8},
        {100, 0, 200, 0, 3},                 {100, 512, 200, 512, 3},          // on the view volume's edges
        {0, 100, 0, 200, 3},                 {1024, 100, 1024, 200, 3},
        {-3000, -2000, 4000, 2500, 3},       {512, 256, 9000.5f, 256.25f, 2},  // far outside
    };
    for (const auto& c : table) checkLines(tally, GL_LINES, inPlane({c[0], c[1], c[2], c[3]}), c[4]);

    std::mt19937 rng(20240611);
    const Batch batches[] = {{kLarge, 4000}, {kSmall, 1600}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            // A segment from a random point, of a random length, mostly short,
            // in any direction or along one that ties (horizontal, vertical,
            // diagonal), or of zero length; the first point up to `margin`
            // pixels outside.
            const int margin = (i % 10 == 0) ? 400 : 6;
            const float x1 = coordinate(rng, vp.w, margin), y1 = coordinate(rng, vp.h, margin);
            float x2 = x1 + step(rng), y2 = y1 + step(rng);
            switch (rng() % 10) {
            case 0: y2 = y1; break;
            case 1: x2 = x1; break;
            case 2: y2 = y1 + ((rng() % 2) ? 1.0f : -1.0f) * (x2 - x1); break;
            case 3:
                if (rng() % 2) {
                    x2 = x1;
                    y2 = y1;
                }
                break;
            default: break;
            }
            checkLines(tally, GL_LINES, inPlane({x1, y1, x2, y2}), pickWidth(rng));
        }
        // Long lines from well outside the viewport, most of them cut at one or two edges.
        for (int i = 0; i < batch.count / 4; i++) {
            const float x1 = coordinate(rng, vp.w, 1500), y1 = coordinate(rng, vp.h, 1500);
            const float x2 = coordinate(rng, vp.w, 1500), y2 = coordinate(rng, vp.h, 1500);
            checkLines(tally, GL_LINES, inPlane({x1, y1, x2, y2}), pickWidth(rng));
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

TEST_F(RasterModelTest, PointsLightTheRasterisersPixels) {
    Tally tally("points");
    // Sizes that round, and centres on the viewport's edges (kept, cut) and
    // just outside them (dropped whole, although the square would reach in).
    const float table[][3] = {
        {100.5f, 100.5f, 0.5f}, {100.5f, 100.5f, 1.5f}, {100.5f, 100.5f, 2.5f},  {100.5f, 100.5f, 2.51f},
        {100, 100, 3.5f},       {100, 100, 7.9f},       {100, 100, 300},         {0, 0, 4},
        {1024, 512, 4},         {0, 256, 3},            {1024, 256, 5},          {500, 0, 8},
        {500, 512, 8},          {-kGrid, 256, 8},       {1024 + kGrid, 256, 8},  {500, -kGrid, 8},
        {500, 512 + kGrid, 8},  {100.5f, 512, 1},       {1024, 100.5f, 1},       {0, 0, 1},
    };
    for (const auto& c : table) checkPoint(tally, c[0], c[1], 0, c[2]);

    std::mt19937 rng(20240612);
    static const float kSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 0.5f, 1.5f, 2.5f, 2.51f, 3.5f, 7.9f};
    const Batch batches[] = {{kLarge, 2000}, {kSmall, 1000}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            const float x = coordinate(rng, vp.w, 6), y = coordinate(rng, vp.h, 6);
            checkPoint(tally, x, y, 0, kSizes[rng() % (sizeof kSizes / sizeof kSizes[0])]);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

TEST_F(RasterModelTest, StripsAndLoopsLightEachSharedPixelAsOftenAsTheRasteriser) {
    Tally tally("strips and loops");
    // Strips through centres, corners and edges of pixels, a repeated point,
    // and a loop of two points (the segment there and back, so that most of
    // its pixels are drawn twice).
    const std::vector<std::vector<float>> table = {
        {10.5f, 10.5f, 20.5f, 10.5f, 20.5f, 20.5f, 10.5f, 20.5f},
        {10, 10, 20, 10, 20, 20, 10, 20},
        {10, 10.5f, 14, 12.5f, 18, 10.5f, 22, 12.5f},
        {30.25f, 30.75f, 33.75f, 30.25f, 33.75f, 34.25f},
        {40.5f, 40.5f, 45.5f, 42.5f, 45.5f, 42.5f, 50.5f, 40.5f},
        {60, 60, 70.5f, 65.25f},
        {-5, 100, 5, 100.5f, -5, 101},
    };
    for (const auto& xy : table) {
        for (GLenum mode : {GL_LINE_STRIP, GL_LINE_LOOP}) {
            for (float width : {1.0f, 2.0f, 3.0f}) checkLines(tally, mode, inPlane(xy), width);
        }
    }

    std::mt19937 rng(20240613);
    const Batch batches[] = {{kLarge, 600}, {kSmall, 300}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            // 2 to 8 points a few pixels apart, so that the segments' shared
            // ends and overlaps show.
            std::vector<float> xy = {coordinate(rng, vp.w, 6), coordinate(rng, vp.h, 6)};
            const int count = 2 + static_cast<int>(rng() % 7);
            for (int k = 1; k < count; k++) {
                const float x = xy[xy.size() - 2] + static_cast<float>(static_cast<int>(rng() % 13) - 6);
                const float y = xy[xy.size() - 1] + static_cast<float>(static_cast<int>(rng() % 13) - 6);
                xy.push_back(x + fractionOfKind(rng));
                xy.push_back(y + fractionOfKind(rng));
            }
            static const float kStripWidths[] = {1, 2, 3, 5};
            checkLines(tally, (i % 2) ? GL_LINE_LOOP : GL_LINE_STRIP, inPlane(xy), kStripWidths[rng() % 4]);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// Under the framework's projection, w is the camera's distance and not 1:
// lines, strips and points whose ends land on the ties the transforms give,
// turned out of the plane too, and moved to the far plane, where the near
// and far planes cut.
TEST_F(RasterModelTest, LinesAndPointsUnderTheFrameworksPerspective) {
    Tally lines("lines in perspective"), points("points in perspective");
    std::mt19937 rng(20240614);
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 700; i++) {
            usePerspective(v, rng, i % 3 ? 3 : 0);
            const bool bTilted = i % 5 == 0;  // about the new origin, across the near plane
            const bool bFar = i % 5 == 1;     // about the new origin, on the far plane
            if (bTilted) transforms.tilt(rng, vp.w, vp.h);
            if (bFar) transforms.toFarPlane(rng, vp.w, vp.h);
            const int margin = bTilted || bFar ? 0 : (i % 10 ? 6 : 300);
            const float x0 = bTilted || bFar ? -0.5f * vp.w : 0, y0 = bTilted || bFar ? -0.5f * vp.h : 0;
            auto depth = [&] { return bFar ? std::uniform_real_distribution<float>(-200, 200)(rng) : 0.0f; };
            const float x1 = x0 + coordinate(rng, vp.w, margin), y1 = y0 + coordinate(rng, vp.h, margin);
            std::vector<float> xyz = {x1, y1, depth(), x1 + step(rng), y1 + step(rng), depth()};
            if (i % 4 == 0) {  // a strip on from there
                for (int k = 0; k < 3; k++) {
                    xyz.insert(xyz.end(), {xyz[xyz.size() - 3] + static_cast<float>(static_cast<int>(rng() % 13) - 6) +
                                               fractionOfKind(rng),
                                           xyz[xyz.size() - 2] + static_cast<float>(static_cast<int>(rng() % 13) - 6) +
                                               fractionOfKind(rng),
                                           depth()});
                }
                checkLines(lines, i % 8 ? GL_LINE_STRIP : GL_LINE_LOOP, xyz, pickWidth(rng));
            } else {
                checkLines(lines, GL_LINES, xyz, pickWidth(rng));
            }
            checkPoint(points, x0 + coordinate(rng, vp.w, 4), y0 + coordinate(rng, vp.h, 4), depth(),
                       1.0f + static_cast<float>(rng() % 8));
        }
    }
    EXPECT_EQ(lines.nMatched, lines.nCases);
    EXPECT_EQ(points.nMatched, points.nCases);
}

TEST_F(RasterModelTest, TrianglesLightTheRasterisersPixels) {
    Tally tally("triangles");
    // The fill rule's cases: vertices on pixel centres, edges along rows and
    // columns of centres (left and bottom edges keep them, right and top ones
    // do not), corners between pixels, snapping ties, less than a pixel, no
    // area, and triangles across, along and beyond the viewport's edges.
    const float table[][6] = {
        {10.5f, 10.5f, 20.5f, 10.5f, 10.5f, 20.5f},  {20.5f, 20.5f, 10.5f, 20.5f, 20.5f, 10.5f},  // centres, both ways
        {10, 10, 20, 10, 10, 20},                    {10, 10, 20, 20, 10, 20},                    // corners
        {30.5f, 10, 40.5f, 10, 35.5f, 20},           {30, 10.5f, 30, 20.5f, 40, 15.5f},           // along a row, a column
        {50.25f, 50.25f, 50.75f, 50.25f, 50.5f, 50.75f}, {60.5f, 60.5f, 60.5f, 60.5f, 61.5f, 61.5f},  // tiny; no area
        {70.5f + 1.0f / 512, 70, 80.5f - 1.0f / 512, 70, 75, 80.5f + 1.0f / 512},  // snapping ties
        {90, 90, 190, 90.25f, 90, 90.5f},            {100, 100, 300, 101, 500, 102},             // slivers; collinear
        {-20, 5.5f, 40, 5.5f, 10, 40},               {1000, 300.25f, 1100, 301, 1050, 400},      // across the edges
        {30.5f, -40, 35.5f, 40, 60, -10},            {600, 480.5f, 630, 600, 700, 500},
        {0, 0, 1024, 0, 0, 512},                     {1024, 512, 0, 512, 1024, 0},               // the view volume's corners
        {-100, -100, -10, -100, -50, -10},           {1030, 100, 1100, 100, 1060, 200},          // wholly outside
        {-3000, -2000, 4000, 2500, -1000, 2600},     {512, 256, 90000.5f, 256.25f, 512, -70000},  // huge
        {0, 100.5f, 0, 200.5f, 50, 150.5f},          {1024, 100.5f, 1024, 200.5f, 990, 150},     // on the left, right faces
    };
    for (const auto& c : table) checkFill(tally, GL_TRIANGLES, {c[0], c[1], 0, c[2], c[3], 0, c[4], c[5], 0});

    std::mt19937 rng(20240615);
    const Batch batches[] = {{kLarge, 4000}, {kSmall, 1500}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) checkFill(tally, GL_TRIANGLES, randomTriangle(rng, i % 5 ? 8 : 300));
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// Fans, strips and lists of several triangles: their runs merged where they
// touch (convex fans go row by row along their outline), overlapping ones
// drawn once, whether or not their points go round a convex polygon.
TEST_F(RasterModelTest, FansStripsAndListsLightTheRasterisersPixels) {
    Tally tally("fans, strips and lists");
    std::mt19937 rng(20240616);
    const Batch batches[] = {{kLarge, 1500}, {kSmall, 800}};
    const GLenum modes[] = {GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_TRIANGLES};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            const GLenum mode = modes[i % 3];
            const float cx = coordinate(rng, vp.w, i % 7 ? 4 : 60), cy = coordinate(rng, vp.h, i % 7 ? 4 : 60);
            const int count = 3 + static_cast<int>(rng() % 12);
            const float radius = static_cast<float>(1 + rng() % (i % 4 ? 12 : 120));
            std::vector<float> xyz;
            for (int k = 0; k < count; k++) {
                float x, y;
                if (mode == GL_TRIANGLE_FAN && i % 2) {
                    // Round a centre, in order: a convex polygon or nearly one.
                    const float a = 6.2831853f * (static_cast<float>(k) + 0.3f * std::uniform_real_distribution<float>(0, 1)(rng)) / count;
                    x = std::round((cx + radius * std::cos(a)) * 16) / 16;
                    y = std::round((cy + radius * std::sin(a)) * 16) / 16;
                } else {
                    x = cx + static_cast<float>(static_cast<int>(rng() % 17) - 8) * radius / 8 + fractionOfKind(rng);
                    y = cy + static_cast<float>(static_cast<int>(rng() % 17) - 8) * radius / 8 + fractionOfKind(rng);
                }
                xyz.insert(xyz.end(), {x, y, 0});
            }
            checkFill(tally, mode, xyz);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// Under the framework's projection after random transforms, turned out of
// the plane too: triangles cut by the near and far planes as well as by the
// sides, and fans and strips across them.
TEST_F(RasterModelTest, TrianglesUnderTheFrameworksPerspective) {
    Tally tally("triangles in perspective");
    std::mt19937 rng(20240617);
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 900; i++) {
            usePerspective(v, rng, i % 4 ? 4 : 0);
            if (i % 5 == 0) {
                // Tilted about the new origin: cut by the near plane.
                transforms.tilt(rng, vp.w, vp.h);
                std::vector<float> xyz = randomTriangle(rng, 8);
                for (size_t k = 0; k < xyz.size(); k += 3) {
                    xyz[k] -= 0.5f * vp.w;
                    xyz[k + 1] -= 0.5f * vp.h;
                }
                checkFill(tally, i % 2 ? GL_TRIANGLES : GL_TRIANGLE_FAN, xyz);
                continue;
            }
            if (i % 3) {
                checkFill(tally, GL_TRIANGLES, randomTriangle(rng, i % 5 ? 8 : 400));
                continue;
            }
            const GLenum mode = i % 2 ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP;
            std::vector<float> xyz;
            const float cx = coordinate(rng, vp.w, 50), cy = coordinate(rng, vp.h, 50);
            const float reachOut = static_cast<float>(rng() % 2 ? 20 : 900);
            for (int k = 0; k < 3 + static_cast<int>(rng() % 8); k++) {
                xyz.insert(xyz.end(), {cx + std::uniform_real_distribution<float>(-reachOut, reachOut)(rng),
                                       cy + std::uniform_real_distribution<float>(-reachOut, reachOut)(rng), 0});
            }
            checkFill(tally, mode, xyz);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// The framework's own figures, their vertices as it makes them: circles and
// ellipses (fans round the circle table) at many radii and resolutions, on
// centres that lie on, between and beside pixel centres; rectangles at
// fractional positions; both after the transforms sketches make, and in
// rectangles as compact as their rows allow.
TEST_F(RasterModelTest, CirclesAndRectanglesOfTheFrameworkLightTheRasterisersPixels) {
    Tally tally("circles and rectangles");
    std::mt19937 rng(20240618);
    static const float kRadii[] = {0.25f, 0.5f, 1, 1.5f, 2, 3, 4.5f, 8, 8, 8, 12.3f, 20, 30, 77.7f, 150, 700};
    static const int kResolutions[] = {22, 22, 22, 22, 3, 5, 8, 13, 40, 100};
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 500; i++) {
            usePerspective(v, rng, i % 3 ? 0 : 3);
            const float x = coordinate(rng, vp.w, 20), y = coordinate(rng, vp.h, 20);
            std::ostringstream os;
            os.precision(9);
            if (i % 4 == 3) {
                const float w = static_cast<float>(rng() % 60) + fractionOfKind(rng);
                const float h = static_cast<float>(rng() % 60) + fractionOfKind(rng);
                os << "ofRect(" << x << ", " << y << ", " << w << ", " << h << ")";
                checkFigure(tally, os.str(), [&] { ofRect(x, y, w, h); }, GL_TRIANGLE_FAN, 4, true);
                continue;
            }
            const int resolution = kResolutions[rng() % 10];
            ofSetCircleResolution(resolution);
            const float r = kRadii[rng() % 16];
            if (i % 4 == 2) {
                const float w = 2 * r, h = r + static_cast<float>(rng() % 9) + fractionOfKind(rng);
                os << "ofEllipse(" << x << ", " << y << ", " << w << ", " << h << ") of " << resolution;
                checkFigure(tally, os.str(), [&] { ofEllipse(x, y, w, h); }, GL_TRIANGLE_FAN, resolution, true);
            } else {
                os << "ofCircle(" << x << ", " << y << ", " << r << ") of " << resolution;
                checkFigure(tally, os.str(), [&] { ofCircle(x, y, r); }, GL_TRIANGLE_FAN, resolution, true);
            }
        }
    }
    ofSetCircleResolution(22);
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// Filled shapes through the tessellator, as ofBeginShape draws them: a
// concave outline and a self-crossing one (under the odd rule its middle is
// a hole), their primitives modelled one by one from what GLU gives.
TEST_F(RasterModelTest, TessellatedShapesLightTheRasterisersPixels) {
    Tally tally("tessellated shapes");
    std::mt19937 rng(20240619);
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 150; i++) {
            usePerspective(v, rng, i % 3 ? 0 : 2);
            const float cx = coordinate(rng, vp.w, 0), cy = coordinate(rng, vp.h, 0);
            const float r = static_cast<float>(5 + rng() % 200);
            std::vector<float> xy;
            const int n = 5 + static_cast<int>(rng() % 6);
            for (int k = 0; k < n; k++) {
                // Concave: a star's points alternately far and near; self-crossing:
                // every second point of the circle, so the outline crosses itself.
                const int at = i % 2 ? (2 * k) % n : k;
                const float radius = i % 2 ? r : (k % 2 ? r * 0.4f : r);
                const float a = 6.2831853f * static_cast<float>(at) / n + 0.1f;
                xy.push_back(cx + radius * std::cos(a) + fractionOfKind(rng) - 0.5f);
                xy.push_back(cy + radius * std::sin(a) + fractionOfKind(rng) - 0.5f);
            }
            const std::vector<TessPrimitive> primitives = tessellate(xy);
            std::vector<RasterSpan> all;
            Region guard{vp.w, vp.h, 0, 0};
            for (const TessPrimitive& p : primitives) {
                const std::vector<float> clip = clipsOf(p.xyz);
                triangleSpans(fillMode(p.mode), clip.data(), static_cast<int>(p.xyz.size() / 3), vp.target(), spans);
                all.insert(all.end(), spans.begin(), spans.end());
                const Region r2 = reach(clip, 0);
                guard = Region{std::min(guard.x0, r2.x0), std::min(guard.y0, r2.y0), std::max(guard.x1, r2.x1),
                               std::max(guard.y1, r2.y1)};
            }
            std::ostringstream os;
            os.precision(9);
            os << (i % 2 ? "self-crossing" : "concave") << " shape of " << primitives.size() << " primitives through";
            for (size_t k = 0; k + 1 < xy.size(); k += 2) os << " (" << xy[k] << ", " << xy[k + 1] << ")";
            os << context();
            const Region part = partToRead(all, guard, vp);
            const Coverage gl = drawn(
                [&] {
                    ofBeginShape();
                    for (size_t k = 0; k + 1 < xy.size(); k += 2) ofVertex(xy[k], xy[k + 1]);
                    ofEndShape(true);
                },
                part, vp, query, kFillStep);
            tally.checkCover(os.str(), modelled(all, part), gl, false);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// The driver's own case: a GL_TRIANGLES draw of 9 vertices (10 and 11 draw
// 9), none outside the view volume, whose third triangle lies along one row
// is taken for a rectangle drawn as two triangles and a spare one. It draws
// the rectangle with a rounding of its own, or, when the first two are no
// such rectangle, nothing at all; with a vertex outside, the triangles. So
// do the last 9 of a longer draw, in parts of 4095.
TEST_F(RasterModelTest, NineVerticesWithAFlatLastTriangleAreTheDriversRectangleOrNothing) {
    Tally tally("nine-vertex lists");
    std::mt19937 rng(20240620);
    for (const Batch& batch : {Batch{kLarge, 300}, Batch{kSmall, 100}}) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            const std::vector<float> xyz = nineVertexList(rng, vp, i);
            checkFill(tally, GL_TRIANGLES, xyz);
            if (i % 25 == 0) {
                // After 4095 vertices of small triangles: the draw module hands
                // GL_TRIANGLES to the driver 4095 vertices at a time, so the
                // last 9 are such a draw of their own.
                std::vector<float> many;
                for (int t = 0; t < 4095 / 3; t++) {
                    const float x = coordinate(rng, vp.w, 0), y = coordinate(rng, vp.h, 0);
                    many.insert(many.end(), {x, y, 0, x + 3, y + 0.5f, 0, x + 1, y + 2.25f, 0});
                }
                many.insert(many.end(), xyz.begin(), xyz.begin() + 27);
                checkFill(tally, GL_TRIANGLES, many);
            }
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

// --- In an off-screen buffer ---
// The rasteriser draws into a frame buffer object with its rows bottom-up:
// the viewport transform leaves y unflipped, and the fill rule for
// horizontal edges is flipped with it, so the rules of ends, snapping ties
// and the driver's rectangles see the drawing mirrored. The model with the
// buffer's row order against GL drawing into real buffers of the sizes the
// orthographic cases need and, under the framework's projection for the
// buffer's size, of odd ones.

// The two extremes' sizes, kLarge and kSmall, as buffers.
const Viewport kLargeBuffer{kLarge.w, kLarge.h, RowOrder::BottomUp};
const Viewport kSmallBuffer{kSmall.w, kSmall.h, RowOrder::BottomUp};

Viewport inBuffer(Viewport v) {
    v.rows = RowOrder::BottomUp;
    return v;
}

// A segment from (x1, y1), of a random length, in any direction or along one
// that ties (horizontal, vertical, diagonal), or of zero length.
std::vector<float> randomSegment(std::mt19937& rng, float x1, float y1) {
    float x2 = x1 + step(rng), y2 = y1 + step(rng);
    switch (rng() % 8) {
    case 0: y2 = y1; break;
    case 1: x2 = x1; break;
    case 2: y2 = y1 + ((rng() % 2) ? 1.0f : -1.0f) * (x2 - x1); break;
    case 3:
        x2 = x1;
        y2 = y1;
        break;
    default: break;
    }
    return {x1, y1, 0, x2, y2, 0};
}

// A strip of 2 to 8 points a few pixels apart from (x, y), so that the
// segments' shared ends and overlaps show.
std::vector<float> randomStrip(std::mt19937& rng, float x, float y) {
    std::vector<float> xyz = {x, y, 0};
    const int count = 2 + static_cast<int>(rng() % 7);
    for (int k = 1; k < count; k++) {
        x += static_cast<float>(static_cast<int>(rng() % 13) - 6) + fractionOfKind(rng);
        y += static_cast<float>(static_cast<int>(rng() % 13) - 6) + fractionOfKind(rng);
        xyz.insert(xyz.end(), {x, y, 0});
    }
    return xyz;
}

float randomWidth(std::mt19937& rng) {
    return static_cast<float>(1 + rng() % 8);
}

TEST_F(RasterModelTest, InABufferLinesStripsAndPointsLightTheRasterisersPixels) {
    Tally lines("lines in a buffer"), strips("strips and loops in a buffer"), points("points in a buffer");
    std::mt19937 rng(20240721);
    // Orthographic: ends, edges and centres on the ties.
    for (const Batch& batch : {Batch{kLargeBuffer, 1600}, Batch{kSmallBuffer, 800}}) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            const int margin = i % 10 == 0 ? 400 : 6;
            checkLines(lines, GL_LINES, randomSegment(rng, coordinate(rng, vp.w, margin), coordinate(rng, vp.h, margin)),
                       randomWidth(rng));
            if (i % 3 == 0) {
                checkLines(strips, i % 2 ? GL_LINE_LOOP : GL_LINE_STRIP,
                           randomStrip(rng, coordinate(rng, vp.w, 6), coordinate(rng, vp.h, 6)), randomWidth(rng));
            }
            checkPoint(points, coordinate(rng, vp.w, 6), coordinate(rng, vp.h, 6), 0,
                       i % 4 ? randomWidth(rng) : pickWidth(rng));
        }
    }
    // The framework's projection for the buffer's size, after random
    // transforms, turned out of the plane across the near plane at times.
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 300; i++) {
            usePerspective(inBuffer(v), rng, i % 3 ? 3 : 0);
            float x0 = 0, y0 = 0;
            if (i % 5 == 0) {
                transforms.tilt(rng, vp.w, vp.h);
                x0 = -0.5f * vp.w;
                y0 = -0.5f * vp.h;
            }
            const int margin = i % 10 ? 6 : 300;
            checkLines(lines, GL_LINES,
                       randomSegment(rng, x0 + coordinate(rng, vp.w, margin), y0 + coordinate(rng, vp.h, margin)),
                       randomWidth(rng));
            if (i % 2 == 0) {
                checkLines(strips, i % 4 ? GL_LINE_STRIP : GL_LINE_LOOP,
                           randomStrip(rng, x0 + coordinate(rng, vp.w, 6), y0 + coordinate(rng, vp.h, 6)),
                           randomWidth(rng));
            }
            checkPoint(points, x0 + coordinate(rng, vp.w, 4), y0 + coordinate(rng, vp.h, 4), 0, randomWidth(rng));
        }
    }
    EXPECT_EQ(lines.nMatched, lines.nCases);
    EXPECT_EQ(strips.nMatched, strips.nCases);
    EXPECT_EQ(points.nMatched, points.nCases);
}

TEST_F(RasterModelTest, InABufferTrianglesFansAndFiguresLightTheRasterisersPixels) {
    Tally triangles("triangles in a buffer"), fans("fans, strips and lists in a buffer"),
        figures("circles and rectangles in a buffer"), nine("nine-vertex lists in a buffer");
    std::mt19937 rng(20240722);
    const GLenum modes[] = {GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_TRIANGLES};
    for (const Batch& batch : {Batch{kLargeBuffer, 1200}, Batch{kSmallBuffer, 600}}) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            checkFill(triangles, GL_TRIANGLES, randomTriangle(rng, i % 5 ? 8 : 300));
            if (i % 2 == 0) {
                // Several triangles about a centre, in any order.
                const float cx = coordinate(rng, vp.w, 4), cy = coordinate(rng, vp.h, 4);
                const float radius = static_cast<float>(1 + rng() % (i % 4 ? 12 : 120));
                std::vector<float> xyz;
                for (int k = 0; k < 3 + static_cast<int>(rng() % 10); k++) {
                    xyz.insert(xyz.end(),
                               {cx + static_cast<float>(static_cast<int>(rng() % 17) - 8) * radius / 8 + fractionOfKind(rng),
                                cy + static_cast<float>(static_cast<int>(rng() % 17) - 8) * radius / 8 + fractionOfKind(rng),
                                0});
                }
                checkFill(fans, modes[i / 2 % 3], xyz);
            }
            if (i % 3 == 0) checkFill(nine, GL_TRIANGLES, nineVertexList(rng, vp, i / 3));
        }
    }
    // The framework's own figures and random triangles, under its projection
    // for the buffer's size.
    static const float kRadii[] = {0.5f, 1, 1.5f, 2, 3, 4.5f, 8, 12.3f, 20, 30, 77.7f, 150};
    static const int kResolutions[] = {22, 22, 22, 3, 5, 8, 13, 40};
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 300; i++) {
            usePerspective(inBuffer(v), rng, i % 3 ? 0 : 3);
            const float x = coordinate(rng, vp.w, 20), y = coordinate(rng, vp.h, 20);
            std::ostringstream os;
            os.precision(9);
            if (i % 3 == 0) {
                checkFill(triangles, GL_TRIANGLES, randomTriangle(rng, i % 5 ? 8 : 400));
            } else if (i % 3 == 1) {
                const float w = static_cast<float>(rng() % 60) + fractionOfKind(rng);
                const float h = static_cast<float>(rng() % 60) + fractionOfKind(rng);
                os << "ofRect(" << x << ", " << y << ", " << w << ", " << h << ")";
                checkFigure(figures, os.str(), [&] { ofRect(x, y, w, h); }, GL_TRIANGLE_FAN, 4, true);
            } else {
                const int resolution = kResolutions[rng() % 8];
                ofSetCircleResolution(resolution);
                const float r = kRadii[rng() % 12];
                os << "ofCircle(" << x << ", " << y << ", " << r << ") of " << resolution;
                checkFigure(figures, os.str(), [&] { ofCircle(x, y, r); }, GL_TRIANGLE_FAN, resolution, true);
            }
        }
    }
    ofSetCircleResolution(22);
    EXPECT_EQ(triangles.nMatched, triangles.nCases);
    EXPECT_EQ(fans.nMatched, fans.nCases);
    EXPECT_EQ(figures.nMatched, figures.nCases);
    EXPECT_EQ(nine.nMatched, nine.nCases);
}

// The same vertices drawn in the window and in a buffer of its size, under
// the same projection: where the two row orders' models differ (ties that
// fall the other way, the driver's rectangle culled in one and drawn in the
// other), the window lights what the window's order says and the buffer
// what the buffer's says.
TEST_F(RasterModelTest, TheTargetsRowOrderDecidesTiesAndEachTargetLightsItsOwn) {
    Tally window("cases the row orders part, in the window"), buffer("cases the row orders part, in a buffer");
    struct Kind {
        const char* name;
        int parted;  // cases whose two models differ
    };
    Kind lines{"lines", 0}, points{"points", 0}, nine{"nine-vertex lists", 0}, figures{"circles and rectangles", 0};
    std::vector<RasterSpan> bufferSpans;
    // Whether `model` lights other pixels in a buffer of vp's size than in the window.
    auto parted = [&](const std::function<void(const RasterTarget&, std::vector<RasterSpan>&)>& model) {
        model(RasterTarget{vp.w, vp.h, RowOrder::TopDown}, spans);
        model(RasterTarget{vp.w, vp.h, RowOrder::BottomUp}, bufferSpans);
        const Region part = partToRead(bufferSpans, partToRead(spans, Region{vp.w, vp.h, 0, 0}, vp), vp);
        const Coverage a = modelled(spans, part), b = modelled(bufferSpans, part);
        return a.fragments != b.fragments || a.counts != b.counts;
    };
    // Checks `check` in the window viewport `v` and in the buffer of its size.
    auto inBoth = [&](const Viewport& v, const std::function<void(Tally&)>& check) {
        placeViewport(v);
        check(window);
        placeViewport(inBuffer(v));
        check(buffer);
        placeViewport(v);
    };
    std::mt19937 rng(20240723);
    for (const Viewport& v : {kLarge, kSmall}) {
        useViewport(v);
        for (int i = 0; i < 1500; i++) {
            const std::vector<float> xyz = randomSegment(rng, coordinate(rng, vp.w, 6), coordinate(rng, vp.h, 6));
            const std::vector<float> clip = clipsOf(xyz);
            const float width = randomWidth(rng);
            if (parted([&](const RasterTarget& t, std::vector<RasterSpan>& out) {
                    lineSpans(RasterLines::List, clip.data(), 2, width, t, out);
                })) {
                lines.parted++;
                inBoth(v, [&](Tally& tally) { checkLines(tally, GL_LINES, xyz, width); });
            }
            const float size = randomWidth(rng);
            if (parted([&](const RasterTarget& t, std::vector<RasterSpan>& out) { pointSpans(clip.data(), 1, size, t, out); })) {
                points.parted++;
                inBoth(v, [&](Tally& tally) { checkPoint(tally, xyz[0], xyz[1], 0, size); });
            }
            if (i % 8 == 0) {
                const std::vector<float> list = nineVertexList(rng, vp, 0);  // the driver's rectangle
                const std::vector<float> listClip = clipsOf(list);
                if (parted([&](const RasterTarget& t, std::vector<RasterSpan>& out) {
                        triangleSpans(RasterTriangles::List, listClip.data(), 9, t, out);
                    })) {
                    nine.parted++;
                    inBoth(v, [&](Tally& tally) { checkFill(tally, GL_TRIANGLES, list); });
                }
            }
        }
    }
    // Filled figures part only where the vertex stage rounds the mirrored
    // device rows otherwise: under the framework's projection.
    ofSetCircleResolution(22);
    for (const Viewport& v : kPerspectiveViewports) {
        for (int i = 0; i < 1500; i++) {
            usePerspective(v, rng, i % 3 ? 0 : 2);
            const float x = coordinate(rng, vp.w, 0), y = coordinate(rng, vp.h, 0);
            const float w = static_cast<float>(rng() % 40) + fractionOfKind(rng);
            const float h = static_cast<float>(rng() % 40) + fractionOfKind(rng);
            const bool bCircle = i % 2;
            const std::function<void()> draw = [&] { bCircle ? ofCircle(x, y, w) : ofRect(x, y, w, h); };
            const int count = bCircle ? 22 : 4;
            std::ostringstream os;
            os.precision(9);
            if (bCircle) os << "ofCircle(" << x << ", " << y << ", " << w << ")";
            else os << "ofRect(" << x << ", " << y << ", " << w << ", " << h << ")";
            const std::vector<float> clip = clipsOf(figureVertices(os.str(), draw, count));
            if (parted([&](const RasterTarget& t, std::vector<RasterSpan>& out) {
                    triangleSpans(RasterTriangles::Fan, clip.data(), count, t, out);
                })) {
                figures.parted++;
                inBoth(v, [&](Tally& tally) { checkFigure(tally, os.str(), draw, GL_TRIANGLE_FAN, count, false); });
            }
        }
    }
    for (const Kind& k : {lines, points, nine, figures}) {
        printf("[ raster ] %s: %d cases the row orders part\n", k.name, k.parted);
        EXPECT_GT(k.parted, 0) << k.name << ": the row order should decide some of them";
    }
    EXPECT_EQ(window.nMatched, window.nCases);
    EXPECT_EQ(buffer.nMatched, buffer.nCases);
}

}  // namespace
