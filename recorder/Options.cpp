// The recorder's command line: options, their bounds, the pointer path.
#include "Options.h"

#include "PointerPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace recorder {

// --- Constants ---
static const int kMinFps = 1;
static const int kMaxFps = 240;
static const double kMaxSeconds = 24 * 3600;  // a day: the frame count stays far from overflow
// A path file's bounds. A point is 24 bytes in memory, so the points of the
// longest file take 24 MB; a pipe or a device that never ends is refused
// once it passes one of them.
static const long kMaxPathBytes = 16L << 20;  // 16 MiB
static const long kMaxPathLines = 1000000;
static const size_t kMaxLineBytes = 4096;     // newline excluded
static const size_t kReadChunk = 64 << 10;    // bytes per read()

// --- Helpers ---
// The whole of `text` as a finite number. Space is refused on either side:
// strtod would skip it before the number only.
static bool toNumber(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// The whole of `text` as an int from low to high, space refused as in toNumber.
static bool toInt(const std::string& text, int& value, long low = -1000000, long high = 1000000) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// The next field of `line` from `at` on, fields parted by the white space
// that a stream's >> skips; false when none is left.
static bool nextField(const std::string& line, size_t& at, std::string& field) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) at++;
    if (at == line.size()) return false;
    const size_t start = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) at++;
    field.assign(line, start, at - start);
    return true;
}

// One line of a path file, newline removed: a point appended to `pointer`,
// or nothing for a blank or comment line.
static bool readPathLine(const std::string& path, long number, std::string& line, PointerPath& pointer,
                         std::string& error) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    size_t at = 0;
    std::string t, x, y, rest;
    if (!nextField(line, at, t)) return true;  // blank or comment only
    PointerPath::Point p;
    if (!nextField(line, at, x) || !nextField(line, at, y) || nextField(line, at, rest) || !toNumber(t, p.t) ||
        !toNumber(x, p.x) || !toNumber(y, p.y)) {
        error = "--pointer " + path + ":" + std::to_string(number) + ": expected \"t x y\" (seconds, then window pixels)";
        return false;
    }
    if (!pointer.points.empty() && p.t <= pointer.points.back().t) {
        error = "--pointer " + path + ":" + std::to_string(number) + ": time " + t + " is not after the line before";
        return false;
    }
    pointer.points.push_back(p);
    return true;
}

// Reads the file in chunks, a line at a time, and stops at the first bound
// passed: at most kMaxPathBytes + 1 bytes are read, whatever the file is (a
// pipe is fine: --pointer <(generator)), and no more than one line is held.
static bool readPathFile(const std::string& path, PointerPath& pointer, std::string& error) {
    const std::string bytesBound = "more than " + std::to_string(kMaxPathBytes) + " bytes (16 MiB)";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "--pointer " + path + ": cannot read it: " + strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxPathBytes) {
        close(fd);
        error = "--pointer " + path + ": " + bytesBound;
        return false;
    }
    pointer.points.clear();
    std::vector<char> chunk(kReadChunk);
    std::string line;
    line.reserve(kMaxLineBytes);
    long total = 0, number = 1;  // bytes read; the line being read, from 1
    const auto endLine = [&]() {
        if (number > kMaxPathLines) {
            error = "--pointer " + path + ":" + std::to_string(number) + ": more than " +
                    std::to_string(kMaxPathLines) + " lines";
            return false;
        }
        const bool bRead = readPathLine(path, number++, line, pointer, error);
        line.clear();
        return bRead;
    };
    bool bOk = true;
    for (;;) {
        const long want = std::min(static_cast<long>(kReadChunk), kMaxPathBytes + 1 - total);
        const ssize_t n = read(fd, chunk.data(), static_cast<size_t>(want));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "--pointer " + path + ": cannot read it: " + strerror(errno);
            bOk = false;
            break;
        }
        if (n == 0) {
            if (!line.empty()) bOk = endLine();  // the last line without its newline
            break;
        }
        total += n;
        if (total > kMaxPathBytes) {
            error = "--pointer " + path + ": " + bytesBound;
            bOk = false;
            break;
        }
        for (ssize_t i = 0; bOk && i < n; i++) {
            if (chunk[i] == '\n') {
                bOk = endLine();
            } else if (line.size() == kMaxLineBytes) {
                error = "--pointer " + path + ":" + std::to_string(number) + ": a line of more than " +
                        std::to_string(kMaxLineBytes) + " bytes";
                bOk = false;
            } else {
                line += chunk[i];
            }
        }
        if (!bOk) break;
    }
    close(fd);
    if (!bOk) return false;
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

std::string usage(const std::string& name) {
    return "usage: " + name +
           " [--seconds S] [--fps F] [--pointer loop|still:X,Y|FILE] [--out DIR]\n"
           "       [--scale K] [--seed N] [--frames] [--mp4]\n"
           "Records the sketch on an exact clock (frame k at k / F seconds, one update before\n"
           "each frame) off-screen, with the pointer on a scripted path.\n"
           "  --seconds S   length, seconds (6)\n"
           "  --fps F       frames per second, 1 to 240 (30); the GIF plays on time at 50 or less\n"
           "  --pointer     loop: round the window (the default); still:X,Y: at one point;\n"
           "                FILE: lines \"t x y\" (seconds, window pixels), linear in between,\n"
           "                held before the first and after the last; at most 16 MiB,\n"
           "                1,000,000 lines and 4096 bytes a line. Frame 0 shows the\n"
           "                pointer at (0, 0) whatever the path: the framework takes pointer\n"
           "                input from the first displayed frame on\n"
           "  --out DIR     where the outputs go (recordings/ in the working folder)\n"
           "  --scale K     size of the GIF, in (0, 1] (1)\n"
           "  --seed N      seed of the sketch's ofRandom and rand(), a whole number (0)\n"
           "  --frames      also every frame as frames/NNNNN.png\n"
           "  --mp4         also an H.264 video (needs ffmpeg)\n"
           "Numbers are taken as written: a space before or after one is refused.\n"
           "Outputs: NAME.gif (looping), NAME.png (the last frame), NAME.stdout (the sketch's\n"
           "standard output); they replace earlier ones only once the recording is complete.\n";
}

}  // namespace recorder
