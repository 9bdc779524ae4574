// ofRandom, ofSeedRandom and the noise: sequences fixed by their seed, the
// ranges of the draws, noise's range, continuity, lattice zeros and purity,
// and values pinned bit for bit. This file and ofMath.cpp are compiled at
// -O0, at -O2 and at -O2 -march=native (tests/random.cmake): the pinned values
// must come out of every build.
#include "ofMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// --- Helpers ---
std::string hex(float f) {
    char text[32];
    snprintf(text, sizeof text, "%a", static_cast<double>(f));
    return text;
}

uint32_t bits(float f) {
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}

std::vector<float> draws(int seed, int n, float min, float max) {
    ofSeedRandom(seed);
    std::vector<float> values;
    for (int i = 0; i < n; i++) values.push_back(ofRandom(min, max));
    return values;
}

// One of the three noise forms, chosen by the number of coordinates.
struct Point {
    int dims;
    float x, y, z;
};

float noise(const Point& p) {
    return p.dims == 1 ? ofNoise(p.x) : p.dims == 2 ? ofNoise(p.x, p.y) : ofNoise(p.x, p.y, p.z);
}

float signedNoise(const Point& p) {
    return p.dims == 1 ? ofSignedNoise(p.x) : p.dims == 2 ? ofSignedNoise(p.x, p.y) : ofSignedNoise(p.x, p.y, p.z);
}

std::ostream& operator<<(std::ostream& os, const Point& p) {
    os << "ofNoise(" << p.x;
    if (p.dims > 1) os << ", " << p.y;
    if (p.dims > 2) os << ", " << p.z;
    return os << ")";
}

// Calls f on the points of a grid of 0.0371-unit steps in `dims` dimensions,
// off the lattice, crossing cells on every axis.
template <typename F>
void forGrid(int dims, F f) {
    const int n = dims == 1 ? 40000 : dims == 2 ? 200 : 60;
    for (int a = 0; a < n; a++)
        for (int b = 0; b < (dims > 1 ? n : 1); b++)
            for (int c = 0; c < (dims > 2 ? n : 1); c++)
                f(Point{dims, a * 0.0371f - 3.3f, b * 0.0371f - 5.1f, c * 0.0371f + 1.7f});
}

// --- Random numbers ---

TEST(Random, EqualSeedsGiveEqualSequencesAndSeedRand) {
    for (int seed : {0, 1, -7, 123456789}) {
        EXPECT_EQ(draws(seed, 1000, 0, 1), draws(seed, 1000, 0, 1)) << "seed " << seed;
        ofSeedRandom(seed);
        const int first = rand(), second = rand();
        srand(static_cast<unsigned>(seed));
        EXPECT_EQ(first, rand()) << "seed " << seed;
        EXPECT_EQ(second, rand()) << "seed " << seed;
    }
}

TEST(Random, DifferentSeedsGiveDifferentSequences) {
    std::set<std::vector<float>> starts;
    std::vector<int> seeds = {INT32_MIN, INT32_MAX, -1};
    for (int seed = 0; seed < 1000; seed++) seeds.push_back(seed);
    for (int seed : seeds) starts.insert(draws(seed, 3, 0, 1));
    EXPECT_EQ(starts.size(), seeds.size()) << "two seeds began alike";
}

// The same sequence on every machine and in every build, bit for bit.
TEST(Random, SequenceOfASeedIsPinned) {
    const std::vector<std::string> seed1 = {"0x1.ab0808p-2", "0x1.da374p-6", "0x1.d55828p-2", "0x1.01975p-2"};
    ofSeedRandom(1);
    for (const std::string& want : seed1) EXPECT_EQ(hex(ofRandom(1)), want);
    ofSeedRandom(-7);
    EXPECT_EQ(hex(ofRandom(-3, 5)), "-0x1.1b0c74p+1");
    EXPECT_EQ(hex(ofRandom(-3, 5)), "0x1.6f18dcp+1");
}

