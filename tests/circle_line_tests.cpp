// Circles and lines as they reach OpenGL: the cached unit-circle table and its
// resolution rules, the filled fan and the outline loop, and line segments,
// read back through feedback mode and pixels of the real test window.
#include "GlFeedback.h"
#include "GlTest.h"
#include "ofGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// The table's trigonometry, counted and its angles recorded: this binary
// links with -Wl,--wrap=cosf,--wrap=sinf,--wrap=sincosf (the compiler may
// merge a cosf and sinf of one angle into sincosf, which counts for both).
static int trigCalls = 0;               // calls since the last reset, any of the three
static std::vector<float> cosAngles;    // arguments of the cosines, in call order
static std::vector<float> sinAngles;    // arguments of the sines, in call order

extern "C" float __real_cosf(float);
extern "C" float __real_sinf(float);
extern "C" void __real_sincosf(float, float*, float*);
extern "C" float __wrap_cosf(float a) {
    ++trigCalls;
    cosAngles.push_back(a);
    return __real_cosf(a);
}
extern "C" float __wrap_sinf(float a) {
    ++trigCalls;
    sinAngles.push_back(a);
    return __real_sinf(a);
}
extern "C" void __wrap_sincosf(float a, float* s, float* c) {
    ++trigCalls;
    cosAngles.push_back(a);
    sinAngles.push_back(a);
    __real_sincosf(a, s, c);
}

namespace {

using testing::ExitedWithCode;

const double kPi = 3.141592653589793;

// A drawing-space point in window pixels (y up).
WinPt win(float x, float y) {
    return WinPt{x, kWinH - y};
}

// The points of one outline circle in drawing order, the closing repeat of
// point 0 dropped; empty unless GL saw exactly one closed loop.
std::vector<WinPt> outlinePoints(float x, float y, float r) {
    ofNoFill();
    const Feedback fb = captureFeedback([&] { ofCircle(x, y, r); });
    const auto lines = fb.polylines();
    if (fb.records.empty() || lines.size() != 1 || !near(lines[0].front(), lines[0].back())) {
        ADD_FAILURE() << "expected one closed loop, got " << fb.records.size() << " records";
        return {};
    }
    std::vector<WinPt> pts = lines[0];
    pts.pop_back();
    return pts;
}

bool containsPoint(const std::vector<WinPt>& pts, const WinPt& p) {
    for (const WinPt& q : pts) {
        if (near(p, q)) return true;
    }
    return false;
}

// The first circle of a process, filled then outlined, as a one-line summary
// (run in a child, where no circle has been drawn yet).
std::string describeFirstCircle() {
    setupPixelScreen();
    std::ostringstream out;
    ofFill();
    const Feedback filled = captureFeedback([] { ofCircle(100, 50, 10); });
    const auto tris = filled.polygons();
    bool allThroughFirst = !tris.empty();
    std::vector<WinPt> fanPts;
    for (const FbRecord& t : tris) {
        allThroughFirst = allThroughFirst && t.pts.size() == 3 && containsPoint(t.pts, win(110, 50));
        for (const WinPt& p : t.pts) {
            if (!containsPoint(fanPts, p)) fanPts.push_back(p);
        }
    }
    out << "fan " << tris.size() << " triangles, " << fanPts.size() << " points, all through (110,50): "
        << allThroughFirst << "; res " << ofGetStyle().circleRes;

    const std::vector<WinPt> loop = outlinePoints(100, 50, 10);
    bool samePoints = loop.size() == fanPts.size();
    for (const WinPt& p : loop) samePoints = samePoints && containsPoint(fanPts, p);
    out << " | loop " << loop.size() << " points, first (110,50): "
        << (!loop.empty() && near(loop[0], win(110, 50))) << ", same points: " << samePoints;
    return out.str();
}

class CircleLineTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        ofFill();
        ofSetColor(255, 255, 255);
    }
    void TearDown() override { ofFill(); }
};

using CircleLineDeathTest = CircleLineTest;

TEST_F(CircleLineDeathTest, FirstCircleBuilds22PointsFannedFromAngleZero) {
    // A fan of 22 points has 20 triangles, each sharing point 0.
    EXPECT_EXIT(exitWithTrace(describeFirstCircle()), ExitedWithCode(0),
                traceRegex("fan 20 triangles, 22 points, all through (110,50): 1; res 22"
                           " | loop 22 points, first (110,50): 1, same points: 1"));
}

TEST_F(CircleLineDeathTest, IgnoredResolutionsBeforeFirstCircleLeaveTheDefault) {
    EXPECT_EXIT(
        {
            setupPixelScreen();
            ofSetCircleResolution(1);
            ofSetCircleResolution(0);
            ofSetCircleResolution(-5);
            std::ostringstream out;
            out << "res " << ofGetStyle().circleRes;
            const size_t n = outlinePoints(300, 300, 50).size();
            out << " | circle " << n << " points, res " << ofGetStyle().circleRes;
            exitWithTrace(out.str());
        },
        ExitedWithCode(0), traceRegex("res 20 | circle 22 points, res 22"));
}

