// mousesketch_demo: runs the sketch (../mousesketch beside this executable)
// with the pointer looping around its window, saves the window every 100 ms
// as DIR/frame-NNN.ppm for a few seconds, then ends the sketch with Escape.
// Under $DISPLAY, or with --own-server on a private Xvfb. scripts/demo.sh
// turns the frames into a GIF and a PNG.
#include "xdriver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// --- Constants ---
static const double kFrameInterval = 0.1;  // seconds between captures
static const double kSettle = 0.5;         // seconds of motion before the first capture
static const double kStartTimeout = 30;    // seconds for the window to appear

static std::string sketchPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "mousesketch";
    self[n] = '\0';
    const std::string path(self);
    return path.substr(0, path.rfind('/')) + "/../mousesketch";
}

static int capture(const std::string& dir, double seconds) {
    const std::string sketch = sketchPath();
    Display* dpy = xdriver::openDisplay();
    const std::vector<Window> before = xdriver::topLevelWindows(dpy);
    xdriver::Child c;
    if (!c.start(sketch, {}, false)) {
        fprintf(stderr, "cannot start %s\n", sketch.c_str());
        return 1;
    }
    const Window win = xdriver::waitForWindow(dpy, before, kStartTimeout);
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
            char name[32];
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
    XCloseDisplay(dpy);
    printf("demo: %d frames captured over %ld updates; the sketch ended on Escape\n", frames, c.lines() / 10);
    return 0;
}

int main(int argc, char** argv) {
    int arg = 1;
    const bool bOwnServer = arg < argc && std::string(argv[arg]) == "--own-server";
    if (bOwnServer) arg++;
    if (arg >= argc) {
        fprintf(stderr, "usage: mousesketch_demo [--own-server] DIR [SECONDS]\n");
        return 2;
    }
    const std::string dir = argv[arg];
    const double seconds = arg + 1 < argc ? atof(argv[arg + 1]) : 6.0;
    const pid_t server = bOwnServer ? xdriver::startServer() : 0;
    if (server < 0) {
        fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    const int status = capture(dir, seconds);
    xdriver::stopServer(server);
    return status;
}
