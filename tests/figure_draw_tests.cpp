// Drawing of the mouse figure, seen through GL feedback mode: which discs and
// lines each part emits, in which order and colour, and where they land in
// window pixels.
#include "FakeClock.h"
#include "GlFeedback.h"
#include "GlTest.h"
#include "mouse.h"
#include "ofMain.h"
#include "testApp.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Geometry tests run a draw call through capture, which rebuilds raw feedback primitives into
// discs and segments, and compare that list in emission order with one built by disc, segment and
// Frame. Both sides share the Item type and y-down pixels, so expectItems can compare them field
// by field. The fixture installs a one-to-one orthographic projection; the settled-figure test
// replaces it with the real screen projection and projects its expected points to match. Where a
// shape depends on time, the fake clock is set first and the elapsed counter reset after it,
// before update runs. Two further tests look at the GL and style state that drawing leaves and at
// the application's setup.
const double kPi = 3.141592653589793;
const int kWidth = 1024;
// Also the height used to flip window y, so the viewport has to stay this tall for captured
// positions to be right.
const int kHeight = 768;

struct Vec {
    double x, y;
};

// A disc (a run of filled triangles sharing vertices) or one line segment, in
// window pixels with y down.
struct Item {
    bool bLine = false;
    int red = 0, green = 0, blue = 0;
    Vec centre{0, 0};  // disc centre, or the segment's first end
    Vec end{0, 0};     // the segment's second end
    double radius = 0;
    // Filled only for captured items; expected ones leave it empty, because depth is checked
    // separately by expectDrawnAtZ1.
    std::vector<double> depths;  // window depth of every vertex
};

struct Vertex {
    double x, y, depth;
    int red, green, blue;
    // Compares position alone, and exactly: a corner shared by neighbouring triangles goes through
    // the same transform each time and gives identical numbers. Colour is compared separately
    // where a triangle is tested for joining a disc.
    bool operator==(const Vertex& o) const { return x == o.x && y == o.y; }
};

// One-pixel units, y down, origin top-left, and no perspective: an object at
// z lands at window depth 0.5 - 0.05 z.
void orthoScreen() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
const double kDepthAtZ1 = 0.45;

// Runs `draw` in feedback mode and groups what it emitted into items.
std::vector<Item> capture(const std::function<void()>& draw) {
    // GL_3D_COLOR makes each vertex carry its depth and colour besides x and y, which the grouping
    // and the depth check both need.
    const Feedback fb = captureFeedback(draw, GL_3D_COLOR);
    EXPECT_FALSE(fb.records.empty()) << "nothing drawn";

    auto vertexOf = [](const WinPt& p) {
        // Feedback y grows upward from the bottom edge, so y = 468 becomes 300 in a 768-pixel
        // window. Colours come back as fractions of 1 and are rounded, not truncated, so that 175
        // / 255 returns as 175.
        return Vertex{p.x, kHeight - p.y, p.depth, static_cast<int>(std::lround(p.rgba[0] * 255)),
                      static_cast<int>(std::lround(p.rgba[1] * 255)), static_cast<int>(std::lround(p.rgba[2] * 255))};
    };

    std::vector<Item> items;
    std::vector<Vertex> disc;  // distinct vertices of the disc being collected
    // Closes the disc being collected and does nothing when there is none, so it can be called
    // before each line and once more at the end.
    auto flushDisc = [&]() {
        if (disc.empty()) return;
        Item item;
        item.red = disc[0].red, item.green = disc[0].green, item.blue = disc[0].blue;
        for (const Vertex& v : disc) {
            // The mean of the vertices is the centre only because each one is stored once; a fan's
            // common corner, repeated in every triangle, would otherwise pull the mean toward
            // itself.
            item.centre.x += v.x / disc.size();
            item.centre.y += v.y / disc.size();
            item.depths.push_back(v.depth);
        }
        // Needs the finished centre, hence a second pass. The radius is the mean distance from the
        // centre to the vertices.
        for (const Vertex& v : disc) item.radius += std::hypot(v.x - item.centre.x, v.y - item.centre.y) / disc.size();
        items.push_back(item);
        disc.clear();
    };

    for (const FbRecord& r : fb.records) {
        if (r.token == GL_POLYGON_TOKEN) {
            std::vector<Vertex> tri;
            for (const WinPt& p : r.pts) tri.push_back(vertexOf(p));
            // A fan's triangles share vertices with their neighbours; a new
            // disc starts with a new colour or a triangle that touches none.
            bool bJoins = false;
            // One shared corner of the same colour is enough to join. Two discs of one colour in a
            // row, such as the ears, stay apart because they have no vertex in common.
            for (const Vertex& v : tri)
                for (const Vertex& d : disc) bJoins |= v == d && v.red == d.red && v.green == d.green && v.blue == d.blue;
            if (!bJoins) flushDisc();
            for (const Vertex& v : tri) {
                bool bKnown = false;
                for (const Vertex& d : disc) bKnown |= v == d;
                if (!bKnown) disc.push_back(v);
            }
        } else if (r.token == GL_LINE_TOKEN || r.token == GL_LINE_RESET_TOKEN) {
            // A line ends the current disc, and storing that disc first keeps the items in
            // emission order.
            flushDisc();
            const Vertex a = vertexOf(r.pts[0]);
            const Vertex b = vertexOf(r.pts[1]);
            Item item;
            item.bLine = true;
            item.red = a.red, item.green = a.green, item.blue = a.blue;
            item.centre = {a.x, a.y};
            item.end = {b.x, b.y};
            item.depths = {a.depth, b.depth};
            items.push_back(item);
        } else {
            ADD_FAILURE() << "unexpected feedback token " << r.token;
            break;
        }
    }
    // The last disc has no following primitive to close it.
    flushDisc();
    return items;
}

