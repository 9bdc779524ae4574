// The small math of ofMath.h and ofPoint's arithmetic: tables of values,
// compared exactly where single precision gives them exactly, with the edges
// that matter (ranges given high to low, values on and past the bounds,
// negatives that wrap, degenerate ranges, NaN and infinities).
#include "ofMath.h"
#include "ofTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Exactly equal, NaN equal to NaN, and -0 told from 0.
testing::AssertionResult same(float got, float expected) {
    if (std::isnan(expected) ? std::isnan(got) : got == expected && std::signbit(got) == std::signbit(expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << got << " (" << std::hexfloat << got << "), not " << expected << " ("
                                       << expected << std::defaultfloat << ")";
}

struct RangeCase {
    float value, a, b;
    float expected;
};

std::string call(const char* name, const RangeCase& c) {
    return std::string(name) + "(" + std::to_string(c.value) + ", " + std::to_string(c.a) + ", " +
           std::to_string(c.b) + ")";
}

TEST(SmallMath, LerpIsExactAtItsEndsAndExtrapolates) {
    const RangeCase cases[] = {
        // value is the amount here: ofLerp(a, b, amount)
        {0, 3, 11, 3},      {1, 3, 11, 11},    {0.5f, 3, 11, 7},   {0.25f, 10, 0, 7.5f},
        {2, 3, 11, 19},     {-1, 3, 11, -5},   {0.3f, 5, 5, 5},    {1, -1e7f, 1e7f, 1e7f},
        // start + (stop - start) * amount, each step rounded: not the
        // two-product form's 0x1.99999cp+2, nor a fused one's 0x1.99999ap+2.
        {0.7f, 0.1f, 9.1f, 0x1.999998p+2f},
    };
    for (const RangeCase& c : cases) {
        EXPECT_TRUE(same(ofLerp(c.a, c.b, c.value), c.expected))
            << "ofLerp(" << c.a << ", " << c.b << ", " << c.value << ")";
    }
}

TEST(SmallMath, ClampHoldsInsideTheRangeGivenEitherWay) {
    const RangeCase cases[] = {
        {5, 0, 10, 5},     {-3, 0, 10, 0},    {12, 0, 10, 10},  {0, 0, 10, 0},    {10, 0, 10, 10},
        {5, 10, 0, 5},     {-3, 10, 0, 0},    {12, 10, 0, 10},  // min > max: the same range
        {7, 4, 4, 4},      {kInf, 0, 1, 1},   {-kInf, 0, 1, 0}, {kNan, 0, 1, kNan},
    };
    for (const RangeCase& c : cases) EXPECT_TRUE(same(ofClamp(c.value, c.a, c.b), c.expected)) << call("ofClamp", c);
}

TEST(SmallMath, NormalizeIsTheClampedMapOntoZeroToOne) {
    const RangeCase cases[] = {
        {5, 0, 10, 0.5f},  {0, 0, 10, 0},     {10, 0, 10, 1},      {-5, 0, 10, 0},     {15, 0, 10, 1},
        {2, 10, 0, 0.8f},  {12, 10, 0, 0},    // high to low: the fraction runs the other way
        {3, 1, 4, 2.0f / 3}, {kNan, 0, 1, kNan},
        // A degenerate range gives 0 (ofMap's guard: spans below 2^-23).
        {7, 3, 3, 0},      {3, 3, 3, 0},      {1, 1, 1 + 0x1p-24f, 0},
        {0x1p-24f, 0, 0x1p-23f, 0.5f},        // a span of exactly 2^-23 maps
    };
    for (const RangeCase& c : cases) {
        EXPECT_TRUE(same(ofNormalize(c.value, c.a, c.b), c.expected)) << call("ofNormalize", c);
        if (std::fabs(c.a - c.b) >= 0x1p-23f) {
            EXPECT_TRUE(same(ofNormalize(c.value, c.a, c.b), ofMap(c.value, c.a, c.b, 0, 1, true))) << call("ofMap", c);
        }
    }
    testing::internal::CaptureStdout();
    ofNormalize(7, 3, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no warning for a degenerate range";
}

TEST(SmallMath, WrapBringsValuesIntoTheHalfOpenRangeNegativesToo) {
    const RangeCase cases[] = {
        {5, 0, 10, 5},        {10, 0, 10, 0},       {0, 0, 10, 0},       {-1, 0, 10, 9},
        {-10, 0, 10, 0},      {-11, 0, 10, 9},      {25, 0, 10, 5},      {370, 0, 360, 10},
        {-90, 0, 360, 270},   {725, 0, 360, 5},     {-725, 0, 360, 355},
        {3, 2, 5, 3},         {1, 2, 5, 4},         {5, 2, 5, 2},        {-4, 2, 5, 2},  // offset ranges
        {1, 5, 2, 4},         {5, 5, 2, 2},         // to < from: the same range [2, 5)
        {-0.5f, -1, 1, -0.5f}, {1, -1, 1, -1},      {1.5f, -1, 1, -0.5f},
        {-1e-7f, 0, 10, 0},   // 10 - 1e-7 rounds to 10, which wraps to 0: never the top
        {7, 3, 3, 3},         // an empty range gives its bound
        {kNan, 0, 10, kNan},  {kInf, 0, 10, kNan},  {-kInf, 0, 10, kNan},
    };
    for (const RangeCase& c : cases) {
        const float got = ofWrap(c.value, c.a, c.b);
        EXPECT_TRUE(same(got, c.expected)) << call("ofWrap", c);
        if (!std::isnan(c.expected) && c.a != c.b) {
            EXPECT_LT(got, std::fmax(c.a, c.b)) << call("ofWrap", c);
        }
    }
}

TEST(SmallMath, InRangeIncludesItsBoundsInEitherOrder) {
    struct Case {
        float value, a, b;
        bool expected;
    };
    const Case cases[] = {
        {5, 0, 10, true},  {0, 0, 10, true},   {10, 0, 10, true},    {-0.001f, 0, 10, false}, {10.001f, 0, 10, false},
        {5, 10, 0, true},  {10, 10, 0, true},  {11, 10, 0, false},   {4, 4, 4, true},         {4.5f, 4, 4, false},
        {kNan, 0, 10, false}, {kInf, 0, kInf, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofInRange(c.value, c.a, c.b), c.expected) << "ofInRange(" << c.value << ", " << c.a << ", " << c.b << ")";
    }
}

TEST(SmallMath, SignIsMinusOneZeroOrOne) {
    const struct {
        float value, expected;
    } cases[] = {{3, 1}, {1e-30f, 1}, {kInf, 1}, {-2, -1}, {-1e-30f, -1}, {-kInf, -1}, {0, 0}, {-0.0f, 0}, {kNan, 0}};
    for (const auto& c : cases) EXPECT_TRUE(same(ofSign(c.value), c.expected)) << "ofSign(" << c.value << ")";
}

TEST(SmallMath, DistancesAreTheCorrectlyRoundedRootOfTheSquares) {
    const struct {
        float x1, y1, x2, y2;
        float squared, dist;
    } cases[] = {
        {0, 0, 3, 4, 25, 5},
        {1, 2, 4, 6, 25, 5},
        {4, 6, 1, 2, 25, 5},     // either way round
        {-5, -5, -5, -5, 0, 0},
        {0, 0, 1, 1, 2, std::sqrt(2.0f)},
        {100, 0, 0, 0, 10000, 100},
        {0, 0, 1e20f, 0, kInf, kInf},  // the square overflows in single precision
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
        EXPECT_TRUE(same(ofDistSquared(c.x1, c.y1, c.x2, c.y2), c.squared));
        EXPECT_TRUE(same(ofDist(c.x1, c.y1, c.x2, c.y2), c.dist));
    }
    // Each product rounded on its own, then added (fused, the sum would be 0x1.99999ap-5), then the root.
    EXPECT_TRUE(same(ofDistSquared(0, 0, 0.1f, 0.2f), 0x1.99999cp-5f));
    EXPECT_TRUE(same(ofDist(0, 0, 0.1f, 0.2f), 0x1.c9f25ep-3f));
}

TEST(SmallMath, DegreesAndRadiansConvertByTheFactorRoundedToFloat) {
    const float pi = 3.14159265358979f;  // pi rounded to float
    EXPECT_TRUE(same(ofDegToRad(180), pi));
    EXPECT_TRUE(same(ofRadToDeg(pi), 180));
    EXPECT_TRUE(same(ofDegToRad(0), 0));
    EXPECT_TRUE(same(ofDegToRad(-90), -0.5f * pi));
    EXPECT_TRUE(same(ofRadToDeg(0.5f * pi), 90));
    EXPECT_TRUE(same(ofDegToRad(1), 0.017453292f));
    EXPECT_TRUE(same(ofRadToDeg(1), 57.29578f));
    // The float factor's product: a factor in double precision gives 0x1.e28c74p-2 and 0x1.859c7ep+6.
    EXPECT_TRUE(same(ofDegToRad(27), 0x1.e28c72p-2f));
    EXPECT_TRUE(same(ofRadToDeg(1.7f), 0x1.859c8p+6f));
    EXPECT_NEAR(ofRadToDeg(ofDegToRad(33.3f)), 33.3f, 1e-5f);
}

// --- ofPoint ---
testing::AssertionResult samePoint(const ofPoint& got, float x, float y, float z) {
    if (same(got.x, x) && same(got.y, y) && same(got.z, z)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << "), not (" << x << ", "
                                       << y << ", " << z << ")";
}

TEST(PointMath, ArithmeticIsComponentByComponent) {
    const ofPoint a(1, 2, 3), b(10, 20, 30);
    EXPECT_TRUE(samePoint(a + b, 11, 22, 33));
    EXPECT_TRUE(samePoint(b - a, 9, 18, 27));
    EXPECT_TRUE(samePoint(-a, -1, -2, -3));
    EXPECT_TRUE(samePoint(a * 2.5f, 2.5f, 5, 7.5f));
    EXPECT_TRUE(samePoint(2.5f * a, 2.5f, 5, 7.5f));
    EXPECT_TRUE(samePoint(b / 4, 2.5f, 5, 7.5f));
    // Divided, not multiplied by the reciprocal (which gives 0x1.aaaaacp+0, 0x1.2aaaacp+1, 0x1.aaaaacp+1).
    EXPECT_TRUE(samePoint(ofPoint(5, 7, 10) / 3, 0x1.aaaaaap+0f, 0x1.2aaaaap+1f, 0x1.aaaaaap+1f));

    ofPoint p = a;
    EXPECT_EQ(&(p += b), &p);
    EXPECT_TRUE(samePoint(p, 11, 22, 33));
    p -= a;
    EXPECT_TRUE(samePoint(p, 10, 20, 30));
    p *= 0.5f;
    EXPECT_TRUE(samePoint(p, 5, 10, 15));
    p /= 5;
    EXPECT_TRUE(samePoint(p, 1, 2, 3));

    EXPECT_TRUE(a == ofPoint(1, 2, 3));
    EXPECT_FALSE(a == ofPoint(1, 2, 3.5f));
    EXPECT_FALSE(a != ofPoint(1, 2, 3));
    EXPECT_TRUE(a != ofPoint(1, 2.5f, 3));
    EXPECT_TRUE(ofPoint(0, -0.0f) == ofPoint(-0.0f, 0));
    EXPECT_FALSE(ofPoint(kNan) == ofPoint(kNan));
}

TEST(PointMath, LengthsDistancesDotAndUnitVectors) {
    EXPECT_TRUE(same(ofPoint(3, 4).length(), 5));
    EXPECT_TRUE(same(ofPoint(2, 3, 6).length(), 7));
    EXPECT_TRUE(same(ofPoint(2, 3, 6).lengthSquared(), 49));
    EXPECT_TRUE(same(ofPoint(1, 2, 3).distance(ofPoint(4, 6, 3)), 5));
    EXPECT_TRUE(same(ofPoint(4, 6, 3).distance(ofPoint(1, 2, 3)), 5));
    EXPECT_TRUE(same(ofPoint(1, 2, 3).dot(ofPoint(4, -5, 6)), 12));
    EXPECT_TRUE(same(ofPoint(1, 0).dot(ofPoint(0, 1)), 0));

    EXPECT_TRUE(samePoint(ofPoint(3, 4).normalized(), 0.6f, 0.8f, 0));
    EXPECT_TRUE(samePoint(ofPoint(0, -7).normalized(), 0, -1, 0));
    EXPECT_TRUE(samePoint(ofPoint().normalized(), 0, 0, 0)) << "the zero vector stays";
    for (const ofPoint& p : {ofPoint(1, 1, 1), ofPoint(-300, 0.25f, 12), ofPoint(1e-3f, 2e-3f)}) {
        EXPECT_NEAR(p.normalized().length(), 1, 1e-6f);
        EXPECT_NEAR(p.normalized().dot(p), p.length(), 1e-5f * p.length());  // the same direction
    }
}

}  // namespace
