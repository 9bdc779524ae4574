// The real binary with a standard output it cannot write to: closed, a full
// device, a pipe whose reader has gone. The tail prints every update and
// ignores write errors, so the sketch must go on drawing, and Escape must
// still end it with status 0.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros break it

#include "SketchHarness.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace {

using harness::Output;

struct OutputCase {
    const char* name;
    Output output;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputFaultTest : public testing::TestWithParam<OutputCase> {};

// Reads at least `bytes` of output (or gives up after timeoutMs): proof that
// the reader saw the stream flowing before it goes away.
size_t readSome(int fd, size_t bytes, int timeoutMs) {
    size_t total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (total < bytes && std::chrono::steady_clock::now() < deadline) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    return total;
}

TEST_P(OutputFaultTest, SketchKeepsDrawingAndEscapeEndsItWithStatusZero) {
    const OutputCase& c = GetParam();
    harness::XServer server(1280, 1024);
    ASSERT_TRUE(server.ok()) << server.error();
    harness::installErrorCounter();
    Display* dpy = server.display();

    harness::Sketch sketch;
    std::string error;
    ASSERT_TRUE(harness::startSketch(MOUSESKETCH_BINARY, server.name(), c.output, sketch, error)) << error;
    const Window win = harness::findWindow(dpy, 1024, 768, 30000);
    if (!win) {
        harness::discard(sketch);
        FAIL() << "the sketch's window did not appear";
    }

    if (sketch.stdoutFd >= 0) {
        // The reader takes a few updates' worth and goes: from then on every
        // flush of the sketch's output fails with EPIPE.
        EXPECT_GE(readSome(sketch.stdoutFd, 8192, 20000), 8192u);
        close(sketch.stdoutFd);
        sketch.stdoutFd = -1;
    }

    // Long enough for many failed flushes of the 4 KiB output buffer.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int status = 0;
    EXPECT_TRUE(harness::isRunning(sketch, status)) << "status " << status;
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 512, 384, 0);  // the figure heads for the middle
    XFlush(dpy);
    EXPECT_TRUE(harness::waitForPixelChange(dpy, win, 10000)) << "the window stopped changing";
    EXPECT_TRUE(harness::isRunning(sketch, status)) << "status " << status;

    harness::focus(dpy, win);
    ASSERT_TRUE(harness::tapKey(dpy, XK_Escape));
    const bool ended = harness::waitForExit(sketch, 30000, status);
    const std::string stderrText = harness::readStderr(sketch);
    harness::discard(sketch);
    ASSERT_TRUE(ended) << "Escape did not end the sketch";
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(harness::hasSanitizerReport(stderrText)) << stderrText;
    EXPECT_EQ(harness::xErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BrokenStdout, OutputFaultTest,
                         testing::Values(OutputCase{"Closed", Output::Closed},
                                         OutputCase{"DevFull", Output::DevFull},
                                         OutputCase{"ReaderGone", Output::Pipe}),
                         [](const testing::TestParamInfo<OutputCase>& param) { return std::string(param.param.name); });

}  // namespace
