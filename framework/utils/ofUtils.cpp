// Process clock and levelled log. The clock reads the wall clock through
// gettimeofday, or the clock source a platform sets, and keeps milliseconds
// in 32 bits; the runner resets it just before the frame loop starts.
#include "ofUtils.h"

#include <sys/time.h>  // gettimeofday

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// --- Constants ---
static const char* const logPrefixes[] = {
    "OF_VERBOSE: ", "OF_NOTICE: ", "OF_WARNING: ", "OF_ERROR: ", "OF_FATAL_ERROR: ",
};

// --- State ---
static ofClockSource clockSource = nullptr;  // where time comes from; null: gettimeofday
static int startTime = ofGetSystemTime();  // system ms at the last reset; first set before main
static int currentLogLevel = OF_WARNING;   // messages below it are dropped; never changed

// --- Clock ---
int ofGetSystemTime() {
    if (clockSource) {
        // Whole milliseconds, rounded down as the wall clock's are.
        const int64_t micros = clockSource();
        const int64_t ms = micros >= 0 ? micros / 1000 : -((999 - micros) / 1000);
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
    }
    timeval now;
    gettimeofday(&now, nullptr);
    // Unsigned arithmetic: the count wraps modulo 2^32 by design.
    uint32_t ms = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
    return static_cast<int32_t>(ms);
}

void ofResetElapsedTimeCounter() {
    startTime = ofGetSystemTime();
}

int ofGetElapsedTimeMillis() {
    return static_cast<int32_t>(static_cast<uint32_t>(ofGetSystemTime()) - static_cast<uint32_t>(startTime));
}

float ofGetElapsedTimef() {
    return static_cast<float>(ofGetElapsedTimeMillis()) / 1000.0f;
}

void ofSetClockSource(ofClockSource source) {
    clockSource = source;
}

// --- Log ---
void ofLog(int level, const char* format, ...) {
    if (level < currentLogLevel) return;
    if (level >= OF_VERBOSE && level <= OF_FATAL_ERROR) fputs(logPrefixes[level], stdout);
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
}
