// Curves as they reach OpenGL in the real test window: ofBezier, ofCurve and
// the curve vertices of shapes against a model of their formulas (evaluated
// as the drawing module does, in float), through the points a curve must
// pass; the curve resolution and its bounds; rounded rectangles' corners and
// edges; filled curves through the tessellator, read back as pixels.
#include "GlFeedback.h"
#include "ofGraphics.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
const double kPi = 3.141592653589793;

struct Pt {
    float x, y;
};

WinPt win(const Pt& p) {
    return WinPt{p.x, kWinH - p.y};
}

// --- The model --- (the formulas, in the drawing module's float order)
float bezier(float p0, float p1, float p2, float p3, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

float catmullRom(float p0, float p1, float p2, float p3, float t) {
    const float b = p2 - p0;
    const float c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    const float d = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    return 0.5f * (2.0f * p1 + b * t + c * t * t + d * t * t * t);
}

// The n + 1 points of a curve of n segments: its ends exactly, and the
// formula at t = k / n between them.
std::vector<Pt> bezierPoints(Pt p0, Pt c1, Pt c2, Pt p1, int n) {
    std::vector<Pt> out = {p0};
    for (int k = 1; k < n; k++) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        out.push_back({bezier(p0.x, c1.x, c2.x, p1.x, t), bezier(p0.y, c1.y, c2.y, p1.y, t)});
    }
    out.push_back(p1);
    return out;
}

std::vector<Pt> catmullRomPoints(Pt p0, Pt p1, Pt p2, Pt p3, int n) {
    std::vector<Pt> out = {p1};
    for (int k = 1; k < n; k++) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        out.push_back({catmullRom(p0.x, p1.x, p2.x, p3.x, t), catmullRom(p0.y, p1.y, p2.y, p3.y, t)});
    }
    out.push_back(p2);
    return out;
}

// The sine of the angle at `origin` between the ways to a and to b (drawing space and window alike).
double turn(const WinPt& origin, const WinPt& a, const WinPt& b) {
    const double ax = a.x - origin.x, ay = a.y - origin.y, bx = b.x - origin.x, by = b.y - origin.y;
    return (ax * by - ay * bx) / (std::hypot(ax, ay) * std::hypot(bx, by));
}

// `line` (window pixels) is `expected` (drawing space), vertex by vertex.
testing::AssertionResult sameVertices(const std::vector<WinPt>& line, const std::vector<Pt>& expected) {
    if (line.size() != expected.size()) {
        return testing::AssertionFailure() << line.size() << " vertices, not " << expected.size();
    }
    for (size_t i = 0; i < expected.size(); i++) {
        if (!near(line[i], win(expected[i]))) {
            return testing::AssertionFailure() << "vertex " << i << " at " << line[i] << ", not " << win(expected[i]);
        }
    }
    return testing::AssertionSuccess();
}

// The one polyline that `draw` gives, or a failure.
std::vector<WinPt> onePolyline(const std::function<void()>& draw) {
    const Feedback fb = captureFeedback(draw);
    EXPECT_TRUE(fb.polygons().empty()) << "filled primitives from an outline";
    const auto lines = fb.polylines();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::vector<WinPt>() : lines[0];
}

class CurveTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        ofFill();
        ofSetColor(255, 255, 255);
        ofSetCurveResolution(20);
    }
    void TearDown() override {
        ofFill();
        ofSetCurveResolution(20);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// --- Outlines ---
TEST_F(CurveTest, BezierIsTheFormulaAtEqualStepsFromEndToEnd) {
    const Pt p0{100, 600}, c1{150, 100}, c2{700, 150}, p1{900, 650};
    for (int n : {20, 7, 1}) {
        SCOPED_TRACE(testing::Message() << n << " segments");
        ofSetCurveResolution(n);
        for (bool filled : {true, false}) {  // always an outline
            filled ? ofFill() : ofNoFill();
            const auto line = onePolyline([&] { ofBezier(p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p1.x, p1.y); });
            EXPECT_TRUE(sameVertices(line, bezierPoints(p0, c1, c2, p1, n)));
        }
    }
    // Half way it is (p0 + 3 c1 + 3 c2 + p1) / 8; it leaves p0 toward c1 and reaches p1 from c2.
    ofSetCurveResolution(2);
    const auto line = onePolyline([&] { ofBezier(p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p1.x, p1.y); });
    ASSERT_EQ(line.size(), 3u);
    EXPECT_TRUE(near(line[1], win({(p0.x + 3 * c1.x + 3 * c2.x + p1.x) / 8, (p0.y + 3 * c1.y + 3 * c2.y + p1.y) / 8})))
        << line[1];
    ofSetCurveResolution(1000);
    const auto fine = onePolyline([&] { ofBezier(p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p1.x, p1.y); });
    ASSERT_EQ(fine.size(), 1001u);
    EXPECT_NEAR(turn(win(p0), fine[1], win(c1)), 0, 2e-3) << "the first step is along p0 -> c1";
    EXPECT_NEAR(turn(win(p1), fine[999], win(c2)), 0, 2e-3) << "the last step is along p1 -> c2";
}

TEST_F(CurveTest, CurveRunsFromTheSecondPointToTheThirdSteeredByTheOthers) {
    const Pt p0{50, 700}, p1{200, 200}, p2{700, 300}, p3{1000, 50};
    for (int n : {20, 3}) {
        SCOPED_TRACE(testing::Message() << n << " segments");
        ofSetCurveResolution(n);
        const auto line = onePolyline([&] { ofCurve(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y); });
        EXPECT_TRUE(sameVertices(line, catmullRomPoints(p0, p1, p2, p3, n)));
    }
    // Half way: (-p0 + 9 p1 + 9 p2 - p3) / 16.
    ofSetCurveResolution(2);
    const auto line = onePolyline([&] { ofCurve(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y); });
    ASSERT_EQ(line.size(), 3u);
    EXPECT_TRUE(near(line[1], win({(-p0.x + 9 * p1.x + 9 * p2.x - p3.x) / 16, (-p0.y + 9 * p1.y + 9 * p2.y - p3.y) / 16})))
        << line[1];
}

TEST_F(CurveTest, ResolutionIsHeldTo1024AndValuesBelowOneAreIgnored) {
    struct Case {
        int set;
        int segments;  // after it, from 20
    };
    const Case cases[] = {{1, 1}, {2, 2}, {1024, 1024}, {1025, 1024}, {100000, 1024}, {0, 20}, {-3, 20}};
    const Pt p0{10, 10}, c1{500, 10}, c2{10, 700}, p1{1000, 700};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ofSetCurveResolution(" << c.set << ")");
        ofSetCurveResolution(20);
        ofSetCurveResolution(c.set);
        EXPECT_EQ(ofGetStyle().curveResolution, c.segments);
        const auto line = onePolyline([&] { ofBezier(p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p1.x, p1.y); });
        EXPECT_EQ(line.size(), static_cast<size_t>(c.segments) + 1);
    }
}

// --- Curve vertices in shapes ---
// A run of five curve vertices is the curve through the middle three, as
// two ofCurve stretches joined at p2; the shape's other vertices keep their
// places, and a Bezier vertex starts from the vertex before it.
TEST_F(CurveTest, CurveAndBezierVerticesBecomeTheirCurvesInAnOutline) {
    ofNoFill();
    const int n = 20;
    const Pt p[5] = {{100, 500}, {150, 200}, {400, 150}, {650, 300}, {900, 100}};
    std::vector<Pt> expected = catmullRomPoints(p[0], p[1], p[2], p[3], n);
    const std::vector<Pt> second = catmullRomPoints(p[1], p[2], p[3], p[4], n);
    expected.insert(expected.end(), second.begin() + 1, second.end());  // p2 once
    EXPECT_TRUE(sameVertices(onePolyline([&] {
                                 ofBeginShape();
                                 for (const Pt& v : p) ofCurveVertex(v.x, v.y);
                                 ofEndShape(false);
                             }),
                             expected));

    // A plain vertex before and after the run; curve vertices after it start
    // a new run, which needs four points of its own, and so do those after
    // the Bezier vertex, which starts from the vertex before it.
    const Pt a{50, 50}, b{950, 600}, c1{950, 750}, c2{500, 750}, d{300, 700};
    std::vector<Pt> mixed = {a};
    const std::vector<Pt> run = catmullRomPoints(p[0], p[1], p[2], p[3], n);
    mixed.insert(mixed.end(), run.begin(), run.end());
    mixed.push_back(b);
    const std::vector<Pt> arc = bezierPoints(b, c1, c2, d, n);
    mixed.insert(mixed.end(), arc.begin() + 1, arc.end());
    EXPECT_TRUE(sameVertices(onePolyline([&] {
                                 ofBeginShape();
                                 ofVertex(a.x, a.y);
                                 for (int i = 0; i < 4; i++) ofCurveVertex(p[i].x, p[i].y);
                                 ofVertex(b.x, b.y);
                                 ofCurveVertex(900, 10);  // a new run of three: no curve
                                 ofCurveVertex(800, 20);
                                 ofCurveVertex(700, 10);
                                 ofBezierVertex(c1.x, c1.y, c2.x, c2.y, d.x, d.y);
                                 ofCurveVertex(10, 10);  // and another
                                 ofCurveVertex(20, 20);
                                 ofCurveVertex(30, 10);
                                 ofEndShape(false);
                             }),
                             mixed));

    // Fewer than four curve vertices make no vertex; a Bezier vertex first is a plain vertex.
    const Feedback fb = captureFeedback([] {
        ofBeginShape();
        ofCurveVertex(100, 100);
        ofCurveVertex(200, 100);
        ofCurveVertex(300, 100);
        ofEndShape(false);
    });
    EXPECT_TRUE(fb.records.empty()) << fb.records.size() << " records";
    EXPECT_TRUE(sameVertices(onePolyline([] {
                                 ofBeginShape();
                                 ofBezierVertex(500, 500, 600, 600, 300, 400);
                                 ofVertex(700, 400);
                                 ofEndShape(false);
                             }),
                             {{300, 400}, {700, 400}}));
}

