// Update arithmetic of the mouse figure and its parts at exact times: the
// clock is the fake one, frozen at a chosen number of milliseconds after a
// reset, and the tail's printed lines are captured from standard output.
#include "FakeClock.h"
#include "mouse.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;
const float kMaxWhisker = 0.19634955f;  // pi / 16 in single precision

class FigureTest : public testing::Test {
protected:
    static constexpr int64_t kResetMs = 5000000;  // wall clock at the reset, ms

    void SetUp() override {
        fakeclock::setMillis(kResetMs);
        ofResetElapsedTimeCounter();
    }
    void TearDown() override { fakeclock::useRealClock(); }

    // Elapsed time becomes exactly ms / 1000 s.
    static void at(int ms) { fakeclock::setMillis(kResetMs + ms); }
};

std::string printedBy(tail& t, int x, int y, int bodyRadius) {
    testing::internal::CaptureStdout();
    t.update(x, y, bodyRadius);
    return testing::internal::GetCapturedStdout();
}

std::string line(double value) {
    char buf[64];
    snprintf(buf, sizeof buf, "Y: %f \n", value);
    return buf;
}

// The ten lines for a load of +1 or -1. The printed value is a float: the
// beam factor load / (inertia * elasticity * 6) is single precision with the
// stored constants (4 pi rounded to float), the cube and the product are
// double, and the result is rounded to float. The root is (0 - 0) * k, a zero
// carrying the sign of the load.
std::string expectedLines(float load) {
    const float k = load / (12.566371f * (200.0f * 6));
    std::string text;
    for (int i = 0; i < 10; i++) {
        const double x = 10.0 * i;
        text += line(static_cast<float>((0 - x * x * x) * k));
    }
    return text;
}

TEST_F(FigureTest, TailPrintsTheCubicDeflectionAtFullLoad) {
    struct Case {
        int ms;
        float load;  // sin(4 pi t): exactly +-1 at these times
    };
    for (const Case& c : {Case{125, 1.0f}, Case{375, -1.0f}}) {
        SCOPED_TRACE(c.ms);
        at(c.ms);
        tail t;
        const std::string text = printedBy(t, 0, 0, 20);
        EXPECT_EQ(text, expectedLines(c.load));
        EXPECT_EQ(t.load, c.load);
        // The closed form -load (10 i)^3 / (4 pi * 200 * 6), to float accuracy.
        for (int i = 0; i < 10; i++) {
            const double exact = -c.load * std::pow(10.0 * i, 3) / (4 * kPi * 200 * 6);
            EXPECT_NEAR(t.points[i].y, exact, 1e-5) << "point " << i;
        }
    }
    // Spot values as they appear on the stream (the double closed form would
    // end in -48.343314: the single-precision factor shows in the last digits).
    at(125);
    tail t;
    const std::string text = printedBy(t, 0, 0, 20);
    EXPECT_EQ(text.substr(0, 27), "Y: 0.000000 \nY: -0.066315 \n");
    EXPECT_EQ(text.substr(text.size() - 15), "Y: -48.343311 \n");
}

TEST_F(FigureTest, TailAtTimeZeroPrintsSignedZeros) {
    at(0);
    tail t;
    std::string expected = "Y: 0.000000 \n";
    for (int i = 1; i < 10; i++) expected += "Y: -0.000000 \n";
    EXPECT_EQ(printedBy(t, 0, 0, 20), expected);
}

TEST_F(FigureTest, EveryTailUpdatePrintsTenLines) {
    tail t;
    for (int ms = 0; ms < 600; ms += 37) {
        at(ms);
        const std::string text = printedBy(t, ms, 3 * ms, 20 + ms % 21);
        int lines = 0;
        for (char ch : text) lines += ch == '\n';
        EXPECT_EQ(lines, 10) << "at " << ms << " ms";
    }
}

