// Shapes between ofBeginShape and ofEndShape as they reach OpenGL and GLU:
// the outline strip that bypasses the tessellator, filled shapes cut up by the
// real GLU tessellator, the clearing of the vertex lists, a shape begun twice,
// and the error log line. Read back through feedback mode and pixels.
#include "GlFeedback.h"
#include "GlTest.h"
#include "ofGraphics.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// --- GLU, observed --- This binary links with -Wl,--wrap for gluNewTess,
// gluDeleteTess, gluTessVertex and gluTessCallback: the real tessellator does
// the work, and the callbacks the drawing module registers are called through
// counting shims.
struct Primitive {
    GLenum type = 0;  // announced by the tessellator's begin callback
    int vertices = 0; // vertex callbacks until its end callback
};

struct TessRecord {
    int created = 0;       // gluNewTess
    int deleted = 0;       // gluDeleteTess
    int tessVertices = 0;  // gluTessVertex: vertices handed to the tessellator
    int callbacks = 0;     // every callback of the module, of any kind
    int combines = 0;
    int errors = 0;
    std::vector<Primitive> primitives;  // one per begin callback
};

static TessRecord tessRec;  // reset by each test's fixture

static void(GLAPIENTRY* realBegin)(GLenum) = nullptr;
static void(GLAPIENTRY* realVertex)(void*) = nullptr;
static void(GLAPIENTRY* realCombine)(GLdouble*, void**, GLfloat*, void**) = nullptr;
static void(GLAPIENTRY* realEnd)() = nullptr;
static void(GLAPIENTRY* realError)(GLenum) = nullptr;

static void GLAPIENTRY countBegin(GLenum type) {
    ++tessRec.callbacks;
    tessRec.primitives.push_back(Primitive{type, 0});
    realBegin(type);
}
static void GLAPIENTRY countVertex(void* data) {
    ++tessRec.callbacks;
    if (!tessRec.primitives.empty()) ++tessRec.primitives.back().vertices;
    realVertex(data);
}
static void GLAPIENTRY countCombine(GLdouble* coords, void** neighbours, GLfloat* weights, void** out) {
    ++tessRec.callbacks;
    ++tessRec.combines;
    realCombine(coords, neighbours, weights, out);
}
static void GLAPIENTRY countEnd() {
    ++tessRec.callbacks;
    realEnd();
}
static void GLAPIENTRY countError(GLenum code) {
    ++tessRec.callbacks;
    ++tessRec.errors;
    realError(code);
}

extern "C" {
GLUtesselator* __real_gluNewTess();
void __real_gluDeleteTess(GLUtesselator* tess);
void __real_gluTessVertex(GLUtesselator* tess, GLdouble* location, GLvoid* data);
void __real_gluTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr fn);

GLUtesselator* __wrap_gluNewTess() {
    ++tessRec.created;
    return __real_gluNewTess();
}
void __wrap_gluDeleteTess(GLUtesselator* tess) {
    ++tessRec.deleted;
    __real_gluDeleteTess(tess);
}
void __wrap_gluTessVertex(GLUtesselator* tess, GLdouble* location, GLvoid* data) {
    ++tessRec.tessVertices;
    __real_gluTessVertex(tess, location, data);
}
void __wrap_gluTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr fn) {
    _GLUfuncptr shim = fn;
    switch (which) {
    case GLU_TESS_BEGIN:
        realBegin = reinterpret_cast<decltype(realBegin)>(fn);
        shim = reinterpret_cast<_GLUfuncptr>(countBegin);
        break;
    case GLU_TESS_VERTEX:
        realVertex = reinterpret_cast<decltype(realVertex)>(fn);
        shim = reinterpret_cast<_GLUfuncptr>(countVertex);
        break;
    case GLU_TESS_COMBINE:
        realCombine = reinterpret_cast<decltype(realCombine)>(fn);
        shim = reinterpret_cast<_GLUfuncptr>(countCombine);
        break;
    case GLU_TESS_END:
        realEnd = reinterpret_cast<decltype(realEnd)>(fn);
        shim = reinterpret_cast<_GLUfuncptr>(countEnd);
        break;
    case GLU_TESS_ERROR:
        realError = reinterpret_cast<decltype(realError)>(fn);
        shim = reinterpret_cast<_GLUfuncptr>(countError);
        break;
    default:
        ADD_FAILURE() << "unexpected tessellator callback " << which;
    }
    __real_gluTessCallback(tess, which, shim);
}
}

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const double kPi = 3.141592653589793;

WinPt win(float x, float y) {
    return WinPt{x, kWinH - y};
}

struct Pt {
    float x, y;
};

void shape(const std::vector<Pt>& pts, bool close) {
    ofBeginShape();
    for (const Pt& p : pts) ofVertex(p.x, p.y);
    ofEndShape(close);
}

