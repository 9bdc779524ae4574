// mousesketch_demo: runs the sketch (../mousesketch beside this executable's folder)
// with the pointer looping around its window, saves the window every 100 ms
// as DIR/frame-NNN.ppm for a few seconds, then ends the sketch with Escape.
// Under $DISPLAY, or with --own-server on a private Xvfb. scripts/demo.sh
// turns the frames into a GIF and a PNG.
#include "Process.h"
#include "XDriver.h"
#include "XServer.h"

#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// --- Constants ---
static const double kFrameInterval = 0.1;  // seconds between captures
static const double kSettle = 0.5;         // seconds of motion before the first capture
static const double kStartTimeout = 30;    // seconds for the window to appear

// Finds the sketch from this executable's own location, so the working directory does not matter:
// /b/rec/demo gives /b/rec/../mousesketch. If the link cannot be read, the bare name is returned.
static std::string sketchPath() {
    char self[4096];
    // readlink writes no terminating zero, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "mousesketch";
    self[n] = '\0';
    const std::string path(self);
    return path.substr(0, path.rfind('/')) + "/../mousesketch";
}

static int capture(const std::string& display, const std::string& dir, double seconds) {
    const std::string sketch = sketchPath();
    std::string error;
    Display* dpy = harness::openDisplay(display, error);
    if (!dpy) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    harness::installErrorCounter();
    harness::Process c;
    // The output text is dropped; only the line count is used, in the closing summary.
    const harness::Process::Sink countOnly = [](const char*, size_t) {};
    if (!c.start(sketch, {}, {"DISPLAY=" + display}, harness::Output::Capture, countOnly)) {
        fprintf(stderr, "cannot start %s: %s\n", sketch.c_str(), c.error().c_str());
        return 1;
    }
    // The size must match the one src/main.cpp passes to ofSetupOpenGL.
    const Window win = harness::findWindow(dpy, 1024, 768, static_cast<int>(kStartTimeout * 1000), &c);
    if (!win) {
        fprintf(stderr, "no window from %s\n%s", sketch.c_str(), c.errorOutput().c_str());
        return 1;
    }
    harness::placeWindow(dpy, win, 0, 0);

    int frames = 0;
    {
        // The enclosing block destroys the pointer driver before focus is set and Escape is sent.
        harness::PointerDriver pointer(display, win);
        harness::sleepMs(static_cast<int>(kSettle * 1000));
        const double start = harness::monotonicSeconds();
        // Deadlines advance from the start time, not from the previous capture, so the time spent
        // saving does not add up. With 6 seconds this gives about 60 frames; zero or less gives
        // none.
        for (double next = start; next < start + seconds; next += kFrameInterval) {
            // A late frame has a negative remainder, which is raised to 0 so that it is taken at
            // once.
            harness::sleepMs(static_cast<int>(std::max(0.0, next - harness::monotonicSeconds()) * 1000));
            char name[32];
            snprintf(name, sizeof name, "/frame-%03d.ppm", frames);
            if (!harness::Screenshot(dpy, win).writePpm(dir + name)) {
                fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
                return 1;
            }
            frames++;
        }
    }
    harness::focus(dpy, win);
    harness::tapKey(dpy, XK_Escape);
    // WEXITSTATUS has meaning only after WIFEXITED holds, so the order of the tests matters. Death
    // by a signal counts as failure too.
    if (!c.wait(10) || !WIFEXITED(c.status()) || WEXITSTATUS(c.status()) != 0) {
        fprintf(stderr, "the sketch did not end cleanly on Escape\n");
        return 1;
    }
    XCloseDisplay(dpy);
    // The tail prints ten lines per update, so 600 lines make 60 updates.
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
    // Declared outside the branch so that the private server lives until capture has returned.
    std::unique_ptr<harness::XServer> server;
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    if (bOwnServer) {
        // Larger than the 1024 x 768 window, which therefore fits whole at the origin.
        server = std::make_unique<harness::XServer>(1280, 1024);
        if (!server->ok()) {
            fprintf(stderr, "%s\n", server->error().c_str());
            return 1;
        }
        display = server->name();
    }
    return capture(display, dir, seconds);
}
