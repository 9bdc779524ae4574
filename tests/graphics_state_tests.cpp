// Drawing state and screen set-up against the real GL context of the test
// window (1024 x 768): where drawing units land in window pixels, what colour
// and background calls leave in GL and in the style record, and the start-up
// defaults. Vertex positions come from GL feedback mode; pixels from the back
// buffer, read before any swap.
#include "ofMain.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

const int kW = 1024;  // the test window, pixels
const int kH = 768;

struct Pixel {
    int r, g, b;
};

// Window position of each point, with y measured from the top edge (the
// drawing frame's orientation), from GL feedback.
std::vector<ofPoint> landing(const std::vector<ofPoint>& points) {
    std::vector<GLfloat> buf(points.size() * 4 + 16);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    for (const ofPoint& p : points) glVertex3f(p.x, p.y, p.z);
    glEnd();
    const int n = glRenderMode(GL_RENDER);
    std::vector<ofPoint> out;
    for (int i = 0; i + 3 < n; i += 4) {
        EXPECT_EQ(buf[i], GL_POINT_TOKEN);
        out.push_back(ofPoint(buf[i + 1], kH - buf[i + 2], buf[i + 3]));
    }
    return out;
}

// Pixel at column x, row y counted from the top, of the back buffer.
Pixel pixelAt(int x, int y) {
    unsigned char px[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void fillRect(float x, float y, float w, float h) {
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

std::array<float, 4> glColour() {
    std::array<float, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

std::array<float, 4> styleColour() {
    const ofColor c = ofGetStyle().drawColor;
    return {c.red, c.green, c.blue, c.alpha};
}

std::array<float, 4> background() {
    const float* bg = ofBgColorPtr();
    return {bg[0], bg[1], bg[2], bg[3]};
}

class GraphicsState : public testing::Test {
protected:
    void SetUp() override {
        glViewport(0, 0, kW, kH);
        glDrawBuffer(GL_BACK);
        ofSetBackgroundAuto(true);
        ofSetupScreen();
    }
    void TearDown() override {
        ofAppGlutWindow::resize_cb(kW, kH);  // some tests change the stored size
        ofSetBackgroundAuto(true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// --- Screen set-up ---

TEST_F(GraphicsState, OneUnitIsOnePixelFromTheTopLeftCorner) {
    const std::vector<ofPoint> points = {
        {0, 0}, {1024, 768}, {1024, 0}, {0, 768}, {512, 384}, {10, 20}, {1000.5f, 3.25f},
    };
    const std::vector<ofPoint> got = landing(points);
    ASSERT_EQ(got.size(), points.size());
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_NEAR(got[i].x, points[i].x, 1e-3) << "point " << i;
        EXPECT_NEAR(got[i].y, points[i].y, 1e-3) << "point " << i;
    }
}

TEST_F(GraphicsState, UnitSquaresAtTheCornersFillTheCornerPixels) {
    clearTo(0, 0, 0);
    glColor3f(1, 0, 0);
    fillRect(0, 0, 1, 1);
    fillRect(kW - 1, kH - 1, 1, 1);
    EXPECT_EQ(pixelAt(0, 0).r, 255);
    EXPECT_EQ(pixelAt(kW - 1, kH - 1).r, 255);
    // Their neighbours stay clear.
    EXPECT_EQ(pixelAt(1, 0).r, 0);
    EXPECT_EQ(pixelAt(0, 1).r, 0);
    EXPECT_EQ(pixelAt(kW - 2, kH - 1).r, 0);
    EXPECT_EQ(pixelAt(kW - 1, kH - 2).r, 0);
}

TEST_F(GraphicsState, TenUnitSquareCoversTenByTenPixels) {
    struct Case {
        int x, y;
    };
    for (const Case c : {Case{0, 0}, Case{100, 200}, Case{517, 383}, Case{1014, 758}}) {
        clearTo(0, 0, 0);
        glColor3f(1, 0, 0);
        fillRect(static_cast<float>(c.x), static_cast<float>(c.y), 10, 10);
        int inside = 0, outside = 0;
        for (int y = c.y - 5; y < c.y + 15; y++) {
            for (int x = c.x - 5; x < c.x + 15; x++) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                const bool lit = pixelAt(x, y).r == 255;
                const bool want = x >= c.x && x < c.x + 10 && y >= c.y && y < c.y + 10;
                if (lit && want) inside++;
                if (lit != want) outside++;
            }
        }
        EXPECT_EQ(inside, 100) << "square at " << c.x << "," << c.y;
        EXPECT_EQ(outside, 0) << "square at " << c.x << "," << c.y;
    }
}

TEST_F(GraphicsState, PositiveRotationTurnsXTowardYClockwiseOnScreen) {
    const float cx = 512, cy = 384, r = 100;
    for (float degrees : {0.0f, 30.0f, 90.0f, 180.0f, -90.0f, 405.0f}) {
        ofPushMatrix();
        ofTranslate(cx, cy, 0);
        ofRotateZ(degrees);
        const std::vector<ofPoint> got = landing({ofPoint(r, 0)});
        ofPopMatrix();
        ASSERT_EQ(got.size(), 1u);
        const double a = degrees * 3.14159265358979323846 / 180;
        EXPECT_NEAR(got[0].x, cx + r * std::cos(a), 1e-2) << degrees << " degrees";
        EXPECT_NEAR(got[0].y, cy + r * std::sin(a), 1e-2) << degrees << " degrees";
    }
    // 90 degrees: +x points down the screen.
    ofPushMatrix();
    ofTranslate(cx, cy, 0);
    ofRotateZ(90);
    const std::vector<ofPoint> down = landing({ofPoint(r, 0)});
    ofPopMatrix();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_GT(down[0].y, cy + r - 0.01f);
}

TEST_F(GraphicsState, PopMatrixRestoresThePixelFrame) {
    ofPushMatrix();
    ofTranslate(30, 40, 0);
    EXPECT_NEAR(landing({ofPoint(0, 0)})[0].x, 30, 1e-3);
    ofPushMatrix();
    ofRotateZ(90);
    const ofPoint p = landing({ofPoint(10, 0)})[0];
    EXPECT_NEAR(p.x, 30, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    ofPopMatrix();
    EXPECT_NEAR(landing({ofPoint(10, 0)})[0].x, 40, 1e-3);
    ofPopMatrix();
    const ofPoint origin = landing({ofPoint(0, 0)})[0];
    EXPECT_NEAR(origin.x, 0, 1e-3);
    EXPECT_NEAR(origin.y, 0, 1e-3);
}

// The camera sits at halfH / tan(pi/6) with the tangent correctly rounded to
// float (the run-time tanf is one unit in the last place high, which moves
// pixels, and compilers fold the literal call differently): the eye distance
// is the model-view translation in z.
TEST_F(GraphicsState, CameraDistanceUsesTheCorrectlyRoundedTangent) {
    const float tanHalfFov = static_cast<float>(1.0 / std::sqrt(3.0));
    for (int h : {768, 600, 1}) {
        ofAppGlutWindow::resize_cb(kW, h);
        ofSetupScreen();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const float dist = 0.5f * static_cast<float>(h) / tanHalfFov;
        EXPECT_EQ(m[14], -dist) << "height " << h;
        EXPECT_EQ(m[12], -0.5f * kW) << "height " << h;
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);  // the transforms act on the model-view matrix
    }
    EXPECT_NEAR(0.5f * kH / tanHalfFov, 665.108f, 1e-3);
}

// A minimised window reports a height of 0 (or less): the projection stays
// finite and x keeps its pixel scale, as for a one-pixel-high window.
TEST_F(GraphicsState, ScreenSetupWithNoHeightStaysFinite) {
    for (int h : {0, -3}) {
        ofAppGlutWindow::resize_cb(kW, h);
        ASSERT_EQ(ofGetHeight(), h);
        ofSetupScreen();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (GLenum which : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
            GLfloat m[16];
            glGetFloatv(which, m);
            for (float v : m) EXPECT_TRUE(std::isfinite(v)) << "height " << h;
        }
        // Mid-row of the one-unit-high frame, clear of the clip planes.
        const std::vector<ofPoint> got = landing({ofPoint(100, 0.5f), ofPoint(900, 0.5f)});
        ASSERT_EQ(got.size(), 2u) << "height " << h;
        EXPECT_NEAR(got[0].x, 100, 1e-2) << "height " << h;
        EXPECT_NEAR(got[1].x, 900, 1e-2) << "height " << h;
    }
}

// --- Colour ---

TEST_F(GraphicsState, SetColorClampsForGlAndRecordsTheClampedComponents) {
    struct Case {
        bool bAlpha;  // the four-argument form
        int r, g, b, a;
        std::array<float, 4> gl;
        std::array<float, 4> style;
    };
    const Case cases[] = {
        {false, 300, -5, 128, 0, {1, 0, 128 / 255.0f, 1}, {255, 0, 128, 255}},
        {true, 10, 20, 30, 300, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}, {10, 20, 30, 255}},
        {true, 256, -256, 255, -1, {1, 0, 1, 0}, {255, 0, 255, 0}},
        {true, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {true, 1000000, -1000000, 254, 1, {1, 0, 254 / 255.0f, 1 / 255.0f}, {255, 0, 254, 1}},
        {false, 7, 8, 9, 0, {7 / 255.0f, 8 / 255.0f, 9 / 255.0f, 1}, {7, 8, 9, 255}},  // alpha back to opaque
    };
    for (const Case& c : cases) {
        ofSetColor(9, 9, 9, 9);  // something else first, translucent
        if (!c.bAlpha) ofSetColor(c.r, c.g, c.b);
        else ofSetColor(c.r, c.g, c.b, c.a);
        const std::array<float, 4> gl = glColour();
        const std::array<float, 4> style = styleColour();
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(gl[i], c.gl[i]) << c.r << "," << c.g << "," << c.b << "," << c.a << " [" << i << "]";
            EXPECT_FLOAT_EQ(style[i], c.style[i]) << c.r << "," << c.g << "," << c.b << "," << c.a << " [" << i << "]";
        }
    }
}

TEST_F(GraphicsState, WholeComponentsAreRecordedExactly) {
    for (int c = 0; c <= 255; c++) {
        ofSetColor(c, 255 - c, c, 255 - c);
        const std::array<float, 4> style = styleColour();
        ASSERT_EQ(style[0], static_cast<float>(c));
        ASSERT_EQ(style[1], static_cast<float>(255 - c));
        ASSERT_EQ(style[3], static_cast<float>(255 - c));
        ASSERT_EQ(glColour()[0], c / 255.0f);
    }
}

// --- Background ---

TEST_F(GraphicsState, BackgroundClearsAtOnceOnlyWithoutAutomaticBackground) {
    for (bool bAuto : {true, false}) {
        ofSetBackgroundAuto(bAuto);
        EXPECT_EQ(ofbClearBg(), bAuto);
        clearTo(0, 0, 1);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1);

        ofBackground(10, 20, 200);

        const std::array<float, 4> want = {10 / 255.0f, 20 / 255.0f, 200 / 255.0f, 1};
        EXPECT_EQ(background(), want) << "auto " << bAuto;
        const Pixel p = pixelAt(300, 300);
        float depth = 0;
        glReadPixels(300, 300, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (bAuto) {
            EXPECT_EQ(p.b, 255) << "cleared although the window clears each frame";
            EXPECT_NEAR(depth, 0.25f, 1e-3);
        } else {
            EXPECT_EQ(p.r, 10);
            EXPECT_EQ(p.g, 20);
            EXPECT_EQ(p.b, 200);
            EXPECT_EQ(depth, 1.0f);
        }
    }
}

TEST_F(GraphicsState, BackgroundStoresComponentsUnclamped) {
    ofBackground(300, -5, 255);
    const std::array<float, 4> want = {300 / 255.0f, -5 / 255.0f, 1, 1};
    EXPECT_EQ(background(), want);
}

// --- Defaults and style ---

TEST_F(GraphicsState, GraphicDefaultsResetClientStateColourAndBackground) {
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    ofSetColor(1, 2, 3, 4);
    ofBackground(1, 2, 3);
    clearTo(0, 1, 0);

    ofSetupGraphicDefaults();

    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    const std::array<float, 4> grey = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    EXPECT_EQ(background(), grey);
    const std::array<float, 4> white = {1, 1, 1, 1};
    const std::array<float, 4> white255 = {255, 255, 255, 255};
    EXPECT_EQ(glColour(), white);
    EXPECT_EQ(styleColour(), white255);
    const ofStyle style = ofGetStyle();
    EXPECT_FALSE(style.bBlending);
    EXPECT_FALSE(style.bSmoothing);
    // With automatic background on, nothing is cleared until the next frame.
    EXPECT_EQ(pixelAt(512, 384).g, 255);
}

TEST_F(GraphicsState, FillModeIsMirroredInTheStyle) {
    ofNoFill();
    EXPECT_FALSE(ofGetStyle().bFilled);
    ofFill();
    EXPECT_TRUE(ofGetStyle().bFilled);
}

}  // namespace