// Triangles GL rasterises for one primitive of `n` vertices.
int trianglesOf(const Primitive& p) {
    switch (p.type) {
    case GL_TRIANGLES:
        return p.vertices / 3;
    case GL_TRIANGLE_FAN:
    case GL_TRIANGLE_STRIP:
        return p.vertices >= 3 ? p.vertices - 2 : 0;
    default:
        ADD_FAILURE() << "unexpected primitive type " << p.type;
        return 0;
    }
}

// Every pixel of the drawing-space rectangle [x0, x1) x [y0, y1) has colour c.
testing::AssertionResult allPixels(int x0, int y0, int x1, int y1, const Rgb& c) {
    const int w = x1 - x0, h = y1 - y0;
    std::vector<GLubyte> px(static_cast<size_t>(w) * h * 4);
    glFinish();
    glReadPixels(x0, kWinH - y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int i = 0; i < w * h; i++) {
        const Rgb got{px[i * 4], px[i * 4 + 1], px[i * 4 + 2]};
        if (!(got == c)) {
            return testing::AssertionFailure()
                   << "pixel (" << x0 + i % w << ", " << y1 - 1 - i / w << ") is " << got << ", not " << c;
        }
    }
    return testing::AssertionSuccess();
}

class ShapeTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        ofFill();
        ofSetColor(255, 255, 255);
        tessRec = TessRecord{};
    }
    void TearDown() override {
        ofFill();
        EXPECT_EQ(tessRec.created, tessRec.deleted) << "tessellators left alive";
    }

    // After a finished shape the vertex lists are empty: an outline
    // ofEndShape without ofBeginShape would draw whatever they still hold.
    static void expectListsEmpty() {
        ofNoFill();
        const Feedback fb = captureFeedback([] { ofEndShape(false); });
        EXPECT_TRUE(fb.records.empty()) << fb.records.size() << " records from leftover vertices";
    }
};

TEST_F(ShapeTest, OutlineIsOneLineStripThatBypassesTheTessellator) {
    // The tail's pattern: outline, three vertices; closing adds the first again.
    const std::vector<Pt> pts = {{100, 100}, {200, 150}, {150, 300}};
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "open");
        tessRec = TessRecord{};
        ofNoFill();
        const Feedback fb = captureFeedback([&] { shape(pts, close); });
        const auto lines = fb.polylines();
        ASSERT_EQ(lines.size(), 1u);
        std::vector<Pt> expected = pts;
        if (close) expected.push_back(pts[0]);
        ASSERT_EQ(lines[0].size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_TRUE(near(lines[0][i], win(expected[i].x, expected[i].y))) << "vertex " << i << " " << lines[0][i];
        }
        EXPECT_TRUE(fb.polygons().empty());
        EXPECT_EQ(tessRec.tessVertices, 0);
        EXPECT_EQ(tessRec.callbacks, 0);
        EXPECT_EQ(tessRec.created, 1);
        EXPECT_EQ(tessRec.deleted, 1);
        expectListsEmpty();
    }
}

TEST_F(ShapeTest, ShapeWithoutVerticesDrawsNothing) {
    for (bool filled : {true, false}) {
        for (bool close : {false, true}) {
            SCOPED_TRACE(testing::Message() << (filled ? "filled" : "outline") << (close ? ", closed" : ", open"));
            filled ? ofFill() : ofNoFill();
            testing::internal::CaptureStdout();
            const Feedback fb = captureFeedback([&] { shape({}, close); });
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_TRUE(fb.records.empty()) << fb.records.size() << " records";
            EXPECT_EQ(tessRec.tessVertices, 0);
        }
    }
    EXPECT_EQ(tessRec.created, 4);
}

TEST_F(ShapeTest, FilledSquareIsCoveredInTheColourSetBeforeItEnds) {
    clearBlack();
    ofBeginShape();
    ofVertex(100, 100);
    ofVertex(200, 100);
    ofVertex(200, 200);
    ofVertex(100, 200);
    ofSetColor(255, 0, 0);  // drawing happens in ofEndShape
    ofEndShape(true);

    EXPECT_TRUE(allPixels(100, 100, 200, 200, kRed));
    EXPECT_EQ(pixelAt(99, 150), kBlack);
    EXPECT_EQ(pixelAt(200, 150), kBlack);
    EXPECT_EQ(pixelAt(150, 99), kBlack);
    EXPECT_EQ(pixelAt(150, 200), kBlack);

    EXPECT_EQ(tessRec.tessVertices, 5);  // the first vertex repeated
    EXPECT_EQ(tessRec.combines, 0);
    EXPECT_EQ(tessRec.errors, 0);
    EXPECT_FALSE(tessRec.primitives.empty());
    expectListsEmpty();
}

