// Process clock and levelled log.
#pragma once

#include <cstdint>

// --- Log levels ---
// Messages below the threshold (default OF_WARNING) are dropped.
enum {
    OF_VERBOSE = 0,      // prefix "OF_VERBOSE: "
    OF_NOTICE = 1,       // prefix "OF_NOTICE: "
    OF_WARNING = 2,      // prefix "OF_WARNING: "
    OF_ERROR = 3,        // prefix "OF_ERROR: "
    OF_FATAL_ERROR = 4,  // prefix "OF_FATAL_ERROR: "; only prints, never stops the program
};

// --- Clock ---
// All times come from the clock source, the wall clock (gettimeofday) unless
// a platform sets another, and wrap at 32 bits.

// Wall-clock milliseconds since the epoch, low 32 bits read as signed.
int ofGetSystemTime();
// Restart elapsed time from now.
void ofResetElapsedTimeCounter();
// Milliseconds since the last reset; right for runs under 2^31 ms.
int ofGetElapsedTimeMillis();
// Seconds since the last reset; exact to the millisecond below 2^24 ms.
float ofGetElapsedTimef();

// --- Clock source --- (a platform seam: a recording runs on an exact clock)
// Microseconds since the epoch.
typedef int64_t (*ofClockSource)();
// Read every time from `source` from now on; nullptr reads the wall clock again.
void ofSetClockSource(ofClockSource source);

// --- Log ---
// Write prefix, the printf-formatted message and a newline to standard
// output when level >= the threshold. Levels outside 0..4 print no prefix.
void ofLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
