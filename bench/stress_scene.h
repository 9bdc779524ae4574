// The benchmark's stress scene as both of its programs draw it: the
// framework's sketch (stress/main.cpp) and bare GLUT's (bare_stress.cpp).
// Their rates compare only while they draw the same shapes in the same
// frames and measure them alike, so the scene, the measure and the line the
// benchmark reads (stress.cpp) are defined once, here. Plain C++: the bare
// program links nothing of the framework.
#pragma once

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

// --- Constants ---
const int kStressWindowW = 1024;        // the window, pixels
const int kStressWindowH = 768;
const int kStressDefaultShapes = 1000;  // shapes a frame when no count is given
const float kStressRadius = 8;          // of the circles, pixels
const float kStressSide = 12;           // of the squares, pixels
const int kStressWarmupFrames = 30;     // drawn before the measure starts
const int kStressMeasureMillis = 2000;  // the measure ends at the first frame past it

// --- The scene ---
// Shape i of frame f: its colour (components 0..255), its centre in window
// pixels, and whether it is a circle (even i) or a square.
struct StressShape {
    int r, g, b;
    float x, y;
    bool bCircle;
};

inline StressShape stressShape(int i, int f) {
    return {(i * 37) % 256,
            (i * 91) % 256,
            (i * 53) % 256,
            fmodf(i * 97.3f + f * static_cast<float>(1 + i % 7), kStressWindowW),
            fmodf(i * 53.1f + f * static_cast<float>(1 + i % 5), kStressWindowH),
            i % 2 == 0};
}

// --- The measure ---
// CPU seconds of this process so far, all threads.
inline double stressCpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// "stress N: F frames in S s (C s of CPU): R frames/s", the line the
// benchmark reads, for `frames` drawn in `elapsedMillis` after the warm-up.
inline void stressReport(int shapes, int frames, long elapsedMillis, double cpuSeconds) {
    printf("stress %d: %d frames in %.3f s (%.3f s of CPU): %.1f frames/s\n", shapes, frames,
           elapsedMillis / 1000.0, cpuSeconds, frames * 1000.0 / elapsedMillis);
    fflush(stdout);
}
