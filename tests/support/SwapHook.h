// A hook on the display pass's buffer swap, for tests that read the finished
// frame from the back buffer: executables that link SwapHook.cpp are linked
// with -Wl,--wrap=glutSwapBuffers, and every swap runs beforeSwap first.
#pragma once

#include <functional>

extern std::function<void()> beforeSwap;  // empty: swap only
