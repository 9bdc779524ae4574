// The benchmark's stress scene, the load of particle and generative sketches:
// N shapes a frame (the first argument; in a page, the address's query, as
// in stress.html?5000; 1000 when not given), half of them filled circles at
// the default resolution and half filled 12 x 12 rectangles, each of its own
// colour and moving along a path of its own, over a 1024 x 768 window
// cleared every frame. It draws 30 frames to warm up, then as many as two
// seconds take, prints "stress N: F frames in S s (C s of CPU): R frames/s"
// and ends.
// bench/bare_stress.cpp draws the same scene with bare GLUT.
#include "ofMain.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

static const int kWarmupFrames = 30;

// CPU seconds of this process so far, all threads.
static double cpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
static const int kMeasureMillis = 2000;

class stressApp : public ofBaseApp {
public:
    explicit stressApp(int shapes) : n(shapes) {}

    void draw() override {
        const int f = ofGetFrameNum();
        for (int i = 0; i < n; i++) {
            ofSetColor((i * 37) % 256, (i * 91) % 256, (i * 53) % 256);
            const float x = fmodf(i * 97.3f + f * static_cast<float>(1 + i % 7), 1024);
            const float y = fmodf(i * 53.1f + f * static_cast<float>(1 + i % 5), 768);
            if (i % 2 == 0) {
                ofCircle(x, y, 8);
            } else {
                ofRect(x - 6, y - 6, 12, 12);
            }
        }
        if (f == kWarmupFrames) {
            startMillis = ofGetElapsedTimeMillis();
            startCpu = cpuSeconds();
        }
        const int elapsed = ofGetElapsedTimeMillis() - startMillis;
        if (f > kWarmupFrames && elapsed >= kMeasureMillis) {
            const int frames = f - kWarmupFrames;
            printf("stress %d: %d frames in %.3f s (%.3f s of CPU): %.1f frames/s\n", n, frames, elapsed / 1000.0,
                   cpuSeconds() - startCpu, frames * 1000.0 / elapsed);
            fflush(stdout);
            std::exit(0);  // the exit sequence runs; in a page the loop stops
        }
    }

private:
    int n;                // shapes a frame
    int startMillis = 0;  // at the end of the warm-up
    double startCpu = 0;  // CPU seconds then
};

int main(int argc, char** argv) {
    const int shapes = argc > 1 ? atoi(argv[1]) : 1000;
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new stressApp(shapes > 0 ? shapes : 1000));
}
