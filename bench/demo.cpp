// mousesketch_demo: runs the sketch under $DISPLAY with the pointer looping
// around its window, saves the window every 100 ms as DIR/frame-NNN.ppm for
// a few seconds, then ends the sketch with Escape. scripts/demo.sh turns the
// frames into a GIF and a PNG.
#include "xdriver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// --- Constants ---
static const double kFrameInterval = 0.1;  // seconds between captures
static const double kSettle = 0.5;         // seconds of motion before the first capture

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: mousesketch_demo DIR [SECONDS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const double seconds = argc > 2 ? atof(argv[2]) : 6.0;

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    std::string sketch(self);
    sketch = sketch.substr(0, sketch.rfind('/')) + "/../mousesketch";

    Display* dpy = xdriver::openDisplay();
    const std::vector<Window> before = xdriver::topLevelWindows(dpy);
    xdriver::Child c;
    if (!c.start(sketch, {}, false)) {
        fprintf(stderr, "cannot start %s\n", sketch.c_str());
        return 1;
    }
    const Window win = xdriver::waitForWindow(dpy, before, 30);
    if (!win) {
        fprintf(stderr, "no window from %s\n%s", sketch.c_str(), c.errorOutput().c_str());
        return 1;
    }
    xdriver::moveToCorner(dpy, win);
    int frames = 0;
    {
        xdriver::PointerDriver pointer(win);
        xdriver::sleepFor(kSettle);
        const double start = xdriver::now();
        for (double next = start; next < start + seconds; next += kFrameInterval) {
            xdriver::sleepFor(next - xdriver::now());
            char name[64];
            snprintf(name, sizeof name, "/frame-%03d.ppm", frames);
            if (!xdriver::writePpm(xdriver::grab(dpy, win), dir + name)) {
                fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
                return 1;
            }
            frames++;
        }
    }
    xdriver::pressEscape(dpy, win);
    int status = 0;
    if (!c.wait(10, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the sketch did not end cleanly on Escape\n");
        return 1;
    }
    printf("%d frames captured, %ld updates; the sketch ended on Escape\n", frames, c.lines() / 10);
    return 0;
}
