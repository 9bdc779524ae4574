// The work folder of WorkFolder.h: made and locked by the recorder's entry
// point before anything is written, and the sweep of the ones left by
// recorders that died without removing theirs.
#include "WorkFolder.h"

#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace recorder {

// --- Constants ---
static const char* const kSuffix = "-record-";  // then mkdtemp's six letters and digits
static const size_t kRandomChars = 6;
static const char* const kLockName = "lock";

// --- State ---
static int heldLock = -1;  // descriptor of this process's work folder's lock; open until exit

// --- Helpers ---
static bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "." + a sketch's name (not empty) + "-record-" + six letters or digits.
static bool isWorkFolderName(const std::string& name) {
    const size_t suffix = std::strlen(kSuffix);
    if (name.size() < 2 + suffix + kRandomChars || name[0] != '.') return false;
    const size_t at = name.size() - kRandomChars - suffix;
    if (name.compare(at, suffix, kSuffix) != 0) return false;
    for (size_t i = name.size() - kRandomChars; i < name.size(); i++)
        if (!isLetterOrDigit(name[i])) return false;
    return true;
}

// True when `path` is a folder, not a link, whose lock file is a regular
// file that nobody holds. The lock is then held through `lockFd` (closed by
// the caller) so that no other sweep takes the folder meanwhile.
static bool takeStale(const std::string& path, int& lockFd) {
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return false;
    // O_NONBLOCK: a FIFO of that name must not hang the sweep.
    lockFd = openat(dir, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(dir);
    if (lockFd < 0) return false;
    struct stat st;
    return fstat(lockFd, &st) == 0 && S_ISREG(st.st_mode) && flock(lockFd, LOCK_EX | LOCK_NB) == 0;
}

// --- Work folders ---
void removeStaleWorkFolders(const std::string& outDir) {
    std::vector<std::string> names;
    DIR* d = opendir(outDir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d))
        if (isWorkFolderName(e->d_name)) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) {
        const std::string path = outDir + "/" + name;
        int lockFd = -1;
        if (takeStale(path, lockFd)) harness::removeTree(path);
        if (lockFd >= 0) close(lockFd);
    }
}

bool makeWorkFolder(const std::string& outDir, const std::string& name, std::string& path, std::string& why) {
    assert(heldLock < 0 && "one work folder a process");
    std::string dir = outDir + "/." + name + kSuffix + "XXXXXX";
    if (!mkdtemp(&dir[0])) {
        why = strerror(errno);
        return false;
    }
    // The lock is taken under another name and renamed into place, so a sweep
    // never finds the lock file of a live recorder free.
    const std::string fresh = dir + "/" + kLockName + ".new", lock = dir + "/" + kLockName;
    const int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), lock.c_str()) != 0) {
        why = strerror(errno);
        if (fd >= 0) close(fd);
        harness::removeTree(dir);
        return false;
    }
    heldLock = fd;
    path = dir;
    return true;
}

}  // namespace recorder
