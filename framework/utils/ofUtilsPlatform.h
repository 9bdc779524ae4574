// What the utilities module finds differently on each platform: where the
// program is, and what a missing file's error line adds. One source file per
// platform implements these (ofUtilsPlatformLinux.cpp natively,
// ofUtilsPlatformWeb.cpp in a page), and the build picks one. Internal to the
// framework: not installed.
#pragma once

#include <string>

// The absolute folder of the program's file, without its trailing '/' (so ""
// is the root of the file system).
std::string platformProgramFolder();
// What follows the system's reason in the error line of a file that does not
// exist: "" natively; in a page, how files reach it.
const char* platformMissingFileHint();
