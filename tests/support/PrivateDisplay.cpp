// The private display of PrivateDisplay.h.
#include "PrivateDisplay.h"

#include "SketchHarness.h"

#include <cstdlib>
#include <cstring>

namespace harness {

// --- Constants ---
// Names the display of a test process in the environment of the processes it
// starts, so that they use it rather than start one of their own.
static const char* const kSharedDisplayVar = "MOUSESKETCH_TEST_DISPLAY";
static const int kScreenWidth = 1280;  // a 1024 x 768 window fits
static const int kScreenHeight = 1024;

PrivateDisplay::PrivateDisplay() {
    const char* shared = getenv(kSharedDisplayVar);
    const char* display = getenv("DISPLAY");
    if (shared && display && strcmp(shared, display) == 0) return;

    server = std::make_unique<XServer>(kScreenWidth, kScreenHeight);
    if (!server->ok()) {
        why = server->error();
        return;
    }
    setenv("DISPLAY", server->name().c_str(), 1);
    setenv(kSharedDisplayVar, server->name().c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() = default;

}  // namespace harness
