// The transform model (ofTransformModel.h) against GL: random transform
// sequences as sketches make them, under the framework's own pixel
// projection (rendererSetupScreen, natively GL's matrix stack and GLU) on
// viewports of several sizes, and the vertices GL reports in feedback mode
// compared bit for bit with the model's: where a vertex lands on the device,
// whether it is inside the view volume, and where the clipper cuts a segment.
//
// Each viewport sits at the top-left of the test window, so that its device
// rows (y down) are the window's top ones; feedback reports x as the
// rasteriser has it and y as the window's height minus the device y. In an
// off-screen buffer the viewport is all of it, its device rows run up, and
// feedback reports the device y as it is.
#define GL_GLEXT_PROTOTYPES  // glBindFramebuffer (OpenGL 3.0)
#include "GlFeedback.h"
#include "ModelledTransforms.h"
#include "OffscreenBuffer.h"
#include "ofTransformModel.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The viewports: the window's own size, odd sizes, and one row or column.
const int kSizes[][2] = {{1024, 768}, {700, 480}, {641, 479}, {333, 217}, {977, 613}, {1023, 1}, {1, 767}};
const int kMaxReported = 8;  // failing cases described in full; the rest are counted

bool sameBits(float a, float b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// A coordinate in -extent / 4 .. extent * 5 / 4 with a fraction of a kind
// that decides ties: whole, half, quarters, the subpixel grid, or any.
float coordinate(std::mt19937& rng, int extent) {
    const int whole = static_cast<int>(rng() % static_cast<unsigned>(extent * 3 / 2 + 1)) - extent / 4;
    static const float kParts[] = {0, 0.5f, 0.25f, 0.75f, 1.0f / 256, 255.0f / 256};
    const float part = rng() % 3 ? kParts[rng() % 6] : std::uniform_real_distribution<float>(0, 1)(rng);
    return static_cast<float>(whole) + part;
}

class TransformModelTest : public testing::Test {
protected:
    void SetUp() override { glDisable(GL_DEPTH_TEST); }
    void TearDown() override {
        OffscreenBuffer::unbind();
        buffers.clear();
        glViewport(0, 0, kWinW, kWinH);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // A viewport of w x h pixels at the window's top-left (or all of an
    // off-screen buffer of that size, when `rows` says so), with the
    // framework's projection for it, and a few random steps.
    void setUpDrawing(std::mt19937& rng, int w, int h) {
        vpW = w;
        vpH = h;
        if (rows == RowOrder::BottomUp) {
            buffers.of(w, h).bind();
        } else {
            glViewport(0, kWinH - h, w, h);
        }
        transforms.setupScreen(w, h);
        const int n = static_cast<int>(rng() % 7);
        for (int i = 0; i < n; i++) transforms.randomStep(rng, w, h);
    }

    ViewportMap map() const { return viewportMap(vpW, vpH, rows); }

    // The y feedback reports for device y `d`.
    float feedbackY(float d) const { return rows == RowOrder::TopDown ? static_cast<float>(kWinH) - d : d; }

    // Where the model puts drawing-space (x, y, z): feedback's coordinates,
    // and whether the vertex is inside the view volume.
    bool modelled(float x, float y, float z, float& fx, float& fy) {
        float clip[4], device[2];
        transforms.clip(x, y, z, clip);
        clipToDevice(clip, map(), device);
        fx = device[0];
        fy = feedbackY(device[1]);
        return clipMask(clip) == 0;
    }

    // The segment between clip coordinates ca and cb as the clipper cuts it:
    // each outside end moved by the largest fraction any plane it is outside
    // asks for, from its own end, and its device position formed anew; in
    // feedback's coordinates. False when the clipper drops it.
    bool cutSegment(const float ca[4], const float cb[4], float ends[2][2]) const {
        const unsigned ma = clipMask(ca), mb = clipMask(cb);
        float t0 = 0, t1 = 0;
        for (int plane = 0; plane < kClipPlanes; plane++) {
            if (!((ma | mb) & (1u << plane))) continue;
            const float da = clipDistance(ca, plane), db = clipDistance(cb, plane);
            if (db < 0) t1 = std::max(t1, db / (db - da));
            if (da < 0) t0 = std::max(t0, da / (da - db));
            if (t0 + t1 >= 1) return false;
        }
        float cut[4];
        if (ma) cutVertex(ca, cb, t0, map(), cut, ends[0]);
        else clipToDevice(ca, map(), ends[0]);
        if (mb) cutVertex(cb, ca, t1, map(), cut, ends[1]);
        else clipToDevice(cb, map(), ends[1]);
        for (int e = 0; e < 2; e++) ends[e][1] = feedbackY(ends[e][1]);
        return true;
    }

    std::string where(float x, float y, float z) const {
        std::ostringstream os;
        os.precision(9);
        os << "(" << x << ", " << y << ", " << z << ") in " << vpW << " x " << vpH
           << (rows == RowOrder::BottomUp ? " buffer" : "") << " after " << transforms.description();
        return os.str();
    }

    // Every vertex inside the view volume is reported, on exactly the model's
    // device position, and every vertex outside it is dropped: 40 random
    // vertices after each of 400 random transform sequences a size.
    void expectVerticesAsGL(unsigned seed) {
        std::mt19937 rng(seed);
        long nVertices = 0, nInside = 0, nMatched = 0;
        for (const auto& size : kSizes) {
            for (int sequence = 0; sequence < 400; sequence++) {
                setUpDrawing(rng, size[0], size[1]);
                std::vector<float> xyz;
                for (int k = 0; k < 40; k++) {
                    xyz.push_back(coordinate(rng, vpW));
                    xyz.push_back(coordinate(rng, vpH));
                    xyz.push_back(rng() % 4 ? 0.0f : std::uniform_real_distribution<float>(-0.4f, 0.4f)(rng) * vpH);
                }
                const Feedback fb = captureFeedback([&] {
                    for (size_t k = 0; k < xyz.size(); k += 3) {
                        glPassThrough(static_cast<GLfloat>(k));
                        rendererDraw(GL_POINTS, &xyz[k], 3, 1);
                    }
                });
                size_t r = 0;  // the record after the pass-through marker of vertex k
                for (size_t k = 0; k < xyz.size(); k += 3, nVertices++) {
                    while (r < fb.records.size() && fb.records[r].token != GL_PASS_THROUGH_TOKEN) r++;
                    ASSERT_LT(r, fb.records.size()) << "a vertex without its marker";
                    r++;
                    const bool bReported = r < fb.records.size() && fb.records[r].token == GL_POINT_TOKEN;
                    float fx, fy;
                    const bool bInside = modelled(xyz[k], xyz[k + 1], xyz[k + 2], fx, fy);
                    nInside += bInside;
                    const bool bSame = bReported == bInside &&
                                       (!bInside || (sameBits(fb.records[r].pts[0].x, fx) &&
                                                     sameBits(fb.records[r].pts[0].y, fy)));
                    nMatched += bSame;
                    if (!bSame && nFailures++ < kMaxReported) {
                        std::ostringstream os;
                        os.precision(9);
                        if (bReported) os << "GL (" << fb.records[r].pts[0].x << ", " << fb.records[r].pts[0].y << ")";
                        else os << "GL drops it";
                        os << ", the model " << (bInside ? "" : "drops it, ") << "(" << fx << ", " << fy << ")";
                        ADD_FAILURE() << where(xyz[k], xyz[k + 1], xyz[k + 2]) << ": " << os.str();
                    }
                }
            }
        }
        printf("[ transform ] %ld vertices, %ld inside the view volume, %ld as GL has them\n", nVertices, nInside,
               nMatched);
        EXPECT_EQ(nMatched, nVertices);
        EXPECT_GT(nInside, nVertices / 5) << "many vertices should be inside: the cases are meant to be seen";
        EXPECT_LT(nInside, nVertices) << "some vertices should be outside";
    }

    // A segment across the view volume's faces is cut where the clipper cuts
    // it (cutSegment): 10 random segments after each of 120 random transform
    // sequences a size, one end inside the viewport's area.
    void expectCutsAsGL(unsigned seed) {
        std::mt19937 rng(seed);
        long nCut = 0, nMatched = 0;
        for (const auto& size : kSizes) {
            for (int sequence = 0; sequence < 120; sequence++) {
                setUpDrawing(rng, size[0], size[1]);
                for (int k = 0; k < 10; k++) {
                    // One end inside the viewport's area, the other anywhere, often far out.
                    const float a[3] = {coordinate(rng, vpW) * 0.6f + 0.2f * vpW, coordinate(rng, vpH) * 0.6f + 0.2f * vpH, 0};
                    const float spread = rng() % 2 ? 3.0f : 40.0f;
                    const float b[3] = {coordinate(rng, vpW) * spread, coordinate(rng, vpH) * spread,
                                        rng() % 3 ? 0.0f : std::uniform_real_distribution<float>(-3, 3)(rng) * vpH};
                    float ca[4], cb[4];
                    transforms.clip(a[0], a[1], a[2], ca);
                    transforms.clip(b[0], b[1], b[2], cb);
                    const unsigned ma = clipMask(ca), mb = clipMask(cb);
                    if ((ma | mb) == 0 || (ma & mb) != 0) continue;  // not cut, or dropped whole
                    float ends[2][2];
                    const bool bDropped = !cutSegment(ca, cb, ends);

                    const Feedback fb = captureFeedback([&] {
                        const float xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
                        rendererDraw(GL_LINES, xyz, 3, 2);
                    });
                    const std::vector<std::vector<WinPt>> lines = fb.polylines();
                    nCut++;
                    bool bSame = lines.empty() == bDropped;
                    if (bSame && !bDropped) {
                        bSame = lines.size() == 1 && lines[0].size() == 2;
                        for (int e = 0; e < 2 && bSame; e++) {
                            bSame = sameBits(lines[0][e].x, ends[e][0]) && sameBits(lines[0][e].y, ends[e][1]);
                        }
                    }
                    nMatched += bSame;
                    if (!bSame && nFailures++ < kMaxReported) {
                        std::ostringstream os;
                        os.precision(9);
                        os << "GL";
                        for (const auto& line : lines)
                            for (const WinPt& p : line) os << " (" << p.x << ", " << p.y << ")";
                        os << ", the model";
                        if (bDropped) os << " drops it";
                        for (int e = 0; e < 2 && !bDropped; e++) os << " (" << ends[e][0] << ", " << ends[e][1] << ")";
                        ADD_FAILURE() << "segment " << where(a[0], a[1], a[2]) << " to (" << b[0] << ", " << b[1] << ", "
                                      << b[2] << "): " << os.str();
                    }
                }
            }
        }
        printf("[ transform ] %ld segments cut, %ld as GL cuts them\n", nCut, nMatched);
        EXPECT_EQ(nMatched, nCut);
        EXPECT_GT(nCut, 1000);
    }

    ModelledTransforms transforms;
    int vpW = kWinW, vpH = kWinH;
    RowOrder rows = RowOrder::TopDown;  // the window's, or a buffer's
    OffscreenBuffers buffers;           // made, one a size
    int nFailures = 0;
};

// Every vertex inside the view volume is reported, on exactly the model's
// device position, and every vertex outside it is dropped.
TEST_F(TransformModelTest, VerticesLandWhereGLPutsThemUnderRandomTransforms) {
    expectVerticesAsGL(20240701);
}

// The viewport transform rounds once: clip x / w times half the width plus
// the centre, fused. These are the cases where a double product and sum
// would round to a float's halfway point and then to the even side of it,
// the wrong one (found by search; they need the true sum's bits below a
// double's): the device x lands a float beside a pixel centre.
TEST_F(TransformModelTest, TheViewportTransformRoundsOnceAsAFusedMultiplyAdd) {
    const struct {
        int w;
        float ndc;      // clip x, w = 1
        float deviceX;  // the fused result
    } cases[] = {
        {59, 0x1.15b1e6p-25f, 0x1.d80002p+4f},  {59, -0x1.15b1e6p-25f, 0x1.d7fffep+4f},
        {65, 0x1.f81f82p-25f, 0x1.040002p+5f},  {97, 0x1.fab8bep-24f, 0x1.840002p+5f},
        {97, -0x1.fab8bep-24f, 0x1.83fffep+5f}, {177, -0x1.724288p-25f, 0x1.61fffep+6f},
    };
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const auto& c : cases) {
        vpW = c.w;
        vpH = 40;
        glViewport(0, kWinH - vpH, vpW, vpH);
        const Feedback fb = captureFeedback([&] {
            glBegin(GL_POINTS);
            glVertex2f(c.ndc, 0);
            glEnd();
        });
        ASSERT_EQ(fb.records.size(), 1u) << c.w;
        const float clip[4] = {c.ndc, 0, 0, 1};
        float device[2];
        clipToDevice(clip, viewportMap(vpW, vpH), device);
        EXPECT_TRUE(sameBits(fb.records[0].pts[0].x, c.deviceX)) << "GL's x " << fb.records[0].pts[0].x << " for " << c.w;
        EXPECT_TRUE(sameBits(device[0], c.deviceX)) << "the model's x " << device[0] << " for " << c.w;
    }
}

// A segment across the view volume's faces is cut where the clipper cuts it:
// each outside end moved by the largest fraction any plane it is outside asks
// for, from its own end, and the new end's device position formed anew.
TEST_F(TransformModelTest, CutEndsLandWhereGLCutsSegments) {
    expectCutsAsGL(20240702);
}

// In an off-screen buffer of each size (the framework's: a colour texture
// and a depth buffer) the viewport transform leaves y unflipped, and
// feedback reports the device y as it is: the vertices and the cut ends
// land where the model with the buffer's row order puts them.
TEST_F(TransformModelTest, InABufferVerticesAndCutEndsLandWhereGLPutsThem) {
    rows = RowOrder::BottomUp;
    expectVerticesAsGL(20240703);
    expectCutsAsGL(20240704);
}

}  // namespace
