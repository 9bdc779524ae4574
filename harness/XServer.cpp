// The private X server of XServer.h.
#include "XServer.h"

#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace harness {

// --- Constants ---
// Names the display of a test process in the environment of the processes
// it starts, so that they use it rather than start one of their own.
static const char* const kSharedDisplayVar = "MOUSESKETCH_TEST_DISPLAY";
static const int kTestScreenW = 1280;  // a 1024 x 768 window fits
static const int kTestScreenH = 1024;
static const int kStopTimeoutMs = 5000;

// --- Server ---
XServer::XServer(int width, int height, int startTimeoutMs) : screenW(width), screenH(height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = std::string("pipe: ") + strerror(errno);
        return;
    }
    // Everything the child needs is formed before fork.
    const std::string fdArg = std::to_string(fds[1]);
    const std::string screenArg = std::to_string(width) + "x" + std::to_string(height) + "x24";

    serverPid = forkDyingWithParent();
    if (serverPid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        fcntl(fds[1], F_SETFD, 0);  // the one descriptor Xvfb inherits
        execlp("Xvfb", "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", screenArg.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (serverPid < 0) {
        close(fds[0]);
        why = std::string("fork: ") + strerror(errno);
        return;
    }

    // Xvfb writes its display number and a newline once it accepts clients.
    std::string number;
    const int64_t deadline = monotonicMs() + startTimeoutMs;
    while (number.find('\n') == std::string::npos && monotonicMs() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not report a display (is it installed?)";
        return;
    }
    displayName = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    if (serverPid <= 0) return;
    kill(serverPid, SIGTERM);  // lets Xvfb remove its lock file and socket
    int status;
    if (!reapWithin(serverPid, kStopTimeoutMs, status)) {
        kill(serverPid, SIGKILL);
        waitpid(serverPid, &status, 0);
    }
}

// --- Test display ---
PrivateDisplay::PrivateDisplay() {
    const char* shared = getenv(kSharedDisplayVar);
    const char* display = getenv("DISPLAY");
    if (shared && display && strcmp(shared, display) == 0) return;

    server = std::make_unique<XServer>(kTestScreenW, kTestScreenH);
    if (!server->ok()) {
        why = server->error();
        return;
    }
    setenv("DISPLAY", server->name().c_str(), 1);
    setenv(kSharedDisplayVar, server->name().c_str(), 1);
}

}  // namespace harness
