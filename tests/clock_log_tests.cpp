// The process clock (through the link-time fake of gettimeofday, and a clock
// source set in its place), the levelled log (standard output captured) and
// the random seed.
#include "FakeClock.h"
#include "ofMain.h"

#include <gtest/gtest.h>

#include <unistd.h>  // getpid

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The fake time set through fakeclock outlives a single test, so each test that sets it uses this
// fixture, whose teardown puts the real clock back. Without that, a later test that sleeps and
// measures would read a frozen time.
class Clock : public testing::Test {
protected:
    void TearDown() override { fakeclock::useRealClock(); }
};

// Worked example: 1700000000 s and 999999 us make 1700000000999 ms; taking away 396 * 2^32 =
// 1700807049216 leaves -807048217, the signed reading of the low 32 bits.
TEST_F(Clock, SystemTimeIsTheLow32BitsOfTheMillisecondCount) {
    struct Case {
        int64_t sec, usec;
        int want;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 999, 1000},        // microseconds truncate
        {1, 999999, 1999},
        {2147483, 647000, 2147483647},    // 2^31 - 1
        {2147483, 648000, -2147483647 - 1},  // 2^31 reads as negative
        {4294967, 296000, 0},             // 2^32 wraps to 0
        {4294967, 297999, 1},
        {1700000000, 999999, -807048217},  // present-day times, one each side of 0
        {1766000000, 123456, 768441467},
    };
    for (const Case& c : cases) {
        fakeclock::set(c.sec, c.usec);
        EXPECT_EQ(ofGetSystemTime(), c.want) << c.sec << " s " << c.usec << " us";
    }
}

TEST_F(Clock, ElapsedTimeIsRightAcrossTheWrap) {
    struct Case {
        int64_t startMs, laterMs;
        int wantMs;
        float wantSec;
    };
    // In the k31 case the system time goes from 2147483638 to -2147483633; only a difference taken
    // modulo 2^32 gives the 25 ms wanted.
    const int64_t k31 = int64_t(1) << 31, k32 = int64_t(1) << 32;
    const Case cases[] = {
        {1766000000123, 1766000001623, 1500, 1.5f},
        {k31 - 10, k31 + 15, 25, 0.025f},  // system time turns negative in between
        {k32 - 10, k32 + 15, 25, 0.025f},  // system time wraps to 0 in between
        {k32 - 1, k32 + 86400000, 86400001, 86400.001f},  // a day and a millisecond
        {1766000000000, 1766000000000 - 7, -7, -0.007f},   // wall clock set back
    };
    for (const Case& c : cases) {
        fakeclock::setMillis(c.startMs);
        // The reset must follow setMillis, since it takes the current fake time as the zero point.
        ofResetElapsedTimeCounter();
        EXPECT_EQ(ofGetElapsedTimeMillis(), 0);
        fakeclock::setMillis(c.laterMs);
        EXPECT_EQ(ofGetElapsedTimeMillis(), c.wantMs) << "from " << c.startMs;
        // Exact comparison works because both sides round to the same float. Near 86400 floats lie
        // 1/128 apart, so 86400.001f equals 86400 and only the millisecond check above sees the
        // extra millisecond.
        EXPECT_EQ(ofGetElapsedTimef(), c.wantSec) << "from " << c.startMs;
    }
}

TEST_F(Clock, ElapsedTimeStartsNearZeroOnTheRealClock) {
    ofResetElapsedTimeCounter();
    const int ms = ofGetElapsedTimeMillis();
    EXPECT_GE(ms, 0);
    // One millisecond is allowed because the count may tick over between the reset and the read.
    EXPECT_LE(ms, 1);
    usleep(30000);
    // Only lower bounds are checked from here, as a sleep may overrun on a busy machine.
    EXPECT_GE(ofGetElapsedTimeMillis(), 30);
    EXPECT_GE(ofGetElapsedTimef(), 0.030f);
}

// --- Clock source ---

int64_t sourceMicros = 0;  // what the test's clock source answers
int64_t testSource() {
    return sourceMicros;
}

class ClockSource : public Clock {
protected:
    void TearDown() override {
        ofSetClockSource(nullptr);
        Clock::TearDown();
    }
};

