// Rectangles, triangles, points, line width, the other colour and background
// forms and the transforms beyond translate-and-rotate-about-z, as they reach
// OpenGL in the real test window: vertices from feedback mode, coverage from
// the pixels of the back buffer.
#include "GlFeedback.h"
#include "ofGraphics.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// A drawing-space point in window pixels (y up).
WinPt win(float x, float y) {
    return WinPt{x, kWinH - y};
}

// The distinct vertices of the filled primitives in `fb`.
std::vector<WinPt> corners(const Feedback& fb) {
    std::vector<WinPt> out;
    for (const FbRecord& r : fb.polygons()) {
        for (const WinPt& p : r.pts) {
            bool seen = false;
            for (const WinPt& q : out) seen = seen || near(p, q);
            if (!seen) out.push_back(p);
        }
    }
    return out;
}

bool sameSet(const std::vector<WinPt>& a, const std::vector<WinPt>& b) {
    if (a.size() != b.size()) return false;
    for (const WinPt& p : a) {
        bool found = false;
        for (const WinPt& q : b) found = found || near(p, q);
        if (!found) return false;
    }
    return true;
}

// The lit (non-black) pixels of the window: their count and bounding box,
// left/top inclusive, right/bottom exclusive, y down.
struct Coverage {
    long count = 0;
    int left = kWinW, top = kWinH, right = 0, bottom = 0;
};

Coverage coverage() {
    static std::vector<GLubyte> px(kWinW * kWinH * 4);
    glFinish();
    glReadPixels(0, 0, kWinW, kWinH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Coverage c;
    for (int row = 0; row < kWinH; row++) {
        for (int x = 0; x < kWinW; x++) {
            const GLubyte* p = &px[(row * kWinW + x) * 4];
            if (!p[0] && !p[1] && !p[2]) continue;
            const int y = kWinH - 1 - row;
            c.count++;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x + 1);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y + 1);
        }
    }
    return c;
}

std::array<float, 4> glColour() {
    std::array<float, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

class PrimitiveTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        ofFill();
        ofSetColor(255, 255, 255);
        ofSetLineWidth(1);
    }
    void TearDown() override {
        ofFill();
        ofSetLineWidth(1);
    }
};

// --- Rectangles, triangles, points ---

