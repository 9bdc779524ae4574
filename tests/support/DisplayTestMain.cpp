// Main of test executables that open GL windows only in their children (game
// mode, say): the private X server of PrivateDisplay.h and no window.
#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const harness::PrivateDisplay display;
    if (!display.ok()) {
        fprintf(stderr, "no X server for the tests: %s\n", display.error().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