TEST_F(FigureTest, FirstUpdateFromTheConstructedState) {
    at(0);
    mouse m;
    testing::internal::CaptureStdout();
    m.update(0, 0);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(m.mouseHead.pos.x, 0.0f);
    EXPECT_EQ(m.mouseHead.pos.y, 0.0f);
    EXPECT_EQ(m.mouseHead.angle, 0.0f);  // atan2(0, 0)

    EXPECT_EQ(m.mouseBody.pos.x, -52.25f);
    EXPECT_EQ(m.mouseBody.pos.y, 0.0f);
    EXPECT_EQ(m.mouseBody.angle, static_cast<float>(kPi));  // the step from prevPos (0, 0) points to -x

    EXPECT_EQ(m.mouseTail.pos.x, 288.0f);
    EXPECT_EQ(m.mouseTail.pos.y, 288.0f);
    // Heading of the step from (0, 0) to (288, 288) is pi / 4, plus pi.
    EXPECT_EQ(m.mouseTail.angle, static_cast<float>(5 * kPi / 4));

    // The tail's root follows this frame's body radius (30 at t = 0), not the constructed 20.
    EXPECT_EQ(m.mouseBody.radius, 30);
    EXPECT_EQ(m.mouseTail.rootOffset, 70);
}

TEST_F(FigureTest, PartsEaseAtTheirOwnRates) {
    at(0);
    mouse m;
    testing::internal::CaptureStdout();
    m.update(100, 200);
    testing::internal::GetCapturedStdout();
    // Single precision, the two products added: 0.06 * 100 and 0.06 * 200 for the head.
    EXPECT_EQ(m.mouseHead.pos.x, 0.06f * 100.0f);
    EXPECT_EQ(m.mouseHead.pos.y, 0.06f * 200.0f);
    EXPECT_EQ(m.mouseBody.pos.x, -55.0f * (1 - 0.05f) + 0.05f * 100.0f);
    EXPECT_EQ(m.mouseBody.pos.y, 0.05f * 200.0f);
    EXPECT_EQ(m.mouseTail.pos.x, 300.0f * (1 - 0.04f) + 0.04f * 100.0f);
    EXPECT_EQ(m.mouseTail.pos.y, 300.0f * (1 - 0.04f) + 0.04f * 200.0f);
    EXPECT_EQ(m.pos.x, 0.07f * 100.0f);
    EXPECT_EQ(m.pos.y, 0.07f * 200.0f);
    EXPECT_FLOAT_EQ(m.angle, static_cast<float>(std::atan2(200.0, 100.0)));
    EXPECT_FLOAT_EQ(m.mouseHead.angle, static_cast<float>(std::atan2(200.0, 100.0)));
}

// Every step of the way, not only the first: the rounding of pos (1 - rate)
// + rate x differs from that of pos + rate (x - pos) after a few steps.
TEST_F(FigureTest, EveryStepEasesWithBothProductsFormedSeparately) {
    const auto step = [](float pos, float rate, float target) { return pos * (1 - rate) + rate * target; };
    mouse m;
    float headX = 0, bodyX = -55, tailX = 300, ownX = 0, headY = 0, tailY = 300;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; i++) {
        at(i * 16);
        m.update(600, 400);
        headX = step(headX, 0.06f, 600), headY = step(headY, 0.06f, 400);
        bodyX = step(bodyX, 0.05f, 600), tailX = step(tailX, 0.04f, 600), tailY = step(tailY, 0.04f, 400);
        ownX = step(ownX, 0.07f, 600);
        ASSERT_EQ(m.mouseHead.pos.x, headX) << "update " << i;
        ASSERT_EQ(m.mouseHead.pos.y, headY) << "update " << i;
        ASSERT_EQ(m.mouseBody.pos.x, bodyX) << "update " << i;
        ASSERT_EQ(m.mouseTail.pos.x, tailX) << "update " << i;
        ASSERT_EQ(m.mouseTail.pos.y, tailY) << "update " << i;
        ASSERT_EQ(m.pos.x, ownX) << "update " << i;
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(FigureTest, SettledPartsFaceRightAndStopMoving) {
    mouse m;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1500; i++) {
        at(i * 4);
        m.update(600, 400);
    }
    const mouse before = m;
    m.update(600, 400);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(m.mouseHead.pos.x, before.mouseHead.pos.x);
    EXPECT_EQ(m.mouseHead.pos.y, before.mouseHead.pos.y);
    EXPECT_EQ(m.mouseBody.pos.x, before.mouseBody.pos.x);
    EXPECT_EQ(m.mouseBody.pos.y, before.mouseBody.pos.y);
    EXPECT_EQ(m.mouseTail.pos.x, before.mouseTail.pos.x);
    EXPECT_EQ(m.mouseTail.pos.y, before.mouseTail.pos.y);
    EXPECT_NEAR(m.mouseHead.pos.x, 600, 0.01);
    EXPECT_NEAR(m.mouseTail.pos.y, 400, 0.01);
    EXPECT_EQ(m.mouseHead.angle, 0.0f);
    EXPECT_EQ(m.mouseBody.angle, 0.0f);
    EXPECT_EQ(m.mouseTail.angle, static_cast<float>(kPi));
}

