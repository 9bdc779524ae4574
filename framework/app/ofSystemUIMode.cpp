// System UI mode on X11: the full-screen state that glutFullScreen sets makes
// the window manager stack the window above its panels, so there is nothing
// further to hide; the layer records the requested mode.
#include "ofSystemUIMode.h"

// --- State ---
static int systemUIMode = kUIModeNormal;  // last requested mode

void SetSystemUIMode(int mode, int) {
    systemUIMode = mode;
}

int GetSystemUIMode() {
    return systemUIMode;
}
