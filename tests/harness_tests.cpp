// The harness's program runner (harness/Process.h), which every test that
// runs a program, the benchmark and the recorder rely on.
#include "Process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A program's last lines may still be in the pipe when it hangs up: the
// reader takes them before it stops. Here the reader is held up by its sink
// while the program writes its last line and ends.
TEST(ProcessOutput, KeepsTheLastLinesOfAProgramThatHasEnded) {
    std::string seen;
    int calls = 0;
    harness::Process p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "echo first; sleep 0.2; echo last"}, {}, harness::Output::Capture,
                        [&](const char* data, size_t size) {
                            seen.append(data, size);
                            if (calls++ == 0) harness::sleepMs(600);  // the program ends meanwhile
                        }))
        << p.error();
    ASSERT_TRUE(p.wait(10));
    EXPECT_EQ(seen, "first\nlast\n");
    EXPECT_EQ(p.lines(), 2);
}

}  // namespace