TEST_F(PrimitiveTest, RectangleFillsFromItsTopLeftCornerOrOutlinesItsFourEdges) {
    struct Case {
        float x, y, w, h;
        Coverage covers;  // count, left, top, right, bottom
    };
    const Case cases[] = {
        {10, 20, 30, 40, {1200, 10, 20, 40, 60}},
        {50, 50, -20, -10, {200, 30, 40, 50, 50}},  // negative sizes grow left and up
        {0, 0, 1024, 768, {1024 * 768, 0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ofRect(" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ")");
        ofFill();
        const Feedback fb = captureFeedback([&] { ofRect(c.x, c.y, c.w, c.h); });
        EXPECT_EQ(fb.polygons().size(), 2u);
        EXPECT_TRUE(sameSet(corners(fb), {win(c.x, c.y), win(c.x + c.w, c.y), win(c.x + c.w, c.y + c.h),
                                          win(c.x, c.y + c.h)}));
        clearBlack();
        ofRect(c.x, c.y, c.w, c.h);
        const Coverage got = coverage();
        EXPECT_EQ(got.count, c.covers.count);
        EXPECT_EQ(got.left, c.covers.left);
        EXPECT_EQ(got.top, c.covers.top);
        EXPECT_EQ(got.right, c.covers.right);
        EXPECT_EQ(got.bottom, c.covers.bottom);
    }

    // Outline: one closed loop, clockwise on screen from the top-left corner.
    ofNoFill();
    const auto loops = captureFeedback([] { ofRect(10, 20, 30, 40); }).polylines();
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<WinPt> want = {win(10, 20), win(40, 20), win(40, 60), win(10, 60), win(10, 20)};
    ASSERT_EQ(loops[0].size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_TRUE(near(loops[0][i], want[i])) << "corner " << i << loops[0][i];
}

TEST_F(PrimitiveTest, TriangleFillsOrOutlinesItsThreeCorners) {
    const Feedback filled = captureFeedback([] { ofTriangle(100, 100, 300, 120, 150, 400); });
    ASSERT_EQ(filled.polygons().size(), 1u);
    EXPECT_TRUE(sameSet(filled.polygons()[0].pts, {win(100, 100), win(300, 120), win(150, 400)}));

    ofNoFill();
    const auto loops = captureFeedback([] { ofTriangle(100, 100, 300, 120, 150, 400); }).polylines();
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<WinPt> want = {win(100, 100), win(300, 120), win(150, 400), win(100, 100)};
    ASSERT_EQ(loops[0].size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_TRUE(near(loops[0][i], want[i])) << "corner " << i;

    // Half of a 100 x 100 square, split on its diagonal: the pixels whose
    // centres lie inside, and no others.
    ofFill();
    clearBlack();
    ofTriangle(200, 200, 300, 200, 200, 300);
    const Coverage c = coverage();
    EXPECT_EQ(c.left, 200);
    EXPECT_EQ(c.top, 200);
    // The hundred pixels centred on the diagonal go either way (the rasteriser's tie rule).
    EXPECT_TRUE(c.right == 299 || c.right == 300) << c.right;
    EXPECT_TRUE(c.bottom == 299 || c.bottom == 300) << c.bottom;
    EXPECT_GE(c.count, 4950);
    EXPECT_LE(c.count, 5050);
}

TEST_F(PrimitiveTest, PointIsOneVertexAndLightsTheOnePixelAroundIt) {
    for (bool filled : {true, false}) {
        filled ? ofFill() : ofNoFill();  // points ignore the fill mode
        const Feedback fb = captureFeedback([] { ofDrawPoint(100.5f, 200.5f); });
        ASSERT_EQ(fb.records.size(), 1u);
        EXPECT_EQ(fb.records[0].token, static_cast<GLenum>(GL_POINT_TOKEN));
        EXPECT_TRUE(near(fb.records[0].pts[0], win(100.5f, 200.5f))) << fb.records[0].pts[0];
    }
    clearBlack();
    ofDrawPoint(100.5f, 200.5f);
    const Coverage c = coverage();
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 200);
}

TEST_F(PrimitiveTest, LineWidthWidensLinesAndOutlinesAndIsMirroredInTheStyle) {
    ofSetLineWidth(5);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    EXPECT_EQ(ofGetStyle().lineWidth, 5.0f);

    // A horizontal line through the centres of row 100, five rows thick.
    clearBlack();
    ofLine(200, 100.5f, 300, 100.5f);
    Coverage c = coverage();
    EXPECT_EQ(c.top, 98);
    EXPECT_EQ(c.bottom, 103);
    EXPECT_EQ(c.count, 500);

    // An outline rectangle's edges are as wide.
    ofNoFill();
    clearBlack();
    ofRect(400.5f, 300.5f, 100, 50);
    c = coverage();
    EXPECT_EQ(c.left, 398);
    EXPECT_EQ(c.top, 298);
    EXPECT_EQ(c.right, 503);
    EXPECT_EQ(c.bottom, 353);

    ofSetLineWidth(1);
    clearBlack();
    ofFill();
    ofLine(200, 100.5f, 300, 100.5f);
    EXPECT_EQ(coverage().count, 100);
}

TEST_F(PrimitiveTest, EndShapeWithoutArgumentLeavesTheOutlineOpen) {
    ofNoFill();
    const auto lines = captureFeedback([] {
                           ofBeginShape();
                           ofVertex(100, 100);
                           ofVertex(200, 100);
                           ofVertex(200, 200);
                           ofEndShape();
                       }).polylines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_TRUE(near(lines[0].back(), win(200, 200)));
}

// --- Colour and background forms ---

TEST_F(PrimitiveTest, ColourFormsClampAndRecordAsTheComponentForm) {
    struct Case {
        const char* call;
        std::function<void()> set;
        std::array<float, 4> style;  // drawColor after the call, 0..255
    };
    const Case cases[] = {
        {"ofSetColor(128)", [] { ofSetColor(128); }, {128, 128, 128, 255}},
        {"ofSetColor(300)", [] { ofSetColor(300); }, {255, 255, 255, 255}},
        {"ofSetColor(ofColor(10, 20, 30, 40))", [] { ofSetColor(ofColor(10, 20, 30, 40)); }, {10, 20, 30, 40}},
        {"ofSetColor(ofColor(300, -5, 128, 255))", [] { ofSetColor(ofColor(300, -5, 128, 255)); },
         {255, 0, 128, 255}},
        {"ofSetColor(ofColor(10, 20, 30))", [] { ofSetColor(ofColor(10, 20, 30)); }, {10, 20, 30, 255}},  // opaque
        {"ofSetColor(ofColor(128))", [] { ofSetColor(ofColor(128)); }, {128, 128, 128, 255}},  // a grey
        {"ofSetColor(ofColor::Orange)", [] { ofSetColor(ofColor::Orange); }, {255, 165, 0, 255}},
        {"ofSetHexColor(0x336699)", [] { ofSetHexColor(0x336699); }, {0x33, 0x66, 0x99, 255}},
        {"ofSetHexColor(0x7f00ff80)", [] { ofSetHexColor(0x7f00ff80); }, {0x00, 0xff, 0x80, 255}},  // top byte ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ofSetColor(1, 2, 3, 4);
        c.set();
        const ofColor got = ofGetStyle().drawColor;
        EXPECT_EQ((std::array<float, 4>{got.red, got.green, got.blue, got.alpha}), c.style);
        // GL receives the same fractions as the component form would send.
        const std::array<float, 4> sent = glColour();
        ofSetColor(static_cast<int>(c.style[0]), static_cast<int>(c.style[1]), static_cast<int>(c.style[2]),
                   static_cast<int>(c.style[3]));
        EXPECT_EQ(sent, glColour());
    }
    ofSetColor(255, 255, 255);
}

TEST_F(PrimitiveTest, BackgroundFormsAreOpaque) {
    ofBackground(77);
    const float* bg = ofBgColorPtr();
    EXPECT_EQ((std::array<float, 4>{bg[0], bg[1], bg[2], bg[3]}),
              (std::array<float, 4>{77 / 255.0f, 77 / 255.0f, 77 / 255.0f, 1}));
    ofBackground(ofColor(10, 20, 30, 0));
    EXPECT_EQ((std::array<float, 4>{bg[0], bg[1], bg[2], bg[3]}),
              (std::array<float, 4>{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
    ofBackground(200, 200, 200);
}

// --- Transforms ---

// Where the drawing-space point (10, 20) lands, in drawing space (y down),
// after a base translation to (500, 400) and then the transform given.
TEST_F(PrimitiveTest, ScaleAndRotationsAboutEachAxisMoveVerticesAsGlDoes) {
    struct Case {
        const char* call;
        std::function<void()> apply;
        float x, y;  // where (10, 20) lands
    };
    const Case cases[] = {
        {"ofTranslate(5, 6)", [] { ofTranslate(5, 6); }, 515, 426},
        {"ofScale(2, 3)", [] { ofScale(2, 3); }, 520, 460},
        {"ofScale(-1, 0.5, 7)", [] { ofScale(-1, 0.5f, 7); }, 490, 410},
        {"ofRotate(90)", [] { ofRotate(90); }, 480, 410},  // +x toward +y: (x, y) -> (-y, x)
        {"ofRotate(90, 0, 0, 1)", [] { ofRotate(90, 0, 0, 1); }, 480, 410},
        {"ofRotateZ(90)", [] { ofRotateZ(90); }, 480, 410},
        {"ofRotate(-90, 0, 0, 2)", [] { ofRotate(-90, 0, 0, 2); }, 520, 390},  // the axis is normalised
        {"ofRotateX(180)", [] { ofRotateX(180); }, 510, 380},
        {"ofRotateY(180)", [] { ofRotateY(180); }, 490, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ofPushMatrix();
        ofTranslate(500, 400, 0);
        c.apply();
        const Feedback fb = captureFeedback([] { ofDrawPoint(10, 20); });
        ofPopMatrix();
        ASSERT_EQ(fb.records.size(), 1u);
        EXPECT_TRUE(near(fb.records[0].pts[0], win(c.x, c.y))) << fb.records[0].pts[0];
    }
}

// The two-argument translation is the three-argument one with z = 0.
TEST_F(PrimitiveTest, TranslateWithoutZLeavesTheDepth) {
    std::array<float, 16> two{}, three{};
    ofPushMatrix();
    ofTranslate(12.5f, -7);
    glGetFloatv(GL_MODELVIEW_MATRIX, two.data());
    ofPopMatrix();
    ofPushMatrix();
    ofTranslate(12.5f, -7, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, three.data());
    ofPopMatrix();
    EXPECT_EQ(two, three);
}

}  // namespace