TEST_F(CircleLineTest, ResolutionIsClampedIgnoredOrReused) {
    // Steps applied in order: each sees the table the previous ones left.
    struct Step {
        int resolution;
        int points;       // drawn by the next circle and mirrored in the style
        bool recomputes;  // the table's sines and cosines are evaluated
    };
    const Step steps[] = {
        {8, 8, true},         {1, 8, false},       {0, 8, false},       {-5, 8, false},
        {8, 8, false},        {5000, 1024, true},  {1024, 1024, false}, {2000, 1024, false},
        {1023, 1023, true},   {1023, 1023, false}, {3, 3, true},
    };
    ofSetCircleResolution(40);  // a known table whatever ran before
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "ofSetCircleResolution(" << s.resolution << ")");
        trigCalls = 0;
        ofSetCircleResolution(s.resolution);
        EXPECT_EQ(trigCalls > 0, s.recomputes) << trigCalls << " trig calls";
        EXPECT_EQ(ofGetStyle().circleRes, s.points);
        trigCalls = 0;
        EXPECT_EQ(outlinePoints(512, 384, 300).size(), static_cast<size_t>(s.points));
        EXPECT_EQ(trigCalls, 0) << "drawing a circle evaluated the table again";
    }
}

TEST_F(CircleLineTest, EveryPointLiesOnTheCircleInClockwiseOrderFromAngleZero) {
    // Drawing space is y down, so increasing angle runs clockwise on screen; a
    // negative radius turns the whole polygon half a turn.
    const float cx = 300, cy = 200;
    for (int n : {3, 5, 22, 64, 1024}) {
        ofSetCircleResolution(n);
        for (float r : {10.0f, 123.5f, -40.0f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << "resolution " << n << ", radius " << r);
            const std::vector<WinPt> pts = outlinePoints(cx, cy, r);
            ASSERT_EQ(pts.size(), static_cast<size_t>(n));
            const float tol = 2e-3f * std::max(1.0f, std::fabs(r));
            for (int i = 0; i < n; i++) {
                const double dx = pts[i].x - cx;
                const double dy = (kWinH - pts[i].y) - cy;  // back to y down
                EXPECT_NEAR(std::hypot(dx, dy), std::fabs(r), tol) << "point " << i;
                if (r == 0) continue;
                const double expected = i * 2 * kPi / n + (r < 0 ? kPi : 0);
                const double off = std::remainder(std::atan2(dy, dx) - expected, 2 * kPi);
                EXPECT_NEAR(off, 0, 2e-3) << "point " << i;
            }
        }
    }
}

// Bit patterns of values[from..], so that the comparison is exact.
std::vector<uint32_t> bitsOf(const std::vector<float>& values, size_t from = 0) {
    std::vector<uint32_t> bits;
    for (size_t i = from; i < values.size(); i++) {
        uint32_t b;
        std::memcpy(&b, &values[i], sizeof b);
        bits.push_back(b);
    }
    return bits;
}

// The table's angles are accumulated in single precision, step by step, not
// formed as i * step: the two differ in the last bits along the table. The
// angles are compared from point 1 on: the compiler may evaluate point 0's
// cos 0 and sin 0 itself, and never calls for them.
TEST_F(CircleLineTest, TableAnglesAreAccumulatedInSinglePrecision) {
    for (int n : {22, 1024}) {
        SCOPED_TRACE(testing::Message() << "resolution " << n);
        const float step = static_cast<float>(2 * kPi / static_cast<float>(n));
        std::vector<float> accumulated, multiplied;
        float angle = 0;
        for (int i = 0; i < n; i++) {
            accumulated.push_back(angle);
            multiplied.push_back(static_cast<float>(i) * step);
            angle += step;
        }
        ASSERT_NE(bitsOf(accumulated, 1), bitsOf(multiplied, 1)) << "the two models agree: no fault could show";

        ofSetCircleResolution(n == 22 ? 23 : 22);  // a different table first, so this one is built
        cosAngles.clear();
        sinAngles.clear();
        ofSetCircleResolution(n);
        for (const std::vector<float>* called : {&cosAngles, &sinAngles}) {
            const size_t calls = called->size();
            ASSERT_TRUE(calls == accumulated.size() || calls + 1 == accumulated.size()) << calls << " calls";
            EXPECT_EQ(bitsOf(*called, calls - (accumulated.size() - 1)), bitsOf(accumulated, 1));
        }
    }
}

TEST_F(CircleLineTest, ResolutionTwoOutlineIsADiameterAndFilledDrawsNothing) {
    ofSetCircleResolution(2);
    EXPECT_EQ(ofGetStyle().circleRes, 2);
    const std::vector<WinPt> pts = outlinePoints(200, 100, 30);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_TRUE(near(pts[0], win(230, 100))) << pts[0];
    EXPECT_TRUE(near(pts[1], win(170, 100))) << pts[1];

    ofFill();
    const Feedback filled = captureFeedback([] { ofCircle(200, 100, 30); });
    EXPECT_TRUE(filled.records.empty()) << filled.records.size() << " records";
}

