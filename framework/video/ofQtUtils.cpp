// Movie back-end utilities: the exit-time hook. No movie back-end exists on
// this platform; the hook is flag-guarded so that one can be added behind it.
#include "ofQtUtils.h"

// --- State ---
static bool bQuicktimeInitialized = false;  // the movie back-end is open; nothing sets it yet

// Shut the movie back-end down; nothing to release while none exists.
static void exitMovies() {}

void closeQuicktime() {
    if (bQuicktimeInitialized) {
        exitMovies();
        bQuicktimeInitialized = false;
    }
}