// A source's microseconds become whole milliseconds rounded down, low 32 bits,
// as the wall clock's do; the wall clock, frozen elsewhere, is not read.
TEST_F(ClockSource, ItsMicrosecondsAreReadInPlaceOfTheWallClock) {
    struct Case {
        int64_t micros;
        int want;
    };
    const Case cases[] = {
        {0, 0},
        {999, 0},
        {1999, 1},
        {-1, -1},  // before the epoch: still rounded down
        {-1000, -1},
        {-1001, -2},
        {(int64_t(1) << 31) * 1000, -2147483647 - 1},
        {(int64_t(1) << 32) * 1000 + 5999, 5},
        {1767225600LL * 1000000 + 33333, 1994041377},  // a recording's wall clock at frame 1
    };
    fakeclock::set(1766000000, 0);
    ofSetClockSource(testSource);
    for (const Case& c : cases) {
        sourceMicros = c.micros;
        EXPECT_EQ(ofGetSystemTime(), c.want) << c.micros << " us";
    }
}

TEST_F(ClockSource, ElapsedTimeFollowsItAndNullReadsTheWallClockAgain) {
    fakeclock::set(1766000000, 0);
    ofSetClockSource(testSource);
    sourceMicros = 1767225600LL * 1000000;
    ofResetElapsedTimeCounter();
    sourceMicros += 966666;  // frame 29 at 30 fps
    EXPECT_EQ(ofGetElapsedTimeMillis(), 966);
    EXPECT_EQ(ofGetElapsedTimef(), 0.966f);
    ofSetClockSource(nullptr);
    EXPECT_EQ(ofGetSystemTime(), 768441344);  // 1766000000 s, low 32 bits of the ms
}

// --- Log ---

std::string logged(int level, const char* message) {
    // Capture runs until GetCapturedStdout, which ends it and returns the text, so each call sees
    // its own message only.
    testing::internal::CaptureStdout();
    ofLog(level, "%s", message);
    return testing::internal::GetCapturedStdout();
}

TEST(Log, LevelsBelowTheThresholdPrintNothingOthersPrintTheirPrefix) {
    struct Case {
        int level;
        const char* want;
    };
    const Case cases[] = {
        {-1, ""},
        {OF_VERBOSE, ""},
        {OF_NOTICE, ""},
        {OF_WARNING, "OF_WARNING: msg\n"},
        {OF_ERROR, "OF_ERROR: msg\n"},
        {OF_FATAL_ERROR, "OF_FATAL_ERROR: msg\n"},  // and the program goes on
        {5, "msg\n"},
        {7, "msg\n"},
        {1000000, "msg\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(logged(c.level, "msg"), c.want) << "level " << c.level;
}

TEST(Log, FormatsItsArgumentsAndAlwaysAddsANewline) {
    testing::internal::CaptureStdout();
    ofLog(OF_ERROR, "game mode error: selected format (%s) not available \n", "1024x768:32@60");
    ofLog(OF_WARNING, "%d|%5.2f|%s|%c", -42, 3.14159, "x", 'y');
    ofLog(OF_WARNING, "%s", "");
    // The first message brings its own newline and gets another, hence the empty line; %5.2f pads
    // 3.14 to five characters.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OF_ERROR: game mode error: selected format (1024x768:32@60) not available \n\n"
              "OF_WARNING: -42| 3.14|x|y\n"
              "OF_WARNING: \n");
}

TEST(Log, LongMessagesAreNotCut) {
    const std::string message(20000, 'a');
    EXPECT_EQ(logged(OF_WARNING, message.c_str()), "OF_WARNING: " + message + "\n");
}

// --- Random seed ---

// rand() and the framework's generator alike.
TEST_F(Clock, SeedIsSecondsXorMicrosecondsXorProcessId) {
    struct Case {
        int64_t sec, usec;
    };
    for (const Case c : {Case{1766000000, 123456}, Case{1766000000, 123457}, Case{5, 0}}) {
        fakeclock::set(c.sec, c.usec);
        ofSeedRandom();
        // Both generators are drawn from before the reseeding below restarts them; the declarators
        // run left to right, so first precedes second.
        const int first = rand(), second = rand();
        const float drawn = ofRandom(1), drawnNext = ofRandom(1);
        const uint32_t seed =
            static_cast<uint32_t>(c.sec) ^ static_cast<uint32_t>(c.usec) ^ static_cast<uint32_t>(getpid());
        // Replaying from the seed computed here must give the same two draws, which shows the seed
        // without reading it back.
        srand(seed);
        EXPECT_EQ(first, rand()) << c.sec << " s " << c.usec << " us";
        EXPECT_EQ(second, rand());
        ofSeedRandom(static_cast<int>(seed));
        EXPECT_EQ(drawn, ofRandom(1)) << c.sec << " s " << c.usec << " us";
        EXPECT_EQ(drawnNext, ofRandom(1));
    }
}

}  // namespace
