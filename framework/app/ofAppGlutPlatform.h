// What the GLUT window and the runner do differently on each platform: one
// source file per platform implements these (ofAppGlutPlatformX11.cpp for
// GLUT on GLX, ofAppGlutPlatformWeb.cpp for the browser), and the build
// picks one. Everything else of the window module is the same everywhere.
// Internal to the framework: not installed.
#pragma once

// --- Implemented by the platform ---
// Window creation with a GLUT display string instead of the fixed mode.
void platformInitDisplayString(const char* displayString);
// Enter game mode at w x h as modeString ("1024x768:32@60") asks, or what
// stands for it where there is none.
void platformEnterGameMode(const char* modeString, int w, int h);
// Register the window's callbacks: GLUT's ten, or the platform's own.
void platformInstallCallbacks();
// Run the frame loop; never returns.
void platformRunLoop();
// The pacing wait of an idle pass, in ms (> 0).
void platformSleepMillis(int ms);
// Make the window cover the screen.
void platformEnterFullScreen();
void platformSetWindowTitle(const char* title);
// End the program with status 0; the exit sequence runs from the atexit
// registration of the runner.
void platformExit();
// Swap interval of the current GL context: 1 waits for the display refresh, 0 does not.
void platformSetSwapInterval(int interval);

// --- Implemented by the window, for the platforms ---
// The wait in ms that the next idle pass's pacing asks for; 0 when it does not wait.
int pacingWaitMillis();
