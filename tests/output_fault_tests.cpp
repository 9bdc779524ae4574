// The real binary with a standard output it cannot write to: closed, a full
// device, a pipe whose reader has gone. The tail prints every update and
// ignores write errors, so the sketch must go on drawing, and Escape must
// still end it with status 0.
#include "ProgramTest.h"

#include <X11/extensions/XTest.h>

#include <ostream>
#include <string>

namespace {

using harness::Output;

struct OutputCase {
    const char* name;
    Output output;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputFaultTest : public harness::ProgramTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(OutputFaultTest, SketchKeepsDrawingAndEscapeEndsItWithStatusZero) {
    const OutputCase& c = GetParam();
    launch(MOUSESKETCH_BINARY, 1024, 768, c.output);
    if (HasFatalFailure()) return;

    if (c.output == Output::Capture) {
        // The reader takes a few updates' worth and goes: from then on every
        // flush of the sketch's output fails with EPIPE.
        EXPECT_TRUE(harness::waitUntil([&] { return program->bytes() >= 8192; }, 20)) << program->bytes();
        program->closeOutput();
    }

    // Long enough for many failed flushes of the 4 KiB output buffer.
    harness::sleepMs(1000);
    EXPECT_TRUE(program->running()) << "status " << program->status();
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 512, 384, 0);  // the figure heads for the middle
    XFlush(dpy);
    EXPECT_TRUE(harness::waitForPixelChange(dpy, win, 10000)) << "the window stopped changing";
    EXPECT_TRUE(program->running()) << "status " << program->status();

    harness::focus(dpy, win);
    escapeEndsWithZero();
}

INSTANTIATE_TEST_SUITE_P(BrokenStdout, OutputFaultTest,
                         testing::Values(OutputCase{"Closed", Output::Closed},
                                         OutputCase{"DevFull", Output::DevFull},
                                         OutputCase{"ReaderGone", Output::Capture}),
                         [](const testing::TestParamInfo<OutputCase>& param) { return std::string(param.param.name); });

}  // namespace
