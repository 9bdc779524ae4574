// A clock that follows the frames instead of the wall, for the same-frame
// check of the benchmark: linked into mousesketch_frameclock and
// bare_mouse_frameclock with -Wl,--wrap=gettimeofday,--wrap=glutSwapBuffers.
// Every buffer swap moves the clock 20 ms on, up to MOUSESKETCH_FREEZE_FRAME
// swaps (default 306: 6.12 s, the tail near full bend); from then on it stands
// still. Both programs update once before their first frame and once per
// frame after it, so update n sees 20 (n - 1) ms in each: their animation,
// their output lines and, once the figure has come to rest at a still
// pointer, their frames are the same.
#include <sys/time.h>

#include <cstdint>
#include <cstdlib>

extern "C" {
int __wrap_gettimeofday(struct timeval* tv, void* tz);
void __real_glutSwapBuffers();
void __wrap_glutSwapBuffers();
}

namespace {

// --- Constants ---
const int64_t kStartMillis = 1700000000000;  // an arbitrary wall-clock start, ms since the epoch
const int64_t kMillisPerFrame = 20;

// --- State ---
int64_t swaps = 0;      // buffer swaps so far
int64_t freezeAt = -1;  // swaps after which the clock stands still; -1 until first read

}  // namespace

extern "C" int __wrap_gettimeofday(struct timeval* tv, void*) {
    // Read here, not by a static initialiser: the clock module reads the clock
    // during static initialisation, possibly before this file's initialisers.
    if (freezeAt < 0) {
        const char* s = getenv("MOUSESKETCH_FREEZE_FRAME");
        freezeAt = s && *s ? static_cast<int64_t>(strtoll(s, nullptr, 10)) : int64_t{306};
    }
    const int64_t frames = swaps < freezeAt ? swaps : freezeAt;
    const int64_t ms = kStartMillis + kMillisPerFrame * frames;
    tv->tv_sec = static_cast<time_t>(ms / 1000);
    tv->tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return 0;
}

extern "C" void __wrap_glutSwapBuffers() {
    __real_glutSwapBuffers();
    swaps++;
}
