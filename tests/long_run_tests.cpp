// The clock and the figure over long runs, through the fake wall clock:
// elapsed time across 2^24 ms (where float seconds start to round) and across
// the wraps of the 32-bit millisecond system time, and the animation as the
// figure reads the clock, at times up to the longest run the clock defines
// (2^31 ms, 24.8 days).
#include "FakeClock.h"
#include "body.h"
#include "head.h"
#include "ofUtils.h"
#include "tail.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int64_t kTwo24 = int64_t(1) << 24;
const int64_t kTwo31 = int64_t(1) << 31;
const int64_t kTwo32 = int64_t(1) << 32;
const int64_t kAnEpochMs = 1766000000000;  // December 2025, in epoch milliseconds

// Epoch milliseconds near kAnEpochMs whose low 32 bits are `low`: the system
// time ofGetSystemTime reads there.
int64_t epochMsWithLow32(int64_t low) {
    return kAnEpochMs / kTwo32 * kTwo32 + low;
}

// Start points of a run: an ordinary date, 5 s before the system time turns
// negative (the signed wrap) and 5 s before it wraps to 0.
struct Start {
    const char* name;
    int64_t epochMs;
};
const Start kStarts[] = {
    {"ordinary date", kAnEpochMs},
    {"5 s before the signed wrap", epochMsWithLow32(kTwo31 - 5000)},
    {"5 s before the 32-bit wrap", epochMsWithLow32(kTwo32 - 5000)},
};

// Resets the elapsed-time counter at `start`, then sets the clock `ms` later.
void runFor(int64_t start, int64_t ms) {
    fakeclock::setMillis(start);
    ofResetElapsedTimeCounter();
    fakeclock::setMillis(start + ms);
}

class LongRunTest : public testing::Test {
protected:
    void TearDown() override { fakeclock::useRealClock(); }
};

TEST_F(LongRunTest, ElapsedTimeIsExactAcrossTheWrapsAndFloatSecondsFollowTheMillis) {
    const int64_t durations[] = {0, 1, 999, 4999, 5000, 5001, 86400000,
                                 kTwo24 - 1, kTwo24, kTwo24 + 1, kTwo24 + 3, kTwo31 - 1};
    for (const Start& s : kStarts) {
        for (int64_t ms : durations) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(ms) + " ms");
            runFor(s.epochMs, ms);
            const int elapsed = ofGetElapsedTimeMillis();
            EXPECT_EQ(elapsed, ms);
            // Seconds are the millis rounded to float, then divided: exact to the
            // millisecond below 2^24 ms, rounded to even counts above.
            EXPECT_EQ(ofGetElapsedTimef(), static_cast<float>(ms) / 1000.0f);
        }
    }
    // The fixture really crosses: 5 s into a run that starts before the signed
    // wrap the system time is negative.
    runFor(kStarts[1].epochMs, 5001);
    EXPECT_LT(ofGetSystemTime(), 0);
}

TEST_F(LongRunTest, ElapsedSecondsNeverGoBackThroughTheWrapOrThePrecisionLoss) {
    // Millisecond steps over 6 s around each wrap, and around 2^24 ms.
    struct Stretch {
        int64_t start, from;
    };
    const Stretch stretches[] = {{kStarts[1].epochMs, 2000}, {kStarts[2].epochMs, 2000},
                                 {kAnEpochMs, kTwo24 - 3000}};
    for (const Stretch& s : stretches) {
        float previous = -1;
        int backwards = 0;
        for (int64_t ms = s.from; ms < s.from + 6000; ms++) {
            runFor(s.start, ms);
            const float t = ofGetElapsedTimef();
            if (t < previous) backwards++;
            previous = t;
        }
        EXPECT_EQ(backwards, 0) << "from " << s.from << " ms";
    }
}

