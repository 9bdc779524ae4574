// Main of the test executables that need X: a private X server (XServer.h)
// and, for the GL tests (built with MOUSESKETCH_TEST_WINDOW), one real
// 1024 x 768 GLUT window on it, created and given its callbacks before the
// tests run. glutLeaveMainLoop makes glutMainLoop return, so a test can run
// the real frame loop for a few frames. Death tests re-execute the binary,
// so each child has a window of its own, on the same server.
#include "XServer.h"

#include <gtest/gtest.h>

#include <cstdio>

#if MOUSESKETCH_TEST_WINDOW
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"

#include <GL/freeglut.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const harness::PrivateDisplay display;
    if (!display.ok()) {
        fprintf(stderr, "no X server for the tests: %s\n", display.error().c_str());
        return 1;
    }
#if MOUSESKETCH_TEST_WINDOW
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    window.initializeWindow();
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    const int result = RUN_ALL_TESTS();
    // Close the window and GLUT's connection while the server still runs: an
    // X call on a connection whose server has gone ends the process.
    glutExit();
    return result;
#else
    return RUN_ALL_TESTS();
#endif
}