TEST_F(ShapeTest, EachTessellatedPrimitiveIsDrawnAsItsAnnouncedType) {
    // A concave arrow, so the tessellator emits more than one triangle; the
    // triangles GL reports must match what the announced types make of the
    // emitted vertices.
    const std::vector<Pt> arrow = {{100, 100}, {300, 200}, {100, 300}, {150, 200}};
    const Feedback fb = captureFeedback([&] { shape(arrow, false); });
    ASSERT_FALSE(tessRec.primitives.empty());
    int expected = 0;
    for (const Primitive& p : tessRec.primitives) expected += trianglesOf(p);
    EXPECT_EQ(fb.polygons().size(), static_cast<size_t>(expected));
    EXPECT_EQ(expected, 2);  // a quadrilateral is two triangles, however cut

    clearBlack();
    shape(arrow, false);
    EXPECT_EQ(pixelAt(200, 200), kWhite);
    EXPECT_EQ(pixelAt(120, 200), kBlack);  // in the notch
}

TEST_F(ShapeTest, CrossingStarLeavesItsCentrePentagonEmpty) {
    // A pentagram as one contour: under the odd rule the centre pentagon is
    // covered twice and stays empty, the five points once.
    const float cx = 512, cy = 384, outer = 200;
    const float inner = outer * std::cos(2 * kPi / 5) / std::cos(kPi / 5);  // pentagon's corner radius
    auto at = [&](double angle, float r) {
        return Pt{cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle))};
    };
    std::vector<Pt> star;
    for (int k = 0; k < 5; k++) star.push_back(at(-kPi / 2 + (2 * k % 5) * 2 * kPi / 5, outer));

    clearBlack();
    shape(star, false);  // closing would add a duplicate of the first point, merged by one more combine

    EXPECT_EQ(tessRec.combines, 5);  // one new vertex per crossing
    EXPECT_EQ(tessRec.errors, 0);
    EXPECT_EQ(pixelAt(cx, cy), kBlack);
    for (int k = 0; k < 5; k++) {
        const double tip = -kPi / 2 + k * 2 * kPi / 5;
        SCOPED_TRACE(testing::Message() << "point " << k);
        const Pt inPoint = at(tip, 0.5f * (inner + outer));
        const Pt inPentagon = at(tip + kPi / 5, 0.6f * inner);
        const Pt inNotch = at(tip + kPi / 5, 0.5f * (inner + outer));
        EXPECT_EQ(pixelAt(inPoint.x, inPoint.y), kWhite);
        EXPECT_EQ(pixelAt(inPentagon.x, inPentagon.y), kBlack);
        EXPECT_EQ(pixelAt(inNotch.x, inNotch.y), kBlack);
    }
    expectListsEmpty();
}

TEST_F(ShapeTest, SecondBeginStartsTheShapeOver) {
    // The first tessellator is ended and deleted, its vertices discarded.
    clearBlack();
    ofBeginShape();
    ofVertex(100, 100);
    ofVertex(200, 100);
    ofVertex(200, 200);
    ofBeginShape();
    ofVertex(300, 100);
    ofVertex(400, 100);
    ofVertex(400, 200);
    ofVertex(300, 200);
    ofEndShape(true);
    EXPECT_EQ(tessRec.created, 2);
    EXPECT_EQ(tessRec.deleted, 2);
    EXPECT_EQ(tessRec.tessVertices, 5);
    EXPECT_EQ(pixelAt(190, 110), kBlack);
    EXPECT_TRUE(allPixels(300, 100, 400, 200, kWhite));

    ofNoFill();
    const Feedback fb = captureFeedback([] {
        ofBeginShape();
        ofVertex(10, 10);
        ofVertex(20, 10);
        ofBeginShape();
        ofVertex(500, 500);
        ofVertex(600, 500);
        ofEndShape(false);
    });
    const auto lines = fb.polylines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_TRUE(near(lines[0][0], win(500, 500))) << lines[0][0];
    EXPECT_TRUE(near(lines[0][1], win(600, 500))) << lines[0][1];
    EXPECT_EQ(tessRec.created, 4);
    EXPECT_EQ(tessRec.deleted, 4);
}

TEST_F(ShapeTest, TessellatorErrorIsLoggedAndTheShapeStillEnds) {
    // GLU rejects coordinates beyond 1e150; a float reaches that only as infinity.
    const float inf = std::numeric_limits<float>::infinity();
    const std::string text = reinterpret_cast<const char*>(gluErrorString(GLU_TESS_COORD_TOO_LARGE));
    ASSERT_FALSE(text.empty());
    testing::internal::CaptureStdout();
    captureFeedback([&] { shape({{100, 100}, {inf, 100}, {150, 200}}, true); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OF_ERROR: tessError: " + text + "\n");
    EXPECT_EQ(tessRec.errors, 1);
    EXPECT_EQ(tessRec.created, 1);
    EXPECT_EQ(tessRec.deleted, 1);
    expectListsEmpty();
}

}  // namespace
