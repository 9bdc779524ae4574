// A controllable wall clock for tests. Test executables link with
// -Wl,--wrap=gettimeofday, so every gettimeofday call of the framework lands
// in this file: the real clock until set() is called, the set time after.
#pragma once

#include <cstdint>

namespace fakeclock {

// Freeze the clock at sec seconds and usec microseconds since the epoch.
void set(int64_t sec, int64_t usec);
// Freeze the clock at ms milliseconds since the epoch.
void setMillis(int64_t ms);
// Move the frozen clock by ms (negative: set back).
void advanceMillis(int64_t ms);
// Return to the real clock.
void useRealClock();

}  // namespace fakeclock
