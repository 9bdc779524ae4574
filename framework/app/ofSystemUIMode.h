// System UI mode: whether the desktop's own bars (menu bar, dock, panels) are
// shown. The window hides them while it is full screen.
#pragma once

enum {
    kUIModeNormal = 0,     // desktop bars shown
    kUIModeAllHidden = 3,  // desktop bars hidden
};

// Request a UI mode. On X11 a full-screen window already covers the desktop's
// panels (the window manager stacks it above them), so only the mode is kept;
// in the browser the normal mode also leaves full screen (the browser's bars
// are the only ones a page can hide).
void SetSystemUIMode(int mode, int options);
// The mode last requested; kUIModeNormal at start.
int GetSystemUIMode();