// A frame: origin in window pixels and a heading (radians, +x toward +y).
struct Frame {
    Vec origin;
    double angle;
    // Rotates p by the heading, then shifts it to the origin. With origin (400, 300) and angle pi
    // / 2, the point (-30, 0) lands at (400, 270).
    Vec operator()(Vec p) const {
        return {origin.x + p.x * std::cos(angle) - p.y * std::sin(angle),
                origin.y + p.x * std::sin(angle) + p.y * std::cos(angle)};
    }
    // A nested frame: p is placed using this frame's heading, and the turn applies only to what is
    // drawn inside the new one, like a translate followed by a rotate.
    Frame then(Vec p, double turn) const { return {(*this)(p), angle + turn}; }
};

struct Colour {
    int red, green, blue;
};
const Colour kPink{255, 175, 175};
const Colour kHeadGrey{100, 100, 100};
const Colour kBodyGrey{75, 75, 75};
const Colour kWhite{255, 255, 255};
const Colour kBlack{0, 0, 0};

Item disc(Colour c, Vec centre, double radius) {
    Item item;
    item.red = c.red, item.green = c.green, item.blue = c.blue;
    item.centre = centre;
    item.radius = radius;
    return item;
}

Item segment(Colour c, Vec a, Vec b) {
    // The first end goes into centre, just as capture stores it, and the radius stays 0.
    Item item = disc(c, a, 0);
    item.bLine = true;
    item.end = b;
    return item;
}

std::string describe(const Item& item) {
    char buf[160];
    if (item.bLine)
        snprintf(buf, sizeof buf, "line (%d,%d,%d) (%.3f, %.3f) to (%.3f, %.3f)", item.red, item.green, item.blue,
                 item.centre.x, item.centre.y, item.end.x, item.end.y);
    else
        snprintf(buf, sizeof buf, "disc (%d,%d,%d) (%.3f, %.3f) r %.3f", item.red, item.green, item.blue,
                 item.centre.x, item.centre.y, item.radius);
    return buf;
}

void expectItems(const std::vector<Item>& actual, const std::vector<Item>& expected, double tol = 1e-3) {
    // Stops before the loop can index past the shorter list. It leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        const Item& a = actual[i];
        const Item& e = expected[i];
        SCOPED_TRACE("item " + std::to_string(i) + ": expected " + describe(e) + ", got " + describe(a));
        EXPECT_EQ(a.bLine, e.bLine);
        EXPECT_EQ(a.red, e.red);
        EXPECT_EQ(a.green, e.green);
        EXPECT_EQ(a.blue, e.blue);
        EXPECT_NEAR(a.centre.x, e.centre.x, tol);
        EXPECT_NEAR(a.centre.y, e.centre.y, tol);
        // The ends are compared in drawing order, so a segment drawn from b to a does not match
        // one from a to b.
        if (e.bLine) {
            EXPECT_NEAR(a.end.x, e.end.x, tol);
            EXPECT_NEAR(a.end.y, e.end.y, tol);
        } else {
            // The 22-point polygon's vertices lie on the circle.
            EXPECT_NEAR(a.radius, e.radius, tol);
        }
    }
}

