// The stress scene in the benchmark (stress.cpp): N shapes a frame, natively
// against bare GLUT and in the page under two WebGLs.
#pragma once

#include <string>

struct StressOptions {
    std::string dir;      // where the native programs are
    std::string display;  // the X display they run on
    std::string webTree;  // the web tree (build-web/), for the page
    int rounds = 3;
};

// The framework's stress scene against bare GLUT's (bare_stress) natively,
// alternating, at several N: a Markdown table and the verdict on the target
// (at least kMinStressRatio of bare GLUT's frames per second at 1,000, 5,000
// and 20,000 shapes); false when it is missed or a program fails.
bool stressNative(const StressOptions& options);
// The stress page in headless Chromium under llvmpipe and SwiftShader, the
// frame-rate cap lifted: frames per second at several N, the WebGL calls a
// frame, and the largest N drawn at 60 frames a second; false when that is
// below 2,000 under either or a page fails.
bool stressWeb(const StressOptions& options);
