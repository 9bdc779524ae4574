// Frame pacing against a wall clock that jumps: with a target rate set, an
// idle pass sleeps out the rest of the frame period, and one period at most
// when the clock has been set back, so the loop never stalls. The idle passes
// are timed with CLOCK_MONOTONIC, which the fake clock does not touch.
#include "FakeClock.h"
#include "GlTest.h"
#include "ofAppGlutWindow.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <string>

namespace {

const int64_t kStartMs = 1766000000000;  // an epoch date, milliseconds
const int kPeriodMs = 16;                // setFrameRate(60): 1000 / 60 truncated
const double kLateMs = 20;               // scheduling slack allowed on top of a sleep

double monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Jump {
    const char* name;
    int64_t runMs;    // elapsed time of the previous idle pass
    int64_t jumpMs;   // clock change before the timed pass; negative: set back
    int expectedMs;   // sleep of the timed pass
};

void PrintTo(const Jump& j, std::ostream* os) {
    *os << j.name;
}

class PacingTest : public testing::TestWithParam<Jump> {
protected:
    void TearDown() override { fakeclock::useRealClock(); }
};

TEST_P(PacingTest, IdlePassSleepsTheRestOfThePeriodAndOnePeriodAtMost) {
    const Jump& j = GetParam();
    FreshWindow window;
    window.setFrameRate(60);
    fakeclock::setMillis(kStartMs);
    ofResetElapsedTimeCounter();
    ofAppGlutWindow::display();  // pacing starts after the first frame

    fakeclock::setMillis(kStartMs + j.runMs);
    ofAppGlutWindow::idle_cb();  // the pacing step the timed pass measures from
    fakeclock::advanceMillis(j.jumpMs);
    const double t0 = monotonicMs();
    ofAppGlutWindow::idle_cb();
    const double slept = monotonicMs() - t0;

    EXPECT_GE(slept, j.expectedMs - 0.5);
    EXPECT_LE(slept, j.expectedMs + kLateMs);
}

const int64_t kDayMs = 86400000;
const int64_t kTwo31 = int64_t(1) << 31;

INSTANTIATE_TEST_SUITE_P(
    ClockJumps, PacingTest,
    testing::Values(
        // The clock as the loop sees it normally: the sleep pads the period out.
        Jump{"Frozen", 1000, 0, kPeriodMs}, Jump{"TenMsOn", 1000, 10, kPeriodMs - 10},
        Jump{"OnePeriodOn", 1000, kPeriodMs, 0}, Jump{"LateFrame", 1000, 100, 0},
        // Set back: one period, however far.
        Jump{"BackOneMs", 1000, -1, kPeriodMs}, Jump{"BackTenSeconds", 1000, -10000, kPeriodMs},
        Jump{"BackOneDay", 1000, -kDayMs, kPeriodMs}, Jump{"BackToTheSignedLimit", 1000, -kTwo31 + 1000, kPeriodMs},
        // Set back further than the 32-bit elapsed time reaches: it wraps to a
        // large positive difference, a late frame.
        Jump{"BackBeyondTheSignedRange", 1000, -kTwo31 - 50, 0},
        // 10 ms on, across the wrap of the elapsed millis after 24.8 days.
        Jump{"OnAcrossTheElapsedWrap", kTwo31 - 5, 10, kPeriodMs - 10}),
    [](const testing::TestParamInfo<Jump>& param) { return std::string(param.param.name); });

}  // namespace