TEST_F(FigureTest, BodyRadiusPulsesBetween20And40Truncated) {
    struct Case {
        int ms;
        int radius;  // 30 + 10 sin(3.5 t), truncated toward zero
    };
    const Case cases[] = {
        {0, 30},
        {449, 39},   // 39.9999975: truncated, not rounded
        {1064, 24},  // sin = -0.55
        {1346, 20},  // sin close to -1
        {1795, 29},  // 29.993: a full period later, just below 30
    };
    for (const Case& c : cases) {
        at(c.ms);
        body b;
        b.update(0, 0);
        EXPECT_EQ(b.radius, c.radius) << "at " << c.ms << " ms";
    }

    body b;
    int lo = 1000, hi = -1000;
    for (int ms = 0; ms <= 4000; ms++) {
        at(ms);
        b.update(0, 0);
        lo = std::min(lo, b.radius);
        hi = std::max(hi, b.radius);
    }
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 39);  // 40 needs the sine to be exactly 1
}

TEST_F(FigureTest, WhiskerAngleSwingsWithinPiOver16) {
    head h;
    at(0);
    h.update(0, 0);
    EXPECT_EQ(h.whiskerAngle, 0.0f);

    at(349);  // a quarter period, pi / 9 s
    h.update(0, 0);
    EXPECT_NEAR(h.whiskerAngle, kMaxWhisker, 1e-6);

    for (int ms = 0; ms <= 3000; ms++) {
        at(ms);
        h.update(0, 0);
        ASSERT_LE(std::fabs(h.whiskerAngle), kMaxWhisker) << "at " << ms << " ms";
        const double t = ms / 1000.0;
        ASSERT_NEAR(h.whiskerAngle, kPi / 16 * std::sin(4.5 * t), 1e-6) << "at " << ms << " ms";
    }
}

TEST_F(FigureTest, CopyingAFigureCopiesItsParts) {
    testing::internal::CaptureStdout();
    mouse original;
    for (int i = 0; i < 5; i++) {
        at(100 + 40 * i);
        original.update(200, 100);
    }
    mouse copy = original;
    EXPECT_EQ(copy.mouseTail.points[9].y, original.mouseTail.points[9].y);
    EXPECT_EQ(copy.mouseBody.pos.x, original.mouseBody.pos.x);

    const mouse before = original;
    for (int i = 0; i < 5; i++) {
        at(700 + 40 * i);
        copy.update(900, 700);
    }
    testing::internal::GetCapturedStdout();

    EXPECT_NE(copy.mouseHead.pos.x, before.mouseHead.pos.x);
    EXPECT_NE(copy.mouseTail.points[9].y, before.mouseTail.points[9].y);

    EXPECT_EQ(original.pos.x, before.pos.x);
    EXPECT_EQ(original.prevPos.y, before.prevPos.y);
    EXPECT_EQ(original.mouseHead.pos.x, before.mouseHead.pos.x);
    EXPECT_EQ(original.mouseHead.prevPos.y, before.mouseHead.prevPos.y);
    EXPECT_EQ(original.mouseHead.whiskerAngle, before.mouseHead.whiskerAngle);
    EXPECT_EQ(original.mouseBody.pos.y, before.mouseBody.pos.y);
    EXPECT_EQ(original.mouseBody.radius, before.mouseBody.radius);
    EXPECT_EQ(original.mouseTail.pos.x, before.mouseTail.pos.x);
    EXPECT_EQ(original.mouseTail.angle, before.mouseTail.angle);
    EXPECT_EQ(original.mouseTail.load, before.mouseTail.load);
    for (int i = 0; i < 10; i++) EXPECT_EQ(original.mouseTail.points[i].y, before.mouseTail.points[i].y);
}

}  // namespace
