// The file helpers of Files.h.
#include "Files.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace harness {

// --- Helpers ---
static int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // remove() takes files and empty folders alike; a non-zero result makes nftw end the walk, so
    // entries not yet visited stay.
    return remove(path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void removeTree(const std::string& path) {
    // FTW_DEPTH hands over a folder's contents before the folder itself, which must be empty to
    // go. At most 16 folders are held open at once.
    if (!path.empty()) nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string executableDir() {
    char buf[4096];
    // readlink writes no terminator, so one byte of the buffer is kept for it.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    const std::string path(buf);
    return path.substr(0, path.rfind('/'));
}

std::string findOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = getenv("PATH");
    const std::string dirs = path ? path : "";
    // The <= lets a trailing colon count as an empty entry, which means the current folder:
    // "/bin:" tries /bin, then ".".
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace harness