TEST(Random, DrawsStayInTheirRangeAndFillIt) {
    struct Range {
        float min, max;
        bool bOneArgument;  // ofRandom(max)
    };
    const Range ranges[] = {
        {0, 1, true},
        {0, 7.5f, true},
        {0, -2, true},  // (-2, 0]
        {-5, 5, false},
        // Near 1000 a float's step is 2^-14: min + u (max - min) rounds onto
        // max for u above 1 - 2^-15, about once in 30000 draws.
        {1000, 1001, false},
        {10, -10, false},  // min > max: (-10, 10]
        {-1e-3f, 1e-3f, false},
        {3, 3, false},  // min == max: always min
    };
    ofSeedRandom(5);
    for (const Range& r : ranges) {
        const float low = r.min < r.max ? r.min : r.max, high = r.min < r.max ? r.max : r.min;
        float seenLow = high, seenHigh = low;
        long outside = 0;
        for (int i = 0; i < 300000; i++) {
            const float v = r.bOneArgument ? ofRandom(r.max) : ofRandom(r.min, r.max);
            // min is included, max never reached.
            const bool bInside = r.min == r.max ? v == r.min
                                 : r.min < r.max ? v >= r.min && v < r.max
                                                 : v <= r.min && v > r.max;
            outside += !bInside;
            seenLow = std::min(seenLow, v);
            seenHigh = std::max(seenHigh, v);
        }
        EXPECT_EQ(outside, 0) << "ofRandom(" << r.min << ", " << r.max << ")";
        EXPECT_LE(seenHigh - seenLow, high - low);
        EXPECT_GE(seenHigh - seenLow, 0.999f * (high - low)) << "ofRandom(" << r.min << ", " << r.max << ")";
    }
}

TEST(Random, DrawsSpreadEvenly) {
    // 16 bins of 10000 expected draws each: a standard deviation of about 97.
    ofSeedRandom(11);
    long bins[16] = {};
    for (int i = 0; i < 160000; i++) bins[static_cast<int>(ofRandom(16))]++;
    for (int b = 0; b < 16; b++) EXPECT_NEAR(bins[b], 10000, 500) << "bin " << b;
}

// --- Noise ---

TEST(Noise, StaysInRangeAndSpansIt) {
    for (int dims = 1; dims <= 3; dims++) {
        float low = 1, high = 0;
        long outside = 0;
        forGrid(dims, [&](const Point& p) {
            const float n = noise(p), s = signedNoise(p);
            outside += !(n >= 0 && n <= 1) + !(s >= -1 && s <= 1);
            low = std::min(low, n);
            high = std::max(high, n);
        });
        EXPECT_EQ(outside, 0) << dims << "D";
        // Full contrast, yet never held at an end by the clamp: the scale fits.
        EXPECT_LT(low, 0.2f) << dims << "D";
        EXPECT_GT(high, 0.8f) << dims << "D";
        EXPECT_GT(low, 0.0f) << dims << "D";
        EXPECT_LT(high, 1.0f) << dims << "D";
    }
}

TEST(Noise, SignedIsTwiceNoiseLessOne) {
    for (int dims = 1; dims <= 3; dims++) {
        forGrid(dims, [&](const Point& p) {
            // 0.5 s + 0.5 rounds once: within half a step of 0.5's scale, doubled.
            ASSERT_NEAR(signedNoise(p), 2 * noise(p) - 1, 0x1p-24f) << p;
        });
    }
}

// Close inputs give close values: across cell edges, faces and corners too,
// where a corner picked wrongly would make a step. The slope of the signed
// noise stays below 6 per unit (about 3 where measured); a jump does not.
TEST(Noise, CloseInputsGiveCloseValues) {
    const float h = 0x1p-12f, bound = 6 * h;
    for (int dims = 1; dims <= 3; dims++) {
        forGrid(dims, [&](const Point& p) {
            const Point q{dims, p.x + h, p.y + h, p.z + h};
            ASSERT_LE(std::abs(signedNoise(q) - signedNoise(p)), bound) << p;
        });
        // On each side of whole numbers, on every axis.
        for (int k = -3; k <= 3; k++) {
            for (int axis = 0; axis < dims; axis++) {
                Point below{dims, 0.37f, -1.61f, 2.45f}, above = below;
                float* b[] = {&below.x, &below.y, &below.z};
                float* a[] = {&above.x, &above.y, &above.z};
                *b[axis] = k - h / 2;
                *a[axis] = k + h / 2;
                EXPECT_LE(std::abs(signedNoise(above) - signedNoise(below)), bound) << below << " and " << above;
            }
        }
    }
}

