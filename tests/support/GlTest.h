// Helpers for the GL test executables (see TestMain.cpp).
//
// freeglut tears itself down when glutMainLoop returns, so the real loop runs
// once per process. Tests that need an installed application (the start
// sequence, the idle and display passes, input dispatch) therefore run in a
// child process: EXPECT_EXIT re-executes the test binary, whose main opens a
// fresh window; the child runs the loop, prints what it saw to stderr and
// exits, and the parent matches that output. Drawing tests that need only a
// GL context run in-process.
#pragma once

#include "ofAppGlutWindow.h"
#include "ofBaseApp.h"

#include <GL/freeglut.h>

#include <unistd.h>  // alarm

#include <cstdio>
#include <cstdlib>
#include <string>

// A window object with fresh loop state over the process's one GL window. The
// constructor resets the module state, the restore size included, so the size
// is given again (the first display pass reshapes the window to it).
class FreshWindow : public ofAppGlutWindow {
public:
    FreshWindow() { setWindowShape(1024, 768); }
};

// A child whose trace never comes (a broadcast or a call went missing) is
// ended by SIGALRM, so the test fails instead of hanging.
inline void armWatchdog() {
    alarm(10);
}

// Print `trace` between markers and end the child with status 0; pair with
// traceRegex(expected) in EXPECT_EXIT.
[[noreturn]] inline void exitWithTrace(const std::string& trace) {
    fprintf(stderr, "<<%s>>\n", trace.c_str());
    fflush(stderr);
    exit(0);
}

// An extended regex matching exactly the trace `expected` between the markers.
inline std::string traceRegex(const std::string& expected) {
    std::string re = "<<";
    for (char c : expected) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re + ">>";
}