void expectDrawnAtZ1(const std::vector<Item>& items) {
    // Works only under orthoScreen, where depth depends on z alone. The first vertex off the plane
    // ends the whole check.
    for (const Item& item : items)
        for (double d : item.depths) ASSERT_NEAR(d, kDepthAtZ1, 1e-5) << describe(item);
}

// The head's table in its own frame; the whisker frame is turned about the
// head disc's centre. Integer halves and quarters of r = 15 truncate.
std::vector<Item> expectedHead(Frame f, double whisker) {
    // The nose and whiskers hang on this frame, so they swing together. With the whisker angle at
    // 0 the nose centre (15, 0) is at (-15, 0) in the head's frame, on the rim of the head disc.
    const Frame w = f.then({-30, 0}, whisker);
    return {
        disc(kPink, f({-37, 11.25}), 8),
        disc(kPink, f({-37, -11.25}), 8),
        disc(kHeadGrey, f({-30, 0}), 15),
        disc(kWhite, f({-23, 6}), 3),
        disc(kWhite, f({-23, -6}), 3),
        disc(kBlack, f({-22, 6}), 1),
        disc(kBlack, f({-22, -6}), 1),
        disc(kBlack, w({15, 0}), 2),
        segment(kBlack, w({15, 0}), w({22, 15})),
        segment(kBlack, w({15, 0}), w({22, -15})),
        segment(kBlack, w({15, 0}), w({11, 15})),
        segment(kBlack, w({15, 0}), w({11, -15})),
    };
}

class FigureDrawTest : public testing::Test {
protected:
    void SetUp() override {
        orthoScreen();
        // Fill mode and colour outlive a draw call, and the tail leaves filling off, so each test
        // starts from a known style.
        ofFill();
        ofSetColor(255, 255, 255);
    }
    // Runs after a failed assertion too, so a clock frozen by one test does not reach the next.
    void TearDown() override { fakeclock::useRealClock(); }
};

TEST_F(FigureDrawTest, HeadDrawsItsTableInOrderAtItsHeading) {
    struct Case {
        double angle, whisker;
    };
    // Covers no turn, a quarter turn and wide headings of both signs, with the whiskers at either
    // end of their swing, pi / 16.
    for (const Case& c : {Case{0, 0}, Case{kPi / 2, 0.15}, Case{-2.5, -0.19634955}, Case{3.0, 0.19634955}}) {
        SCOPED_TRACE("heading " + std::to_string(c.angle) + ", whiskers " + std::to_string(c.whisker));
        head h;
        // The fields are set directly instead of through update, which keeps the easing and the
        // clock out of the expected positions.
        h.pos.set(400, 300, 0);
        h.angle = static_cast<float>(c.angle);
        h.whiskerAngle = static_cast<float>(c.whisker);
        const std::vector<Item> items = capture([&] { h.draw(); });
        expectItems(items, expectedHead({{400, 300}, c.angle}, c.whisker));
        expectDrawnAtZ1(items);
    }
}

TEST_F(FigureDrawTest, BodyDrawsRearThenFrontDiscFromItsRadius) {
    struct Case {
        int radius;
        double angle;
    };
    // Radii 31 and 27 show that the front disc's size is not truncated: 0.75 * 31 = 23.25. The
    // rear disc's near edge stays at x = -30 for any radius, since its centre is at -30 - radius.
    for (const Case& c : {Case{20, 0}, Case{40, 0}, Case{31, 1.0}, Case{27, -kPi}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", heading " + std::to_string(c.angle));
        body b;
        b.pos.set(500, 350, 0);
        b.radius = c.radius;
        b.angle = static_cast<float>(c.angle);
        const std::vector<Item> items = capture([&] { b.draw(); });
        const Frame f{{500, 350}, c.angle};
        expectItems(items, {disc(kBodyGrey, f({-30.0 - c.radius, 0}), c.radius),
                            disc(kBodyGrey, f({-10.0 - c.radius, 0}), 0.75 * c.radius)});
        expectDrawnAtZ1(items);
    }
}