TEST(Noise, IsOneHalfAtEveryLatticePoint) {
    for (int x : {-300, -256, -1, 0, 1, 2, 7, 255, 256, 1000, 1 << 20}) {
        for (int y : {-5, 0, 3}) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(x + y);
            for (const Point& p : {Point{1, fx, 0, 0}, Point{2, fx, fy, 0}, Point{3, fx, fy, fz}}) {
                EXPECT_EQ(noise(p), 0.5f) << p;
                EXPECT_EQ(signedNoise(p), 0.0f) << p;
            }
        }
    }
    // Between lattice points it moves.
    EXPECT_NE(ofNoise(0.3f), 0.5f);
    EXPECT_NE(ofNoise(0.3f, 0.6f), 0.5f);
    EXPECT_NE(ofNoise(0.3f, 0.6f, 0.9f), 0.5f);
}

TEST(Noise, RepeatsEvery256Units) {
    // Inputs whose shifts are exact.
    for (const Point& p : {Point{1, 3.25f, 0, 0}, Point{2, 3.25f, -7.75f, 0}, Point{3, 3.25f, -7.75f, 12.5f}}) {
        const Point shifted{p.dims, p.x + 256, p.y - 512, p.z + 256};
        EXPECT_EQ(bits(noise(shifted)), bits(noise(p))) << p;
    }
}

// Noise neither reads nor advances the random sequence.
TEST(Noise, IsPure) {
    const std::vector<float> plain = draws(3, 20, 0, 1);
    ofSeedRandom(3);
    std::vector<float> interleaved;
    for (int i = 0; i < 20; i++) {
        ofNoise(i * 0.3f);
        ofNoise(i * 0.3f, 1.5f);
        ofSignedNoise(i * 0.3f, 1.5f, -2.5f);
        interleaved.push_back(ofRandom(0, 1));
    }
    EXPECT_EQ(interleaved, plain);

    const Point points[] = {{1, 0.3f, 0, 0}, {2, 0.3f, 0.7f, 0}, {3, 0.3f, 0.7f, 2.1f}};
    for (const Point& p : points) {
        ofSeedRandom(1);
        const float first = noise(p);
        ofSeedRandom(99);
        ofRandom(1);
        EXPECT_EQ(bits(noise(p)), bits(first)) << p;
    }
}

// The same values in every build and on every machine, bit for bit: a few
// points, then a digest of the grid's every value.
TEST(Noise, ValuesArePinned) {
    struct Pin {
        Point p;
        const char* value;  // ofNoise, %a
    };
    const Pin pins[] = {
        {{1, 0.5f, 0, 0}, "0x1.2p-1"},
        {{1, 0.3f, 0, 0}, "0x1.175ff6p-1"},
        {{1, -2.75f, 0, 0}, "0x1.847p-2"},
        {{1, 100.37f, 0, 0}, "0x1.e7e65p-3"},
        {{2, 1.25f, -3.5f, 0}, "0x1.8db98ep-2"},
        {{2, 0.5f, 0.5f, 0}, "0x1.4afb0cp-3"},
        {{2, 17.3f, 4.9f, 0}, "0x1.a550f2p-2"},
        {{3, 0.3f, 0.7f, 2.1f}, "0x1.dba21ap-2"},
        {{3, -1.5f, 2.25f, 0.125f}, "0x1.64d156p-2"},
        {{3, 12.34f, 56.78f, 9.1f}, "0x1.87d72p-1"},
    };
    for (const Pin& pin : pins) EXPECT_EQ(hex(noise(pin.p)), pin.value) << pin.p;

    // FNV-1a over the bits of every value of the grid.
    const uint32_t digests[] = {2256572467u, 3697312887u, 855037657u};
    for (int dims = 1; dims <= 3; dims++) {
        uint32_t digest = 2166136261u;
        forGrid(dims, [&](const Point& p) {
            const uint32_t b = bits(noise(p));
            for (int i = 0; i < 4; i++) digest = (digest ^ ((b >> (8 * i)) & 0xFF)) * 16777619u;
        });
        EXPECT_EQ(digest, digests[dims - 1]) << dims << "D";
    }
}

}  // namespace
