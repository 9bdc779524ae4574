// File helpers for the harness's users: the tests, the benchmark and the
// recorder write outputs into folders of their own and read them back.
#pragma once

#include <string>

namespace harness {

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Removes path and everything below it (no link is followed); nothing when empty.
void removeTree(const std::string& path);
// The folder this program's executable lies in (/proc/self/exe); "." when unknown.
std::string executableDir();
// The path of `program` as the shell would run it: itself when it holds a
// slash, else the first executable of that name on PATH; empty when none.
std::string findOnPath(const std::string& program);

}  // namespace harness