TEST_F(FigureDrawTest, TailDrawsPinkRootThenOpenWhiteLine) {
    for (int bodyRadius : {20, 40}) {
        SCOPED_TRACE("body radius " + std::to_string(bodyRadius));
        fakeclock::setMillis(0);
        // The reset takes the current clock value as its zero, so it must come between the two
        // settings for the elapsed time to be 0.125 s.
        ofResetElapsedTimeCounter();
        fakeclock::setMillis(125);  // full load: the line is bent
        tail t;
        // update prints the ten deflections; capturing them keeps the test output readable.
        testing::internal::CaptureStdout();
        t.update(0, 0, bodyRadius);
        testing::internal::GetCapturedStdout();
        // Set after update, which moves pos and recomputes the angle and would overwrite both.
        t.pos.set(600, 400, 0);
        t.angle = 2.0f;

        const std::vector<Item> items = capture([&] { t.draw(); });
        const Frame f{{600, 400}, 2.0};
        // The root moves out with the body: 60 for radius 20 and 80 for radius 40.
        const double root = bodyRadius + 40;
        std::vector<Item> expected = {disc(kPink, f({root, 0}), 5)};
        // Nine segments through the ten points; no closing segment.
        for (int i = 0; i < 9; i++)
            expected.push_back(segment(kWhite, f({root + 10 * i, t.points[i].y}),
                                       f({root + 10 * (i + 1), t.points[i + 1].y})));
        expectItems(items, expected);
        expectDrawnAtZ1(items);
        // The expected segments take their y from t.points, so a straight tail would match them as
        // well; this fixed value, 90^3 / (4 pi * 200 * 6), rules that out.
        EXPECT_NEAR(t.points[9].y, -48.3433, 1e-3);  // the line really is bent
    }
}

TEST_F(FigureDrawTest, FigureDrawsTailThenBodyThenHead) {
    mouse m;
    testing::internal::CaptureStdout();
    // The clock is running here, so the pulse and the bend vary from run to run; only kinds,
    // colours and order are compared.
    for (int i = 0; i < 30; i++) m.update(500, 400);
    testing::internal::GetCapturedStdout();
    const std::vector<Item> items = capture([&] { m.draw(); });

    std::string order;
    for (const Item& item : items) {
        const Colour c{item.red, item.green, item.blue};
        auto is = [&](Colour k) { return c.red == k.red && c.green == k.green && c.blue == k.blue; };
        // Stays for a colour outside the palette, which makes the final comparison fail.
        char kind = '?';
        if (is(kPink)) kind = 'p';
        if (is(kWhite)) kind = 'w';
        if (is(kBodyGrey)) kind = 'b';
        if (is(kHeadGrey)) kind = 'h';
        if (is(kBlack)) kind = 'k';
        // Capitals mark lines: a white disc is w, a white segment W.
        order += item.bLine ? static_cast<char>(kind - 'a' + 'A') : kind;
    }
    // Tail: root disc, nine line segments; body: two discs; head: ears, disc,
    // eyes, pupils, nose, four whiskers.
    EXPECT_EQ(order, "pWWWWWWWWW" "bb" "pphwwkkkKKKK");
}

