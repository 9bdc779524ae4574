// The recorder's command line: options, their bounds, the pointer path.
#include "Options.h"

#include "PointerPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace recorder {

// --- Constants ---
static const int kMinFps = 1;
static const int kMaxFps = 240;
// At the highest rate, 240 fps, a day is 86400 x 240 = 20,736,000 frames, which fits even a 32-bit
// long.
static const double kMaxSeconds = 24 * 3600;  // a day: the frame count stays far from overflow

// --- Helpers ---
// The whole of `text` as a finite number.
static bool toNumber(const std::string& text, double& value) {
    // strtod on an empty string converts nothing and leaves `end` on the terminator, so without
    // this test "" would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a stale value would reject good
    // input.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // "2.5s" fails because `end` stops at the s, "1e999" through errno, and "inf" or "nan", which
    // strtod accepts, through isfinite. `value` is written even when the result is false.
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// The whole of `text` as an int from low to high.
static bool toInt(const std::string& text, int& value, long low = -1000000, long high = 1000000) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    // The cast keeps the number as long as the caller's low and high fit an int. Unlike in
    // toNumber, `value` is untouched on failure.
    value = static_cast<int>(v);
    return true;
}

// Reads one point a line into `pointer`; `kind` changes only once the whole file has passed, but
// points read before a bad line stay in it.
static bool readPathFile(const std::string& path, PointerPath& pointer, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "--pointer " + path + ": cannot read it: " + strerror(errno);
        return false;
    }
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    for (int number = 1; std::getline(in, line); number++) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string t, x, y, rest;
        if (!(fields >> t)) continue;  // blank or comment only
        PointerPath::Point p;
        // A fourth field makes the line wrong: "0.5 100 200 7" fails as "0.5 100" does. Fields are
        // read as strings first so that toNumber can refuse a half-numeric one such as "100px".
        if (!(fields >> x >> y) || (fields >> rest) || !toNumber(t, p.t) || !toNumber(x, p.x) ||
            !toNumber(y, p.y)) {
            error = "--pointer " + path + ":" + std::to_string(number) +
                    ": expected \"t x y\" (seconds, then window pixels)";
            return false;
        }
        // Times must rise strictly: PointerPath::at divides by the gap between neighbouring
        // points, and two equal times would make it zero.
        if (!pointer.points.empty() && p.t <= pointer.points.back().t) {
            error = "--pointer " + path + ":" + std::to_string(number) + ": time " + t + " is not after the line before";
            return false;
        }
        pointer.points.push_back(p);
    }
    // PointerPath::at reads points[0] without looking at the size, so a path of kind File must
    // hold at least one point.
    if (pointer.points.empty()) {
        error = "--pointer " + path + ": holds no point";
        return false;
    }
    pointer.kind = PointerPath::Kind::File;
    return true;
}

// The modes are tried before the file system, so a file called loop has to be given as ./loop.
static bool parsePointer(const std::string& value, PointerPath& pointer, std::string& error) {
    if (value == "loop") {
        pointer.kind = PointerPath::Kind::Loop;
        return true;
    }
    if (value.compare(0, 6, "still:") == 0) {
        const std::string xy = value.substr(6);
        const size_t comma = xy.find(',');
        int x, y;
        // The npos test comes first, as both substr calls rely on a comma. The split is at the
        // first one, so in still:1,2,3 the second part is "2,3", which toInt refuses.
        if (comma == std::string::npos || !toInt(xy.substr(0, comma), x) || !toInt(xy.substr(comma + 1), y)) {
            error = "--pointer " + value + ": still takes two whole numbers of window pixels, as in still:512,384";
            return false;
        }
        pointer.kind = PointerPath::Kind::Still;
        pointer.points = {{0, static_cast<double>(x), static_cast<double>(y)}};
        return true;
    }
    // A name that is neither a mode nor a file someone could mean.
    struct stat st;
    // So a mistyped "lop" gets the list of modes, while "lop.txt" or "paths/lop" goes on to
    // readPathFile and is reported as unreadable. A bare name that exists is read as a file.
    if (stat(value.c_str(), &st) != 0 && value.find_first_of("/.") == std::string::npos) {
        error = "--pointer " + value + ": unknown pointer mode (loop, still:X,Y or a path file)";
        return false;
    }
    return readPathFile(value, pointer, error);
}

// --- Pointer ---
void PointerPath::at(double seconds, int width, int height, int& x, int& y) const {
    // Only the loop uses the window's size; still and file points are taken as given, even outside
    // the window. The position stays a double until the rounding at the end.
    double px = 0, py = 0;
    switch (kind) {
    case Kind::Loop: {
        const harness::PathPoint p = harness::loopPathAt(seconds, width, height);
        px = p.x;
        py = p.y;
        break;
    }
    case Kind::Still:
        px = points[0].x;
        py = points[0].y;
        break;
    case Kind::File: {
        // Held at the first point before it and at the last after it.
        size_t i = 0;
        while (i + 1 < points.size() && points[i + 1].t <= seconds) i++;
        // The search starts afresh on each call, so times may be asked for in any order. `a` is
        // now the last point not after `seconds`, or the first when all are later.
        const Point& a = points[i];
        if (i + 1 == points.size() || seconds <= a.t) {
            px = a.x;
            py = a.y;
        } else {
            const Point& b = points[i + 1];
            // Here a.t < seconds < b.t, so f lies between 0 and 1. With points "1 100 50" and "3
            // 200 50", 1.5 s gives f = 0.25 and x = 125; 0.5 s stays at 100 and 4 s at 200.
            const double f = (seconds - a.t) / (b.t - a.t);
            px = a.x + f * (b.x - a.x);
            py = a.y + f * (b.y - a.y);
        }
        break;
    }
    }
    x = static_cast<int>(std::lround(px));
    y = static_cast<int>(std::lround(py));
}

