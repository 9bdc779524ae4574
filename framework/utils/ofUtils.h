// Process clock, levelled log, and the data folder a sketch's files are found in.
#pragma once

#include <cstdint>
#include <string>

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

// --- Data path ---
// A sketch's files live in its data folder: data/ beside the program (the
// folder of the program's file, natively; in a page the root of its file
// system, where mousesketch_add_sketch's DATA files sit at their paths), so
// that DATA data/badge.png is loaded as "badge.png" from any working folder,
// natively and in the page alike. ofImage::loadImage opens files through
// ofToDataPath; saving does not (saved files go where they are named).

// The file the framework opens for `name`. An absolute name is itself. A
// relative one is in the data folder (root + name) when there is a file of
// that name there; else, when there is one from the working folder, the name
// as it is (so names that opened from there before still do); else root +
// name, the full path an error line then names. The empty name gives the root.
std::string ofToDataPath(const std::string& name);
// Make `folder` the data folder: an absolute path, or one relative to the
// program's folder ("" is that folder itself); "data/" at start.
void ofSetDataPathRoot(const std::string& folder);
