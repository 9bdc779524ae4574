// Numeric helpers: value mapping, small arithmetic on values, distances and
// angles, random numbers and smooth noise.
#pragma once

// --- Value mapping ---
// Map value linearly from [inputMin, inputMax] onto [outputMin, outputMax],
// in single precision. With clamp the result is held inside the output range,
// in whichever direction it runs. A degenerate input range (|span| < 2^-23)
// logs a warning and returns outputMin.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);

// --- Ranges and values --- (single precision; a range's bounds may come in
// either order: [min, max] and [max, min] are the same range)
// start + (stop - start) * amount: start at 0, stop at 1 (exactly whenever
// stop - start is exact, as for whole numbers below 2^24), beyond them extrapolated.
float ofLerp(float start, float stop, float amount);
// value held inside the range; NaN stays NaN.
float ofClamp(float value, float min, float max);
// Where value lies from min to max, held to 0..1: (value - min) / (max - min),
// as ofMap(value, min, max, 0, 1, true). A degenerate range (|max - min| <
// 2^-23) gives 0, without ofMap's warning.
float ofNormalize(float value, float min, float max);
// value wrapped into [from, to) (into [to, from) when to < from), as an angle
// wraps: ofWrap(-1, 0, 10) is 9, ofWrap(10, 0, 10) is 0. from == to gives
// from; a value that is not finite gives NaN.
float ofWrap(float value, float from, float to);
// Whether value lies in the range, its bounds included; false for NaN.
bool ofInRange(float value, float min, float max);
// -1 below 0, 1 above, 0 for 0, -0 and NaN.
float ofSign(float value);

// --- Distances and angles ---
// Between (x1, y1) and (x2, y2): sqrt(dx * dx + dy * dy), the root correctly rounded.
float ofDist(float x1, float y1, float x2, float y2);
// dx * dx + dy * dy, for comparing distances without the root.
float ofDistSquared(float x1, float y1, float x2, float y2);
// Degrees to radians and back, by the factor pi / 180 (or 180 / pi) rounded to float.
float ofDegToRad(float degrees);
float ofRadToDeg(float radians);

// --- Random numbers ---
// One sequence from the framework's own generator, the same for a seed on
// every machine and C library; each ofRandom takes its next number. The
// runner seeds it (ofSeedRandom()) before the application's setup; a
// recording (NAME-record) seeds it with its --seed instead.

// A float in [0, max): 0 included, max never reached (max < 0: in (max, 0]).
float ofRandom(float max);
// A float from min toward max: min included, max never reached (min == max gives min).
float ofRandom(float min, float max);
// Seed the generator and the C library's rand() with seed: a fixed sequence for each seed.
void ofSeedRandom(int seed);
// Seed the generator and rand() from the wall clock and the process id: a new sequence each run.
void ofSeedRandom();

// --- Noise ---
// Smooth gradient noise: a pure function of its arguments (it neither reads
// nor advances the random sequence), the same value in every build and on
// every machine. Features are one unit apart: the noise is exactly 0.5 (signed:
// 0) at every whole-number input and rises or falls once between neighbours,
// so ofNoise(x * 0.01f) gives features 100 pixels apart. It repeats every 256
// units on each axis; inputs are finite and below 2^63 in magnitude.

// Noise along a line, in [0, 1].
float ofNoise(float x);
// Noise over a plane, in [0, 1].
float ofNoise(float x, float y);
// Noise through space (or a plane through time), in [0, 1].
float ofNoise(float x, float y, float z);
// Noise along a line, in [-1, 1]: 2 * ofNoise(x) - 1, to within 2^-24.
float ofSignedNoise(float x);
// Noise over a plane, in [-1, 1]: 2 * ofNoise(x, y) - 1, to within 2^-24.
float ofSignedNoise(float x, float y);
// Noise through space, in [-1, 1]: 2 * ofNoise(x, y, z) - 1, to within 2^-24.
float ofSignedNoise(float x, float y, float z);
