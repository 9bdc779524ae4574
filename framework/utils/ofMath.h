// Numeric helpers: value mapping and the random seed.
#pragma once

// Map value linearly from [inputMin, inputMax] onto [outputMin, outputMax],
// in single precision. With clamp the result is held inside the output range,
// in whichever direction it runs. A degenerate input range (|span| < 2^-23)
// logs a warning and returns outputMin.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);

// Seed the C library's rand() from the wall clock and the process id.
void ofSeedRandom();
