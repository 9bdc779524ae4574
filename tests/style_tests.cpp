// Blending, smoothing and the style and matrix stacks, in the real test
// window: each blend mode on known colours against its formula, images under
// the modes, every field of the style saved and restored (and GL's state
// with it), and the stacks' bounds, each past them with its one warning and
// no change.
#include "GlFeedback.h"  // Rgb, pixelAt
#include "LogLines.h"
#include "ofMain.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const int kH = 768;  // the test window's height, pixels

// Where the point (x, y) of the drawing frame lands, window pixels (y from the top), through GL feedback.
ofPoint landing(float x, float y) {
    GLfloat buf[8] = {};
    glFeedbackBuffer(8, GL_2D, buf);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
    glRenderMode(GL_RENDER);
    return ofPoint(buf[1], kH - buf[2], 0);
}

class Style : public testing::Test {
protected:
    void SetUp() override {
        glViewport(0, 0, 1024, kH);
        glDrawBuffer(GL_BACK);
        ofSetupGraphicDefaults();
        ofSetupScreen();
        ofFill();
        ofSetLineWidth(1);
        ofSetPointSize(1);
    }
    void TearDown() override {
        ofDisableAlphaBlending();
        ofDisableSmoothing();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// --- Blending ---
struct BlendCase {
    ofBlendMode mode;
    Rgb dst;
    int src[4];  // r, g, b, a
    const char* what;
};

// The mode's formula on fractions, as GL's blend equations give it, rounded to 8 bits.
Rgb model(const BlendCase& c) {
    const double a = c.src[3] / 255.0;
    auto one = [&](int d255, int s255) {
        const double d = d255 / 255.0, s = s255 / 255.0;
        double v = s;
        switch (c.mode) {
        case OF_BLENDMODE_DISABLED: v = s; break;
        case OF_BLENDMODE_ALPHA: v = s * a + d * (1 - a); break;
        case OF_BLENDMODE_ADD: v = d + s * a; break;
        case OF_BLENDMODE_SUBTRACT: v = d - s * a; break;
        case OF_BLENDMODE_MULTIPLY: v = d * s + d * (1 - a); break;
        case OF_BLENDMODE_SCREEN: v = d + s * (1 - d); break;
        }
        return static_cast<int>(std::lround(std::min(1.0, std::max(0.0, v)) * 255));
    };
    return {one(c.dst.r, c.src[0]), one(c.dst.g, c.src[1]), one(c.dst.b, c.src[2])};
}

TEST_F(Style, EachBlendModeCombinesKnownColoursByItsFormula) {
    const BlendCase cases[] = {
        {OF_BLENDMODE_DISABLED, {100, 150, 200}, {200, 100, 50, 128}, "off: drawn over, alpha ignored"},
        {OF_BLENDMODE_ALPHA, {100, 150, 200}, {200, 100, 50, 255}, "alpha, opaque"},
        {OF_BLENDMODE_ALPHA, {100, 150, 200}, {200, 100, 50, 0}, "alpha, transparent"},
        {OF_BLENDMODE_ALPHA, {100, 150, 200}, {200, 100, 50, 128}, "alpha, half"},
        {OF_BLENDMODE_ADD, {100, 150, 200}, {100, 120, 80, 255}, "add, clamped"},
        {OF_BLENDMODE_ADD, {100, 150, 20}, {100, 50, 80, 128}, "add, half"},
        {OF_BLENDMODE_SUBTRACT, {100, 150, 200}, {50, 200, 100, 255}, "subtract, clamped"},
        {OF_BLENDMODE_SUBTRACT, {100, 150, 200}, {100, 100, 100, 128}, "subtract, half"},
        {OF_BLENDMODE_MULTIPLY, {100, 150, 200}, {255, 128, 0, 255}, "multiply"},
        {OF_BLENDMODE_MULTIPLY, {100, 150, 200}, {255, 128, 0, 128}, "multiply, half"},
        {OF_BLENDMODE_SCREEN, {100, 150, 200}, {255, 0, 128, 255}, "screen"},
    };
    for (const BlendCase& c : cases) {
        glClearColor(c.dst.r / 255.0f, c.dst.g / 255.0f, c.dst.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ofEnableBlendMode(c.mode);
        ofSetColor(c.src[0], c.src[1], c.src[2], c.src[3]);
        ofRect(10, 10, 20, 20);
        const Rgb got = pixelAt(20, 20), want = model(c);
        // GL blends in 8-bit steps: one step of rounding either way.
        EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 2)
            << c.what << ": got " << got.r << "," << got.g << "," << got.b << " want " << want.r << ","
            << want.g << "," << want.b;
        EXPECT_EQ(ofGetStyle().blendMode, c.mode) << c.what;
        EXPECT_EQ(ofGetStyle().bBlending, c.mode != OF_BLENDMODE_DISABLED) << c.what;
        const Rgb outside = pixelAt(40, 40);
        EXPECT_EQ(outside.r, c.dst.r) << c.what << ": drawn outside the rectangle";
    }
    ofDisableAlphaBlending();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(Style, AnOutOfRangeModeWarnsAndChangesNothing) {
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    const std::vector<std::string> lines = logged([] { ofEnableBlendMode(static_cast<ofBlendMode>(9)); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "OF_WARNING: ofEnableBlendMode: 9 is no blend mode");
    EXPECT_EQ(ofGetStyle().blendMode, OF_BLENDMODE_ADD);
}

// After subtraction, blending by alpha adds again (the equation is put back).
TEST_F(Style, AlphaBlendingAfterSubtractionAdds) {
    glClearColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofEnableBlendMode(OF_BLENDMODE_SUBTRACT);
    ofSetColor(50, 50, 50);
    ofRect(0, 0, 10, 10);
    ofEnableAlphaBlending();
    ofSetColor(200, 200, 200, 255);
    ofRect(20, 0, 10, 10);
    EXPECT_EQ(pixelAt(5, 5).r, 50);
    EXPECT_EQ(pixelAt(25, 5).r, 200);
}

// A transparent image is blended by its alpha when blending is off; under a
// blend mode every image, opaque or not, is blended as the mode says.
TEST_F(Style, ImagesBlendAsTheModeSays) {
    ofImage clearImage, grey;
    clearImage.allocate(4, 4);  // transparent black
    grey.allocate(4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) grey.setColor(x, y, ofColor(50, 50, 50, 255));
    grey.update();
    glClearColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofSetColor(255, 255, 255, 255);
    clearImage.draw(0, 0);  // off: by its alpha, so nothing shows
    grey.draw(10, 0);       // off and opaque: drawn over
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    grey.draw(20, 0);       // added to what is below
    ofEnableBlendMode(OF_BLENDMODE_MULTIPLY);
    clearImage.draw(30, 0);  // dst * 0 + dst * (1 - 0): unchanged
    EXPECT_EQ(pixelAt(1, 1).r, 100);
    EXPECT_EQ(pixelAt(11, 1).r, 50);
    EXPECT_EQ(pixelAt(21, 1).r, 150);
    EXPECT_EQ(pixelAt(31, 1).r, 100);
}

// --- The style stack ---
TEST_F(Style, PopStyleRestoresEveryFieldAndGlsState) {
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofSetLineWidth(3);
    ofSetPointSize(4);
    ofSetCircleResolution(40);
    ofEnableBlendMode(OF_BLENDMODE_SCREEN);
    ofEnableSmoothing();
    const ofStyle saved = ofGetStyle();
    ofPushStyle();

    ofSetColor(200, 210, 220, 230);
    ofFill();
    ofSetLineWidth(7);
    ofSetPointSize(9);
    ofSetCircleResolution(12);
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofDisableSmoothing();
    ofPopStyle();

    const ofStyle s = ofGetStyle();
    EXPECT_EQ(s.drawColor.red, saved.drawColor.red);
    EXPECT_EQ(s.drawColor.green, saved.drawColor.green);
    EXPECT_EQ(s.drawColor.blue, saved.drawColor.blue);
    EXPECT_EQ(s.drawColor.alpha, saved.drawColor.alpha);
    EXPECT_EQ(s.bFilled, false);
    EXPECT_EQ(s.lineWidth, 3);
    EXPECT_EQ(s.pointSize, 4);
    EXPECT_EQ(s.circleRes, 40);
    EXPECT_EQ(s.blendMode, OF_BLENDMODE_SCREEN);
    EXPECT_TRUE(s.bBlending);
    EXPECT_TRUE(s.bSmoothing);
    // And what GL draws with.
    GLfloat colour[4], width = 0, size = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(colour[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(colour[3], 40 / 255.0f);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE_MINUS_DST_COLOR);
    EXPECT_EQ(dst, GL_ONE);
    ofSetColor(255);
    ofDisableSmoothing();
    ofPopStyle();  // nothing left: one warning, nothing changes
    EXPECT_EQ(ofGetStyle().circleRes, 40);
    ofSetCircleResolution(22);
    ofSetLineWidth(1);
    ofSetPointSize(1);
}

TEST_F(Style, StyleStackHoldsThirtyTwoAndWarnsOncePastEitherEnd) {
    for (int i = 0; i < 32; i++) {
        ofSetLineWidth(static_cast<float>(i + 1));
        const std::vector<std::string> quiet = logged([] { ofPushStyle(); });
        ASSERT_TRUE(quiet.empty()) << "push " << i + 1;
    }
    ofSetLineWidth(99);
    const std::vector<std::string> full = logged([] { ofPushStyle(); });
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0], "OF_WARNING: ofPushStyle: the style stack is full (32 styles): pop before pushing more");
    for (int i = 32; i >= 1; i--) {
        ofPopStyle();
        ASSERT_EQ(ofGetStyle().lineWidth, static_cast<float>(i)) << "the push past the bound saved nothing";
    }
    const std::vector<std::string> empty = logged([] { ofPopStyle(); });
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], "OF_WARNING: ofPopStyle: no style to pop (more pops than pushes)");
    EXPECT_EQ(ofGetStyle().lineWidth, 1);
}

// --- The matrix stack ---
TEST_F(Style, UnbalancedMatrixCallsWarnOnceAndChangeNothing) {
    ofTranslate(100, 50);
    const ofPoint before = landing(0, 0);
    const std::vector<std::string> under = logged([] { ofPopMatrix(); });
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0], "OF_WARNING: ofPopMatrix: no matrix to pop (more pops than pushes)");
    const ofPoint after = landing(0, 0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL was asked to pop an empty stack";

    for (int i = 0; i < 31; i++) {
        const std::vector<std::string> quiet = logged([] { ofPushMatrix(); });
        ASSERT_TRUE(quiet.empty()) << "push " << i + 1;
        ofTranslate(1, 0);
    }
    const std::vector<std::string> over = logged([] { ofPushMatrix(); });
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0], "OF_WARNING: ofPushMatrix: the matrix stack is full (31 pushes): pop before pushing more");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL's stack overflowed";
    for (int i = 0; i < 31; i++) ofPopMatrix();
    EXPECT_EQ(landing(0, 0).x, before.x) << "a pop undid more than its push";
}

}  // namespace
