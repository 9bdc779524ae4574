// The utilities' platform part natively (ofUtilsPlatform.h): the program's
// folder from /proc/self/exe, and nothing more to say of a missing file.
#include "ofUtilsPlatform.h"

#include <limits.h>  // PATH_MAX
#include <unistd.h>  // readlink, getcwd

#include <string>

// --- Platform ---
std::string platformProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        // No /proc: the working folder, where a program run from its own folder is.
        return getcwd(path, sizeof path) && path[1] != '\0' ? std::string(path) : std::string();
    }
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

const char* platformMissingFileHint() {
    return "";
}
