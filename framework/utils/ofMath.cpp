// Value mapping, ranges, distances and angles, the framework's random
// numbers and smooth noise. The
// generator's state is the module's one mutable global; the runner seeds it,
// with rand(), before the application's setup. Noise is a pure function over
// a permutation table fixed at compile time, in single precision with every
// product rounded on its own (-ffp-contract=off) and no library call but
// exact ones, so that it is the same in every build and on every machine.
#include "ofMath.h"

#include "ofUtils.h"

#include <sys/time.h>  // gettimeofday
#include <unistd.h>    // getpid

#include <cmath>    // fabs, floor, fmod, nextafter, sqrt: exact on every libm
#include <cstdint>
#include <cstdlib>  // srand

// --- Constants ---
static const float kFloatEpsilon = 1.1920929e-07f;  // 2^-23, single-precision machine epsilon
static const float kDegToRad = 0.017453292f;        // pi / 180 = 0.0174532925199..., rounded to float
static const float kRadToDeg = 57.29578f;           // 180 / pi = 57.2957795130..., rounded to float

// The generator: a 64-bit linear congruential step (Knuth's MMIX constants),
// its state permuted into 32 output bits (a xorshift, then a rotation by the
// top five bits: PCG's XSH RR).
static constexpr uint64_t kRandomMultiplier = 6364136223846793005ULL;
static constexpr uint64_t kRandomIncrement = 1442695040888963407ULL;
static const float kTwoToMinus24 = 0x1p-24f;  // 24 random bits times this: [0, 1) in 2^24 even steps

// Noise is scaled by 1 / the largest |noise| that any table could give (for
// each point of a cell, every corner's best gradient; then the cell's maximum).
static const float kNoiseScale1 = 2.0f;            // 1 / 0.5: slopes +1 and -1 meeting half way
static const float kNoiseScale2 = 1.4142135f;      // 1 / (sqrt(2) / 2): the four diagonals at a cell's centre
static const float kNoiseScale3 = 1.0f / 1.036354f;  // the maximum, 1.0363538 near (0.4815, 0.5, 0.6447), by search
static const float kHalfSqrt2 = 0.70710677f;       // sqrt(2) / 2, rounded to float
// The 2D gradients: eight unit vectors 45 degrees apart.
static const float kGradients2[8][2] = {
    {1, 0}, {kHalfSqrt2, kHalfSqrt2}, {0, 1}, {-kHalfSqrt2, kHalfSqrt2},
    {-1, 0}, {-kHalfSqrt2, -kHalfSqrt2}, {0, -1}, {kHalfSqrt2, -kHalfSqrt2},
};

// --- State ---
static uint64_t randomState = 0;  // the generator's state; set by ofSeedRandom (0 before: a state like any other)

// --- Helpers ---
// The generator's step, modulo 2^64.
static constexpr uint64_t nextState(uint64_t state) {
    return state * kRandomMultiplier + kRandomIncrement;
}

