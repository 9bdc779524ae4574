// The wrapped gettimeofday behind FakeClock.h.
#include "FakeClock.h"

#include <sys/time.h>

extern "C" int __real_gettimeofday(struct timeval* tv, void* tz);
extern "C" int __wrap_gettimeofday(struct timeval* tv, void* tz);

// --- State ---
static bool bFake = false;  // answer with fakeMicros instead of the real clock
static int64_t fakeMicros = 0;  // frozen time, microseconds since the epoch

extern "C" int __wrap_gettimeofday(struct timeval* tv, void* tz) {
    if (!bFake) return __real_gettimeofday(tv, tz);
    tv->tv_sec = static_cast<time_t>(fakeMicros / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(fakeMicros % 1000000);
    return 0;
}

namespace fakeclock {

void set(int64_t sec, int64_t usec) {
    bFake = true;
    fakeMicros = sec * 1000000 + usec;
}

void setMillis(int64_t ms) {
    set(ms / 1000, (ms % 1000) * 1000);
}

void advanceMillis(int64_t ms) {
    fakeMicros += ms * 1000;
}

void useRealClock() {
    bFake = false;
}

}  // namespace fakeclock