// A Bezier "D" and a Catmull-Rom loop through eight points of a circle,
// filled: inside every stretch of the curve the pixels are lit, outside dark.
TEST_F(CurveTest, FilledCurvesGoThroughTheTessellatorToTheirPixels) {
    clearBlack();
    const Pt top{200, 100}, c1{500, 100}, c2{500, 300}, bottom{200, 300};
    const Feedback fb = captureFeedback([&] {
        ofBeginShape();
        ofVertex(top.x, top.y);
        ofBezierVertex(c1.x, c1.y, c2.x, c2.y, bottom.x, bottom.y);
        ofEndShape(true);
    });
    EXPECT_GE(fb.polygons().size(), 19u) << "the tessellator's triangles: one fewer than the D's 21 corners at least";
    clearBlack();
    ofBeginShape();
    ofVertex(top.x, top.y);
    ofBezierVertex(c1.x, c1.y, c2.x, c2.y, bottom.x, bottom.y);
    ofEndShape(true);
    for (const Pt& q : bezierPoints(top, c1, c2, bottom, 20)) {
        if (q.y < 105 || q.y > 295) continue;  // the flat ends
        SCOPED_TRACE(testing::Message() << "the D's edge at (" << q.x << ", " << q.y << ")");
        EXPECT_EQ(pixelAt(q.x - 3, q.y), kWhite);
        EXPECT_EQ(pixelAt(q.x + 3, q.y), kBlack);
    }
    EXPECT_EQ(pixelAt(203, 200), kWhite);
    EXPECT_EQ(pixelAt(197, 200), kBlack) << "left of the chord";

    clearBlack();
    const float cx = 700, cy = 450, r = 150;
    std::vector<Pt> ring;
    for (int i = 0; i < 8; i++) {
        ring.push_back({cx + r * static_cast<float>(std::cos(i * kPi / 4)), cy + r * static_cast<float>(std::sin(i * kPi / 4))});
    }
    ofBeginShape();
    ofCurveVertex(ring[7].x, ring[7].y);
    for (const Pt& q : ring) ofCurveVertex(q.x, q.y);
    ofCurveVertex(ring[0].x, ring[0].y);
    ofCurveVertex(ring[1].x, ring[1].y);
    ofEndShape(true);
    EXPECT_EQ(pixelAt(cx, cy), kWhite);
    for (int i = 0; i < 16; i++) {  // through the eight points and between them
        const double a = i * kPi / 8;
        SCOPED_TRACE(testing::Message() << "at " << i * 22.5 << " degrees");
        EXPECT_EQ(pixelAt(cx + (r - 4) * static_cast<float>(std::cos(a)), cy + (r - 4) * static_cast<float>(std::sin(a))), kWhite);
        EXPECT_EQ(pixelAt(cx + (r + 4) * static_cast<float>(std::cos(a)), cy + (r + 4) * static_cast<float>(std::sin(a))), kBlack);
    }
}

