// A private X server (Xvfb) for the programs that the tests and the benchmark
// run: nothing they open appears on the user's screen, a missing
// or stale DISPLAY does not matter, and no other program's window can cover
// theirs or take their input. Xvfb picks a free display number itself
// (-displayfd) and dies with the thread that started it, so a caller that
// crashes leaves no server behind. Needs no X library.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace harness {

class XServer {
public:
    // Starts Xvfb with one screen of width x height x 24 bits and waits up to
    // startTimeoutMs until it accepts clients; ok() tells whether it does.
    XServer(int width, int height, int startTimeoutMs = 30000);
    ~XServer();  // stops the server and reaps it
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return why.empty(); }
    const std::string& error() const { return why; }  // why it does not run
    const std::string& name() const { return displayName; }  // ":N"
    int width() const { return screenW; }
    int height() const { return screenH; }
    pid_t pid() const { return serverPid; }

private:
    pid_t serverPid = -1;
    std::string displayName;
    std::string why;
    int screenW;
    int screenH;
};

// DISPLAY for a test process: a server of its own, or the one of the test
// process that started it (death tests re-execute the binary), which passes
// its server on through the environment.
class PrivateDisplay {
public:
    PrivateDisplay();  // sets DISPLAY; a server started here stops with this object
    bool ok() const { return why.empty(); }
    const std::string& error() const { return why; }

private:
    std::unique_ptr<XServer> server;  // null when the parent's server is used
    std::string why;
};

}  // namespace harness
