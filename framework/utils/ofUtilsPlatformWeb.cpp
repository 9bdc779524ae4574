// The utilities' platform part in a page (ofUtilsPlatform.h): the program is
// the page, whose files are those packaged with it (mousesketch_add_sketch's
// DATA), at their paths from the root of the page's own file system.
#include "ofUtilsPlatform.h"

#include <string>

// --- Platform ---
std::string platformProgramFolder() {
    return "";  // the root: DATA data/badge.png is /data/badge.png
}

const char* platformMissingFileHint() {
    return " (a page has only the files packaged with it: mousesketch_add_sketch(NAME SOURCES ... DATA files...))";
}
