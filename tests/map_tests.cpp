// ofMap: the linear map in single precision, clamping in either direction,
// the strict degenerate-range guard and its warning, NaN, and the whisker use.
#include "ofMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

const char* const kWarning = "OF_WARNING: ofMap: avoiding possible divide by zero, check inputMin and inputMax\n\n";

struct MapCase {
    float value, inMin, inMax, outMin, outMax;
    bool clamp;
    float expected;  // compared exactly
};

std::ostream& operator<<(std::ostream& os, const MapCase& c) {
    return os << "ofMap(" << c.value << ", " << c.inMin << ", " << c.inMax << ", " << c.outMin << ", " << c.outMax
              << ", " << (c.clamp ? "true" : "false") << ")";
}

TEST(MapTest, MapsLinearlyAndClampsInTheOutputRangesDirection) {
    const MapCase cases[] = {
        {5, 0, 10, 0, 100, false, 50},
        {15, 0, 10, 0, 100, false, 150},  // extrapolated
        {-5, 0, 10, 0, 100, false, -50},
        {15, 0, 10, 0, 100, true, 100},
        {-5, 0, 10, 0, 100, true, 0},
        {5, 0, 10, 0, 100, true, 50},
        {2, 10, 0, 0, 100, false, 80},  // input range high to low reverses the map
        {15, 0, 10, 100, 0, true, 0},   // raw -50 held at outputMax
        {-5, 0, 10, 100, 0, true, 100}, // raw 150 held at outputMin
        {2.5f, 0, 10, 100, 0, true, 75},
        {15, 0, 10, 100, 0, false, -50},
        {7, 0, 10, 3, 3, true, 3},  // empty output range
        // Single precision, offset / input span * output span + outputMin in
        // that order: 13/10 rounds up before the multiply (exact: 18.2).
        {14, 1, 11, 0, 14, false, 0x1.233332p+4f},
        {11, 1, 7, 9, 2, false, -0x1.55555p+1f},  // exact: -2.6666667
        // The span is exactly 2^-23: the guard is strict, so this maps.
        {0x1p-24f, 0, FLT_EPSILON, 0, 100, false, 50},
        {1, 1, 1 + FLT_EPSILON, -4, 4, false, -4},
    };
    for (const MapCase& c : cases) {
        testing::internal::CaptureStdout();
        const float got = ofMap(c.value, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c;
        EXPECT_EQ(got, c.expected) << c;
    }
}

TEST(MapTest, DegenerateInputRangeWarnsAndReturnsOutputMin) {
    struct Degenerate {
        float value, inMin, inMax, outMin, outMax;
    };
    const Degenerate cases[] = {
        {3, 2, 2, 7, 9},
        {3, 2, 2, 9, 7},
        {0, 0, 0x1p-24f, -1, 1},  // half of 2^-23
        {5, 1e6f, 1e6f, 7, 9},
        {NAN, 2, 2, 7, 9},
    };
    for (const Degenerate& c : cases) {
        for (bool clamp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ofMap(" << c.value << ", " << c.inMin << ", " << c.inMax << ", "
                                            << c.outMin << ", " << c.outMax << ", " << clamp << ")");
            testing::internal::CaptureStdout();
            const float got = ofMap(c.value, c.inMin, c.inMax, c.outMin, c.outMax, clamp);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), kWarning);
            EXPECT_EQ(got, c.outMin);
        }
    }
}

TEST(MapTest, NanPassesThroughWithoutWarning) {
    // A NaN span fails the guard's comparison, so the map goes on and yields NaN.
    struct NanCase {
        float value, inMin, inMax;
    };
    for (const NanCase& c : {NanCase{NAN, 0, 10}, NanCase{5, NAN, 10}, NanCase{5, 0, NAN}}) {
        for (bool clamp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ofMap(" << c.value << ", " << c.inMin << ", " << c.inMax
                                            << ", 0, 100, " << clamp << ")");
            testing::internal::CaptureStdout();
            EXPECT_TRUE(std::isnan(ofMap(c.value, c.inMin, c.inMax, 0, 100, clamp)));
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        }
    }
}

TEST(MapTest, WhiskerSwingIsSineTimesAmplitude) {
    // The head maps a sine in -1..1 onto -a..a.
    for (float a : {0.19634955f, 1.0f, 30.0f}) {
        for (int i = -100; i <= 100; i++) {
            const float s = static_cast<float>(std::sin(i * 0.0157));
            EXPECT_NEAR(ofMap(s, -1, 1, -a, a, false), s * a, 4 * FLT_EPSILON * a) << "s = " << s << ", a = " << a;
        }
        EXPECT_EQ(ofMap(-1, -1, 1, -a, a, false), -a);
        EXPECT_EQ(ofMap(1, -1, 1, -a, a, false), a);
    }
}

}  // namespace
