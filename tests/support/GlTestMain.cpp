// Main of the GL test executables: one real 1024 x 768 GLUT window per
// process, created and given its callbacks before the tests run. glutLeaveMainLoop makes glutMainLoop
// return, so a test can run the real frame loop for a few frames.
// Death tests re-execute the binary, so each child has a window of its own.
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    window.initializeWindow();
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    return RUN_ALL_TESTS();
}