// 32 well-mixed bits of a state.
static constexpr uint32_t permuted(uint64_t state) {
    const uint32_t xorshifted = static_cast<uint32_t>(((state >> 18) ^ state) >> 27);
    const uint32_t rotation = static_cast<uint32_t>(state >> 59);
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

// A step from zero, the seed added, a step more: neighbouring seeds start far apart.
static constexpr uint64_t seededState(uint32_t seed) {
    return nextState(nextState(0) + seed);
}

static uint32_t nextRandom() {
    randomState = nextState(randomState);
    return permuted(randomState);
}

struct Permutation {
    uint8_t at[256];
};

// 0..255 shuffled (Fisher-Yates) by the generator of seed 0, once, at compile time.
static constexpr Permutation shuffled() {
    Permutation p{};
    for (int i = 0; i < 256; i++) p.at[i] = static_cast<uint8_t>(i);
    uint64_t state = seededState(0);
    for (int i = 255; i > 0; i--) {
        state = nextState(state);
        const int j = static_cast<int>(permuted(state) % static_cast<uint32_t>(i + 1));
        const uint8_t swapped = p.at[i];
        p.at[i] = p.at[j];
        p.at[j] = swapped;
    }
    return p;
}

static constexpr Permutation kPermutation = shuffled();

// The lattice cell of x, modulo 256 (the table's period), and x's place in
// it, f in [0, 1]: exact but for some x in (-1, 0), and 1 only just below 0.
static int latticeCell(float x, float& f) {
    const float cell = std::floor(x);
    f = x - cell;
    return static_cast<int>(static_cast<int64_t>(cell) & 255);
}

// The corner hashes; j and k may be 256 (a cell's far side).
static int hash(int i) {
    return kPermutation.at[i & 255];
}
static int hash(int i, int j) {
    return kPermutation.at[(hash(i) + j) & 255];
}
static int hash(int i, int j, int k) {
    return kPermutation.at[(hash(i, j) + k) & 255];
}

// 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, with first and second derivatives 0 at
// both, so that neighbouring cells join smoothly.
static float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

static float lerp(float t, float a, float b) {
    return a + t * (b - a);
}

// A corner's contribution at offset x from it: slopes +-1/8 .. +-1, the
// hash's low three bits choosing the size and the fourth the sign.
static float gradient(int bits, float x) {
    const float slope = static_cast<float>((bits & 7) + 1) * 0.125f;
    return (bits & 8) ? -slope * x : slope * x;
}

static float gradient(int bits, float x, float y) {
    const float* g = kGradients2[bits & 7];
    return g[0] * x + g[1] * y;
}

// The twelve directions from a cube's centre to its edges' midpoints, four of
// them twice, chosen by four bits (Perlin's improved noise).
static float gradient(int bits, float x, float y, float z) {
    const int h = bits & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// The scale can carry an extreme value one rounding past 1.
static float clampSigned(float n) {
    return n > 1 ? 1 : (n < -1 ? -1 : n);
}

// --- Value mapping ---
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
    // Strict: a span of exactly 2^-23 maps; a NaN span fails the test and maps too.
    if (std::fabs(inputMin - inputMax) < kFloatEpsilon) {
        ofLog(OF_WARNING, "ofMap: avoiding possible divide by zero, check inputMin and inputMax\n");
        return outputMin;
    }
    float outVal = (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    if (clamp) {
        if (outputMax < outputMin) {
            if (outVal < outputMax) outVal = outputMax;
            else if (outVal > outputMin) outVal = outputMin;
        } else {
            if (outVal > outputMax) outVal = outputMax;
            else if (outVal < outputMin) outVal = outputMin;
        }
    }
    return outVal;
}

// --- Ranges and values ---
float ofLerp(float start, float stop, float amount) {
    return start + (stop - start) * amount;
}

float ofClamp(float value, float min, float max) {
    const float lo = min < max ? min : max, hi = min < max ? max : min;
    return value < lo ? lo : (value > hi ? hi : value);
}

float ofNormalize(float value, float min, float max) {
    if (std::fabs(min - max) < kFloatEpsilon) return 0;  // ofMap's guard, without its warning
    return ofClamp((value - min) / (max - min), 0, 1);
}

float ofWrap(float value, float from, float to) {
    const float lo = from < to ? from : to, hi = from < to ? to : from;
    const float span = hi - lo;
    if (!(span > 0)) return from;
    float r = std::fmod(value - lo, span);  // exact, in (-span, span); NaN for a value that is not finite
    if (r < 0) r += span;
    if (r >= span) r = 0;  // a tiny negative r plus span rounds to span
    return lo + r;
}

bool ofInRange(float value, float min, float max) {
    return min < max ? (value >= min && value <= max) : (value >= max && value <= min);
}

float ofSign(float value) {
    return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
}

// --- Distances and angles ---
float ofDist(float x1, float y1, float x2, float y2) {
    return std::sqrt(ofDistSquared(x1, y1, x2, y2));
}

float ofDistSquared(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}

float ofDegToRad(float degrees) {
    return degrees * kDegToRad;
}

float ofRadToDeg(float radians) {
    return radians * kRadToDeg;
}

// --- Random numbers ---
float ofRandom(float max) {
    return ofRandom(0, max);
}

float ofRandom(float min, float max) {
    const float unit = static_cast<float>(nextRandom() >> 8) * kTwoToMinus24;
    float r = min + unit * (max - min);
    // Rounding can carry a draw close to max onto it (max - min is rounded too).
    if (min < max ? !(r < max) : !(r > max)) r = std::nextafter(max, min);
    return r;
}

void ofSeedRandom(int seed) {
    srand(static_cast<unsigned>(seed));
    randomState = seededState(static_cast<uint32_t>(seed));
}

void ofSeedRandom() {
    timeval now;
    gettimeofday(&now, nullptr);
    uint32_t seed = static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec) ^
                    static_cast<uint32_t>(getpid());
    srand(seed);
    randomState = seededState(seed);
}

// --- Noise ---
float ofNoise(float x) {
    return 0.5f * ofSignedNoise(x) + 0.5f;
}

float ofNoise(float x, float y) {
    return 0.5f * ofSignedNoise(x, y) + 0.5f;
}

float ofNoise(float x, float y, float z) {
    return 0.5f * ofSignedNoise(x, y, z) + 0.5f;
}

float ofSignedNoise(float x) {
    float fx;
    const int i = latticeCell(x, fx);
    const float n = lerp(fade(fx), gradient(hash(i), fx), gradient(hash(i + 1), fx - 1));
    return clampSigned(n * kNoiseScale1);
}

float ofSignedNoise(float x, float y) {
    float fx, fy;
    const int i = latticeCell(x, fx), j = latticeCell(y, fy);
    const float fx1 = fx - 1, fy1 = fy - 1;  // offsets from the far corners
    const float u = fade(fx), v = fade(fy);
    const float n = lerp(v, lerp(u, gradient(hash(i, j), fx, fy), gradient(hash(i + 1, j), fx1, fy)),
                         lerp(u, gradient(hash(i, j + 1), fx, fy1), gradient(hash(i + 1, j + 1), fx1, fy1)));
    return clampSigned(n * kNoiseScale2);
}

float ofSignedNoise(float x, float y, float z) {
    float fx, fy, fz;
    const int i = latticeCell(x, fx), j = latticeCell(y, fy), k = latticeCell(z, fz);
    const float fx1 = fx - 1, fy1 = fy - 1, fz1 = fz - 1;
    const float u = fade(fx), v = fade(fy), w = fade(fz);
    const float nearZ = lerp(v, lerp(u, gradient(hash(i, j, k), fx, fy, fz), gradient(hash(i + 1, j, k), fx1, fy, fz)),
                            lerp(u, gradient(hash(i, j + 1, k), fx, fy1, fz),
                                 gradient(hash(i + 1, j + 1, k), fx1, fy1, fz)));
    const float farZ = lerp(v, lerp(u, gradient(hash(i, j, k + 1), fx, fy, fz1),
                                   gradient(hash(i + 1, j, k + 1), fx1, fy, fz1)),
                           lerp(u, gradient(hash(i, j + 1, k + 1), fx, fy1, fz1),
                                gradient(hash(i + 1, j + 1, k + 1), fx1, fy1, fz1)));
    return clampSigned(lerp(w, nearZ, farZ) * kNoiseScale3);
}
