// The wrapped glutSwapBuffers behind SwapHook.h.
#include "SwapHook.h"

extern "C" void __real_glutSwapBuffers();
extern "C" void __wrap_glutSwapBuffers();

std::function<void()> beforeSwap;

extern "C" void __wrap_glutSwapBuffers() {
    // Calling an empty std::function throws, and the swap leaves the back buffer's contents
    // undefined.
    if (beforeSwap) beforeSwap();
    __real_glutSwapBuffers();
}