// Sends standard output to /dev/null while alive: the tail prints ten lines
// per update.
class SilencedStdout {
public:
    SilencedStdout() {
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        close(devnull);
    }
    ~SilencedStdout() {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved;
};

// Runs a fresh head, body and tail through `times` (ms after a reset at
// start) and compares each update with a model computed from the seconds the
// clock should give there, (float)ms / 1000 in single precision. Returns how
// many times differ, the first five described in `report`.
int animationMismatches(const Start& start, const std::vector<int64_t>& times, std::vector<std::string>& report) {
    const float maxWhisker = 0.19634955f;  // pi / 16
    const double pi = 3.141592653589793;
    SilencedStdout silence;  // GoogleTest reports there too: failures are left to the caller
    head h;
    body b;
    tail t;
    int count = 0;
    for (int64_t ms : times) {
        runFor(start.epochMs, ms);
        const int x = static_cast<int>(ms % 2000) - 500;  // targets far off the window too
        const int y = static_cast<int>(ms % 1500) - 400;
        h.update(static_cast<float>(x), static_cast<float>(y));
        b.update(static_cast<float>(x), static_cast<float>(y));
        t.update(x, y, b.radius);

        const float sec = static_cast<float>(ms) / 1000.0f;
        // Body: 30 +- 10 at 3.5 rad/s, truncated toward zero.
        const int radius = static_cast<int>(30.0 + std::sin(3.5 * static_cast<double>(sec)) * 10.0);
        // Whiskers: the sine at 4.5 rad/s taken from [-1, 1] to [-pi/16, pi/16].
        const float swing = static_cast<float>(std::sin(4.5 * static_cast<double>(sec)));
        const float whisker = (swing + 1.0f) / 2.0f * (2.0f * maxWhisker) - maxWhisker;
        // Tail: the load sin(4 pi t), with 4 t in single precision, bends the
        // beam by -x^3 load / (inertia x elasticity x 6).
        const float load = static_cast<float>(std::sin(static_cast<double>(4.0f * sec) * pi));
        const float bend = load / (t.inertia * (t.elasticity * 6));
        const auto deflection = [&](int i) {
            const double along = t.spacing * i;
            return static_cast<float>(-(along * along * along) * bend);
        };

        bool same = b.radius == radius && h.whiskerAngle == whisker;
        for (int i = 0; i < t.numPoints; i++) same = same && t.points[i].y == deflection(i);
        if (!same && count++ < 5) {
            const int end = t.numPoints - 1;
            std::ostringstream out;
            out << start.name << ", " << ms << " ms (" << sec << " s): radius " << b.radius << " (model " << radius
                << "), whisker " << h.whiskerAngle << " (" << whisker << "), tail end " << t.points[end].y << " ("
                << deflection(end) << ")";
            report.push_back(out.str());
        }
    }
    return count;
}

// A fault in the clock's long-run arithmetic, or in how a part reads the
// time, shows as a radius, whisker swing or tail bend unlike the model's.
TEST_F(LongRunTest, AnimationFollowsTheClockSecondsUpToTheLongestRun) {
    // Times: seeded random ones over the whole range, and the spots where the
    // float seconds change resolution.
    std::mt19937 rng(24);
    std::vector<int64_t> times;
    for (int i = 0; i < 4000; i++) times.push_back(std::uniform_int_distribution<int64_t>(0, kTwo31 - 1)(rng));
    for (int64_t k = -3; k <= 3; k++) {
        times.push_back(kTwo24 + k);
        times.push_back(kTwo31 - 4 + k);
    }
    // A quarter period of the load past whole periods: the load at +1, the tail
    // at its full bend (exactly while the seconds are exact).
    for (int64_t periods = 1; periods * 500 < kTwo31; periods *= 2) times.push_back(periods * 500 + 125);

    for (const Start& s : {kStarts[0], kStarts[2]}) {
        std::vector<std::string> report;
        const int mismatches = animationMismatches(s, times, report);
        for (const std::string& line : report) ADD_FAILURE() << line;
        EXPECT_EQ(mismatches, 0) << s.name << ": updates unlike the model, of " << times.size();
    }
}

}  // namespace
