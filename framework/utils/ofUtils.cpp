// Process clock, levelled log and data path. The clock reads the wall clock
// through gettimeofday, or the clock source a platform sets, and keeps
// milliseconds in 32 bits; the runner resets it just before the frame loop
// starts. The data folder is found beside the program (ofUtilsPlatform.h) at
// the first look-up; the image and font modules open their files through
// ofToDataPath.
#include "ofUtils.h"

#include "ofFileBytes.h"
#include "ofUtilsPlatform.h"

#include <sys/time.h>  // gettimeofday
#include <unistd.h>    // access

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>  // strerror
#include <string>
#include <vector>

// --- Constants ---
static const char* const logPrefixes[] = {
    "OF_VERBOSE: ", "OF_NOTICE: ", "OF_WARNING: ", "OF_ERROR: ", "OF_FATAL_ERROR: ",
};
static const char* const kDefaultDataFolder = "data/";  // below the program's folder

// --- State ---
static ofClockSource clockSource = nullptr;  // where time comes from; null: gettimeofday
static int startTime = ofGetSystemTime();  // system ms at the last reset; first set before main
static int currentLogLevel = OF_WARNING;   // messages below it are dropped; never changed
static std::string dataRoot;               // absolute, ending in '/'; empty until the first look-up or ofSetDataPathRoot

// --- Helpers ---
// `folder` as an absolute folder ending in '/': relative ones below the program's folder.
static std::string rootOf(const std::string& folder) {
    std::string root = !folder.empty() && folder[0] == '/' ? folder : platformProgramFolder() + "/" + folder;
    if (root.back() != '/') root += '/';
    return root;
}

static bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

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

// --- Data path ---
std::string ofToDataPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (dataRoot.empty()) dataRoot = rootOf(kDefaultDataFolder);
    const std::string inRoot = dataRoot + name;
    if (name.empty() || exists(inRoot) || !exists(name)) return inRoot;
    return name;
}

void ofSetDataPathRoot(const std::string& folder) {
    dataRoot = rootOf(folder);
}

// --- Files ---
bool readFileBytes(const std::string& name, std::vector<unsigned char>& bytes, std::string& why) {
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) {
        const int error = errno;
        why = strerror(error);
        if (error == ENOENT) why += platformMissingFileHint();
        return false;
    }
    bytes.clear();
    unsigned char chunk[1 << 16];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool bOk = !ferror(f);
    if (!bOk) why = strerror(errno);
    fclose(f);
    return bOk;
}
