// The benchmark's stress scene, the load of particle and generative sketches:
// N shapes a frame (the first argument; in a page, the address's query, as
// in stress.html?5000; 1000 when not given), half of them filled circles at
// the default resolution and half filled 12 x 12 rectangles, each of its own
// colour and moving along a path of its own, over a 1024 x 768 window
// cleared every frame. It draws 30 frames to warm up, then as many as two
// seconds take, prints "stress N: F frames in S s (C s of CPU): R frames/s"
// and ends.
// bench/bare_stress.cpp draws the same scene with bare GLUT (../stress_scene.h).
#include "ofMain.h"

#include "../stress_scene.h"

#include <cstdlib>

class stressApp : public ofBaseApp {
public:
    explicit stressApp(int shapes) : n(shapes) {}

    void draw() override {
        const int f = ofGetFrameNum();
        for (int i = 0; i < n; i++) {
            const StressShape s = stressShape(i, f);
            ofSetColor(s.r, s.g, s.b);
            if (s.bCircle) {
                ofCircle(s.x, s.y, kStressRadius);
            } else {
                ofRect(s.x - kStressSide / 2, s.y - kStressSide / 2, kStressSide, kStressSide);
            }
        }
        if (f == kStressWarmupFrames) {
            startMillis = ofGetElapsedTimeMillis();
            startCpu = stressCpuSeconds();
        }
        const int elapsed = ofGetElapsedTimeMillis() - startMillis;
        if (f > kStressWarmupFrames && elapsed >= kStressMeasureMillis) {
            stressReport(n, f - kStressWarmupFrames, elapsed, stressCpuSeconds() - startCpu);
            std::exit(0);  // the exit sequence runs; in a page the loop stops
        }
    }

private:
    int n;                // shapes a frame
    int startMillis = 0;  // at the end of the warm-up
    double startCpu = 0;  // CPU seconds then
};

int main(int argc, char** argv) {
    const int shapes = argc > 1 ? atoi(argv[1]) : kStressDefaultShapes;
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, kStressWindowW, kStressWindowH, OF_WINDOW);
    ofRunApp(new stressApp(shapes > 0 ? shapes : kStressDefaultShapes));
}
