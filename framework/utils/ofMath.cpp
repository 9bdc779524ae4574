// Value mapping and the random seed.
#include "ofMath.h"

#include "ofUtils.h"

#include <sys/time.h>  // gettimeofday
#include <unistd.h>    // getpid

#include <cmath>
#include <cstdint>
#include <cstdlib>

// --- Constants ---
static const float kFloatEpsilon = 1.1920929e-07f;  // 2^-23, single-precision machine epsilon

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
    // Strict: a span of exactly 2^-23 maps; a NaN span fails the test and maps too.
    if (std::fabs(inputMin - inputMax) < kFloatEpsilon) {
        ofLog(OF_WARNING, "ofMap: avoiding possible divide by zero, check inputMin and inputMax\n");
        return outputMin;
    }
    float outVal = (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    if (clamp) {
        if (outputMax < outputMin) {
            if (outVal < outputMax) outVal = outputMax;
            else if (outVal > outputMin) outVal = outputMin;
        } else {
            if (outVal > outputMax) outVal = outputMax;
            else if (outVal < outputMin) outVal = outputMin;
        }
    }
    return outVal;
}

void ofSeedRandom() {
    timeval now;
    gettimeofday(&now, nullptr);
    uint32_t seed = static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec) ^
                    static_cast<uint32_t>(getpid());
    srand(seed);
}
