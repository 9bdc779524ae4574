// Image support: the exit-time hook that de-initialises FreeImage.
#include "ofImage.h"

#include <FreeImage.h>

// --- State ---
static bool bFreeImageInited = false;  // FreeImage is initialised; no image loader sets it yet

void ofCloseFreeImage() {
    if (bFreeImageInited) {
        FreeImage_DeInitialise();
        bFreeImageInited = false;
    }
}
