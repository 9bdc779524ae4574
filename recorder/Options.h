// The recorder's command line and the pointer path it names. Parsing reads
// the path file but writes nothing: every bad value is reported before a
// recording starts.
#pragma once

#include <string>
#include <vector>

namespace recorder {

// --- Pointer ---
// Where the pointer is at a time of the recording, in window pixels.
class PointerPath {
public:
    enum class Kind {
        Loop,   // round the window (harness/PointerPath.h)
        Still,  // at one point
        File,   // through the points of a file, linearly between them
    };
    struct Point {
        double t, x, y;  // seconds; window pixels
    };

    Kind kind = Kind::Loop;
    std::vector<Point> points;  // Still: one; File: in increasing time

    // The pointer at `seconds` in a window of width x height (the loop's size
    // follows the window's), rounded to whole pixels.
    void at(double seconds, int width, int height, int& x, int& y) const;
};

// --- Options ---
struct Options {
    double seconds = 6;        // length of the recording
    int fps = 30;              // frames per second of the clock and the outputs
    PointerPath pointer;
    std::string outDir;        // where the outputs go
    double scale = 1;          // of the GIF, in (0, 1]
    bool bFrames = false;      // also frames/NNNNN.png
    bool bMp4 = false;         // also NAME.mp4
    int seed = 0;              // of the sketch's random numbers, in place of the runner's from the clock
    long frameCount() const;   // seconds x fps, rounded
};

// Reads the command line (argv[1..]). On a bad value: false, with `error`
// one line saying what is wrong. `bHelp` is set by --help. The default of
// --out is `defaultOut`.
bool parseOptions(int argc, char** argv, const std::string& defaultOut, Options& options, std::string& error,
                  bool& bHelp);

// The usage text, for program `name`.
std::string usage(const std::string& name);

}  // namespace recorder
