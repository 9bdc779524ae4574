// Numeric helpers: value mapping, random numbers and smooth noise.
#pragma once

// --- Value mapping ---
// Map value linearly from [inputMin, inputMax] onto [outputMin, outputMax],
// in single precision. With clamp the result is held inside the output range,
// in whichever direction it runs. A degenerate input range (|span| < 2^-23)
// logs a warning and returns outputMin.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);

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