TEST_F(FigureDrawTest, PartsRestoreTheMatrixAndLeaveTheirStyle) {
    mouse m;
    testing::internal::CaptureStdout();
    m.update(300, 200);
    testing::internal::GetCapturedStdout();

    struct Case {
        const char* name;
        std::function<void()> draw;
        bool bFilled;
        Colour colour;
    };
    // The order matters: the tail leaves filling off, so the body case that follows also shows
    // that the body turns it back on. The figure ends in the head's style because the head is
    // drawn last.
    const Case cases[] = {
        {"tail", [&] { m.mouseTail.draw(); }, false, kWhite},
        {"body", [&] { m.mouseBody.draw(); }, true, kBodyGrey},
        {"head", [&] { m.mouseHead.draw(); }, true, kBlack},
        {"figure", [&] { m.draw(); }, true, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shifts add up over the cases, so each part starts from a different matrix that is
        // not the identity.
        glTranslatef(3, 4, 0);  // any current transform is kept
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        c.draw();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // Exact equality holds when the saved matrix is put back; undoing the moves by opposite
        // ones could leave rounding differences.
        for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], before[i]);
        const ofStyle style = ofGetStyle();
        EXPECT_EQ(style.bFilled, c.bFilled);
        EXPECT_EQ(style.drawColor.red, c.colour.red);
        EXPECT_EQ(style.drawColor.green, c.colour.green);
        EXPECT_EQ(style.drawColor.blue, c.colour.blue);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FigureDrawTest, SettledFigureRestsLeftOfThePointerOnTheScreen) {
    // The real screen projection; the clock frozen at t = 0: body radius 30,
    // whiskers straight, tail unloaded.
    fakeclock::setMillis(0);
    ofResetElapsedTimeCounter();
    mouse m;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1500; i++) m.update(600, 400);
    testing::internal::GetCapturedStdout();
    // The offsets below are worked out for this radius: tail root 30 + 40 = 70, body centres 60
    // and 40, front disc 0.75 * 30 = 22.5.
    ASSERT_EQ(m.mouseBody.radius, 30);

    glViewport(0, 0, kWidth, kHeight);
    ofSetupScreen();
    GLdouble model[16], proj[16];
    GLint view[4];
    // Read after ofSetupScreen and before drawing, so the matrices hold the screen projection
    // without any part's own transform.
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    // Where a point of the plane z = 1 (every part's frame) lands, y down.
    auto screen = [&](double x, double y) {
        double wx, wy, wz;
        gluProject(x, y, 1, model, proj, view, &wx, &wy, &wz);
        return Vec{wx, kHeight - wy};
    };
    // Turns a length in the plane z = 1 into pixels. The view looks straight at that plane, so one
    // horizontal measurement serves for radii in every direction.
    auto scale = [&](double r) { return screen(600 + r, 400).x - screen(600, 400).x; };

    const std::vector<Item> items = capture([&] { m.draw(); });
    ASSERT_EQ(items.size(), 10u + 2u + 12u);
    // The settled tail has heading pi, so its root offset of +70 points left of the target and the
    // line runs on to the left.
    std::vector<Item> expected = {disc(kPink, screen(600 - 70, 400), scale(5))};
    for (int i = 0; i < 9; i++)
        expected.push_back(segment(kWhite, screen(600 - 70 - 10 * i, 400), screen(600 - 80 - 10 * i, 400)));
    expected.push_back(disc(kBodyGrey, screen(600 - 60, 400), scale(30)));
    expected.push_back(disc(kBodyGrey, screen(600 - 40, 400), scale(22.5)));
    // Built at the origin with no turn, the table gives plain offsets, which are moved to the
    // target and then projected.
    for (const Item& item : expectedHead({{0, 0}, 0}, 0)) {
        Item e = item;
        e.centre = screen(600 + item.centre.x, 400 + item.centre.y);
        e.end = screen(600 + item.end.x, 400 + item.end.y);
        e.radius = scale(item.radius);
        expected.push_back(e);
    }
    // Settled to within a few thousandths of a pixel of the target.
    expectItems(items, expected, 0.01);
}

TEST_F(FigureDrawTest, SetupReplacesTheFigureAtThePointer) {
    testApp app;
    testing::internal::CaptureStdout();
    // Moves the parts away from their starting places, so the checks after setup can tell a fresh
    // figure from the old one.
    for (int i = 0; i < 10; i++) app.figure.update(200, 100);
    app.mouseX = 7;
    app.mouseY = 9;
    app.setup();
    EXPECT_EQ(app.figure.mouseHead.pos.x, 0.0f);
    // The starting positions of a newly built figure; only the figure's own pos is taken from the
    // pointer.
    EXPECT_EQ(app.figure.mouseBody.pos.x, -55.0f);
    EXPECT_EQ(app.figure.mouseTail.pos.y, 300.0f);
    EXPECT_EQ(app.figure.pos.x, 7.0f);
    EXPECT_EQ(app.figure.pos.y, 9.0f);

    app.update();  // hands the pointer to the figure
    testing::internal::GetCapturedStdout();
    // The head starts at 0, so one step leaves only the target's share: 6% of the pointer
    // position.
    EXPECT_EQ(app.figure.mouseHead.pos.x, 0.06f * 7);
    EXPECT_EQ(app.figure.mouseHead.pos.y, 0.06f * 9);
}

}  // namespace
