// A private X server for a test process, whatever DISPLAY says: nothing the
// tests open appears on the user's screen, a missing or stale DISPLAY does
// not matter, and no other test's window can cover this one's (GLUT gives a
// covered window no display passes). Processes the test starts (death tests
// re-execute the binary) share it through the environment.
#pragma once

#include <memory>
#include <string>

namespace harness {

class XServer;  // SketchHarness.h; not included here, since Xlib's macros clash with gtest

class PrivateDisplay {
public:
    // Points DISPLAY at a server started here, or at the one of the parent
    // test process. A server started here stops with this object.
    PrivateDisplay();
    ~PrivateDisplay();
    bool ok() const { return why.empty(); }
    const std::string& error() const { return why; }

private:
    std::unique_ptr<XServer> server;  // null when the parent's display is used
    std::string why;                  // empty when DISPLAY is usable
};

}  // namespace harness