TEST_F(CircleLineTest, FilledCircleCoversItsDiscOnly) {
    ofSetCircleResolution(22);
    clearBlack();
    ofCircle(400, 300, 50);
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(pixelAt(400, 300), white);
    EXPECT_EQ(pixelAt(446, 300), white);
    EXPECT_EQ(pixelAt(400, 254), white);
    EXPECT_EQ(pixelAt(453, 300), black);
    EXPECT_EQ(pixelAt(400, 353), black);
}

// Ellipses come from the circle's table, scaled per axis: one of 2r x 2r is
// that circle to the bit, and any other puts point i at (w/2 cos a_i + x,
// h/2 sin a_i + y) without evaluating the table again.
TEST_F(CircleLineTest, EllipseScalesTheCircleTablePerAxis) {
    for (int n : {22, 64}) {
        ofSetCircleResolution(n);
        for (bool filled : {true, false}) {
            SCOPED_TRACE(testing::Message() << "resolution " << n << (filled ? ", filled" : ", outline"));
            filled ? ofFill() : ofNoFill();
            const Feedback circle = captureFeedback([] { ofCircle(321.25f, 200.5f, 37.75f); });
            const Feedback ellipse = captureFeedback([] { ofEllipse(321.25f, 200.5f, 75.5f, 75.5f); });
            ASSERT_EQ(circle.records.size(), ellipse.records.size());
            ASSERT_FALSE(circle.records.empty());
            for (size_t r = 0; r < circle.records.size(); r++) {
                ASSERT_EQ(circle.records[r].pts.size(), ellipse.records[r].pts.size());
                for (size_t i = 0; i < circle.records[r].pts.size(); i++) {
                    EXPECT_EQ(circle.records[r].pts[i].x, ellipse.records[r].pts[i].x);
                    EXPECT_EQ(circle.records[r].pts[i].y, ellipse.records[r].pts[i].y);
                }
            }
        }

        const float cx = 500, cy = 380, w = 600, h = 90;
        trigCalls = 0;
        ofNoFill();
        const Feedback fb = captureFeedback([&] { ofEllipse(cx, cy, w, h); });
        EXPECT_EQ(trigCalls, 0) << "drawing an ellipse evaluated the table again";
        const auto loops = fb.polylines();
        ASSERT_EQ(loops.size(), 1u);
        ASSERT_EQ(loops[0].size(), static_cast<size_t>(n) + 1) << "a closed loop through every point";
        const float step = static_cast<float>(2 * kPi / static_cast<float>(n));
        float angle = 0;
        for (int i = 0; i < n; i++, angle += step) {
            const WinPt want = win(0.5f * w * std::cos(angle) + cx, 0.5f * h * std::sin(angle) + cy);
            EXPECT_TRUE(near(loops[0][i], want, 2e-3f)) << "point " << i << ": " << loops[0][i] << " want " << want;
        }

        // Filled: a fan from point 0, the right-hand end of the wide axis.
        ofFill();
        const auto tris = captureFeedback([&] { ofEllipse(cx, cy, w, h); }).polygons();
        ASSERT_EQ(tris.size(), static_cast<size_t>(n - 2));
        for (const FbRecord& t : tris) EXPECT_TRUE(containsPoint(t.pts, win(cx + w / 2, cy)));
    }
}

TEST_F(CircleLineTest, LineLandsOnItsEndPoints) {
    struct Case {
        float x1, y1, x2, y2;
    };
    for (const Case& c : {Case{10, 20, 300, 400}, Case{500.5f, 100, 20, 100}, Case{0, 0, 1024, 768},
                          Case{700, 700, 700, 5}}) {
        SCOPED_TRACE(testing::Message() << "ofLine(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")");
        const Feedback fb = captureFeedback([&] { ofLine(c.x1, c.y1, c.x2, c.y2); });
        ASSERT_EQ(fb.records.size(), 1u);
        EXPECT_TRUE(fb.records[0].token == GL_LINE_TOKEN || fb.records[0].token == GL_LINE_RESET_TOKEN);
        EXPECT_TRUE(near(fb.records[0].pts[0], win(c.x1, c.y1))) << fb.records[0].pts[0];
        EXPECT_TRUE(near(fb.records[0].pts[1], win(c.x2, c.y2))) << fb.records[0].pts[1];
    }
}

TEST_F(CircleLineTest, HorizontalLineLightsItsPixelRow) {
    // y = 100.5 runs through the centres of pixel row 100.
    clearBlack();
    ofLine(200, 100.5f, 300, 100.5f);
    EXPECT_EQ(pixelAt(250, 100), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(250, 99), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(250, 101), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(310, 100), (Rgb{0, 0, 0}));
}

}  // namespace
