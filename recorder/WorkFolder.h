// The recorder's work folder: .NAME-record-XXXXXX in --out, where a recording
// is written before its outputs move into place. Its owner holds a lock on
// the file `lock` inside it for the whole of its life; the lock goes with the
// process however it ends (kill -9 too), so a later recording into the same
// --out can tell a folder left by a dead recorder from one still in use.
#pragma once

#include <string>

namespace recorder {

// Removes the work folders in `outDir` that no live recorder holds, of any
// sketch: directories (not links) named .NAME-record-XXXXXX as mkdtemp
// names them, holding a regular file `lock` that can be locked at once.
// Anything else is left as it is.
void removeStaleWorkFolders(const std::string& outDir);

// Makes a work folder for sketch `name` in `outDir` and takes its lock,
// held until the process ends. False, with `why`, when it cannot.
bool makeWorkFolder(const std::string& outDir, const std::string& name, std::string& path, std::string& why);

}  // namespace recorder