// --- Options ---
long Options::frameCount() const {
    // Rounded, not cut: 0.29 s at 100 fps multiplies to just under 29 in binary, and truncation
    // would lose a frame.
    return std::lround(seconds * fps);
}

// Checks each value as it is read and stops at the first error, leaving `o` partly filled. True
// with bHelp set means the options were not all checked, so the caller has to look at bHelp before
// using them.
bool parseOptions(int argc, char** argv, const std::string& defaultOut, Options& o, std::string& error,
                  bool& bHelp) {
    o.outDir = defaultOut;
    bHelp = false;
    for (int i = 1; i < argc; i++) {
        const std::string key = argv[i];
        if (key == "--help" || key == "-h") {
            bHelp = true;
            return true;
        }
        if (key == "--frames") {
            o.bFrames = true;
            continue;
        }
        if (key == "--mp4") {
            o.bMp4 = true;
            continue;
        }
        // Tested before a value is asked for, so a misspelt last option is called unknown, not
        // short of a value. A new option with a value belongs both here and in the chain below;
        // left out of the chain, its value would be swallowed silently.
        const bool bTakesValue = key == "--seconds" || key == "--fps" || key == "--pointer" || key == "--out" ||
                                 key == "--scale" || key == "--seed";
        if (!bTakesValue) {
            error = "unknown option " + key + " (--help lists them)";
            return false;
        }
        if (i + 1 >= argc) {
            error = key + " needs a value";
            return false;
        }
        // The next argument is taken whatever it starts with, which lets --seed -5 through.
        const std::string value = argv[++i];
        if (key == "--seconds") {
            if (!toNumber(value, o.seconds) || o.seconds <= 0 || o.seconds > kMaxSeconds) {
                error = "--seconds " + value + ": not a number of seconds above 0 (and at most a day)";
                return false;
            }
        } else if (key == "--fps") {
            if (!toInt(value, o.fps) || o.fps < kMinFps || o.fps > kMaxFps) {
                error = "--fps " + value + ": not a whole number from " + std::to_string(kMinFps) + " to " +
                        std::to_string(kMaxFps);
                return false;
            }
        } else if (key == "--pointer") {
            if (!parsePointer(value, o.pointer, error)) return false;
        } else if (key == "--out") {
            if (value.empty()) {
                error = "--out needs a folder";
                return false;
            }
            o.outDir = value;
        } else if (key == "--scale") {
            if (!toNumber(value, o.scale) || o.scale <= 0 || o.scale > 1) {
                error = "--scale " + value + ": not a number above 0 and at most 1";
                return false;
            }
        } else if (key == "--seed") {
            // The full int range replaces toInt's default of a million either way. Where long is
            // no wider than int, strtol's range error catches what the bounds cannot.
            if (!toInt(value, o.seed, INT_MIN, INT_MAX)) {
                error = "--seed " + value + ": not a whole number from " + std::to_string(INT_MIN) + " to " +
                        std::to_string(INT_MAX);
                return false;
            }
        }
    }
    // Waits until the loop is over because --seconds and --fps may come in either order. 0.01 s at
    // 30 fps is 0.3 frames, rounds to 0 and is refused; 0.02 s is 0.6 and gives one.
    if (o.frameCount() < 1) {
        error = "--seconds " + std::to_string(o.seconds) + " at " + std::to_string(o.fps) + " fps is not one frame";
        return false;
    }
    return true;
}

// The defaults and the fps range are plain text here, not taken from Options or the constants, so
// a change there must be repeated by hand. GIF delays are whole centiseconds: 50 fps is an even 2,
// while 60 fps makes gifDelayCs mix 1 and 2.
std::string usage(const std::string& name) {
    return "usage: " + name +
           " [--seconds S] [--fps F] [--pointer loop|still:X,Y|FILE] [--out DIR]\n"
           "       [--scale K] [--seed N] [--frames] [--mp4]\n"
           "Records the sketch on an exact clock (frame k at k / F seconds, one update before\n"
           "each frame) on a private X server, with the pointer on a scripted path.\n"
           "  --seconds S   length, seconds (6)\n"
           "  --fps F       frames per second, 1 to 240 (30); the GIF plays on time at 50 or less\n"
           "  --pointer     loop: round the window (the default); still:X,Y: at one point;\n"
           "                FILE: lines \"t x y\" (seconds, window pixels), linear in between,\n"
           "                held before the first and after the last. Frame 0 shows the\n"
           "                pointer at (0, 0) whatever the path: the framework takes pointer\n"
           "                input from the first displayed frame on\n"
           "  --out DIR     where the outputs go (recordings/ in the working folder)\n"
           "  --scale K     size of the GIF, in (0, 1] (1)\n"
           "  --seed N      seed of the sketch's ofRandom and rand(), a whole number (0)\n"
           "  --frames      also every frame as frames/NNNNN.png\n"
           "  --mp4         also an H.264 video (needs ffmpeg)\n"
           "Outputs: NAME.gif (looping), NAME.png (the last frame), NAME.stdout (the sketch's\n"
           "standard output); they replace earlier ones only once the recording is complete.\n";
}

}  // namespace recorder