// --- Rounded rectangles ---
// n + 1 points per corner, all at the radius from the corner's centre, the
// straight edges exactly on the rectangle's sides; filled as one fan.
TEST_F(CurveTest, RoundedRectangleCornersAreQuarterCirclesJoinedByTheSides) {
    struct Case {
        float x, y, w, h, radius;
        float r;  // the radius drawn
        int n;
    };
    const Case cases[] = {
        {100, 100, 400, 200, 30, 30, 20},
        {100.5f, 50.25f, 300, 120, 25, 25, 5},
        {600, 500, -200, -100, 20, 20, 8},  // extends left and up: [400, 600] x [400, 500]
        {100, 100, 400, 200, 500, 100, 6},  // held to half the shorter side
        {100, 100, 80, 200, 60, 40, 1},     // one segment a corner: a chamfer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ofRectRounded(" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ", "
                                        << c.radius << ") at " << c.n);
        ofSetCurveResolution(c.n);
        const float left = c.w < 0 ? c.x + c.w : c.x, top = c.h < 0 ? c.y + c.h : c.y;
        const float right = left + std::fabs(c.w), bottom = top + std::fabs(c.h);
        const Pt centres[4] = {{left + c.r, top + c.r}, {right - c.r, top + c.r}, {right - c.r, bottom - c.r},
                               {left + c.r, bottom - c.r}};
        ofNoFill();
        const auto loop = onePolyline([&] { ofRectRounded(c.x, c.y, c.w, c.h, c.radius); });
        ASSERT_EQ(loop.size(), static_cast<size_t>(4 * (c.n + 1) + 1)) << "a closed loop of four corners";
        EXPECT_TRUE(near(loop.back(), loop.front()));
        for (int corner = 0; corner < 4; corner++) {
            const WinPt centre = win(centres[corner]);
            for (int i = 0; i <= c.n; i++) {
                const WinPt& v = loop[corner * (c.n + 1) + i];
                EXPECT_NEAR(std::hypot(v.x - centre.x, v.y - centre.y), c.r, 2e-3f) << "corner " << corner << " point " << i;
            }
        }
        // Clockwise from the top-left corner's start; each corner ends on the next side.
        const std::vector<Pt> ends = {{left, top + c.r},     {left + c.r, top},     {right - c.r, top},
                                      {right, top + c.r},    {right, bottom - c.r}, {right - c.r, bottom},
                                      {left + c.r, bottom},  {left, bottom - c.r}};
        for (int corner = 0; corner < 4; corner++) {
            const WinPt& first = loop[corner * (c.n + 1)];
            const WinPt& last = loop[corner * (c.n + 1) + c.n];
            EXPECT_TRUE(near(first, win(ends[corner * 2]))) << "corner " << corner << " starts at " << first;
            EXPECT_TRUE(near(last, win(ends[corner * 2 + 1]))) << "corner " << corner << " ends at " << last;
        }

        ofFill();
        const Feedback fb = captureFeedback([&] { ofRectRounded(c.x, c.y, c.w, c.h, c.radius); });
        EXPECT_EQ(fb.polygons().size(), static_cast<size_t>(4 * (c.n + 1) - 2)) << "one fan";
    }
}

TEST_F(CurveTest, RoundedRectangleCutsItsCornersPixelsAndWithoutARadiusIsARect) {
    ofSetCurveResolution(20);
    clearBlack();
    ofRectRounded(100, 100, 300, 200, 40);
    EXPECT_EQ(pixelAt(100, 100), kBlack) << "the top-left corner is cut away";
    EXPECT_EQ(pixelAt(399, 299), kBlack) << "and the bottom-right";
    EXPECT_EQ(pixelAt(112, 112), kWhite) << "inside the quarter circle (38.9 from its centre)";
    EXPECT_EQ(pixelAt(109, 109), kBlack) << "outside it (43.1)";
    EXPECT_EQ(pixelAt(250, 100), kWhite) << "the top side is the rectangle's";
    EXPECT_EQ(pixelAt(250, 99), kBlack);
    EXPECT_EQ(pixelAt(100, 200), kWhite) << "and the left side";
    EXPECT_EQ(pixelAt(99, 200), kBlack);
    EXPECT_EQ(pixelAt(399, 200), kWhite);
    EXPECT_EQ(pixelAt(400, 200), kBlack);
    EXPECT_EQ(pixelAt(250, 299), kWhite);
    EXPECT_EQ(pixelAt(250, 300), kBlack);

    // No radius, a NaN one, or no height: the plain rectangle, four corners.
    const float nan = std::nanf("");
    for (float radius : {0.0f, -5.0f, nan}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        ofNoFill();
        const auto loop = onePolyline([&] { ofRectRounded(100, 100, 300, 200, radius); });
        EXPECT_TRUE(sameVertices(loop, {{100, 100}, {400, 100}, {400, 300}, {100, 300}, {100, 100}}));
    }
    ofNoFill();
    const Feedback flat = captureFeedback([] { ofRectRounded(100, 100, 300, 0, 10); });
    ASSERT_EQ(flat.polylines().size(), 1u);
    EXPECT_EQ(flat.polylines()[0].size(), 5u) << "a rectangle of no height has no corners to round";
}

}  // namespace
