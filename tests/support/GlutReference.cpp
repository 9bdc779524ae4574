// A sketch's frames as its GLUT window draws them, for the recorder tests to
// compare the recorder's with: linked into NAME-glut-reference, the sketch's
// own sources and main with the framework's GLUT backend, in a real window on
// the tests' X server. GLUT's main loop and buffer swap are wrapped at link
// time (tests/reference.cmake): the loop runs the frames on the recorder's
// exact clock (through the framework's clock source) with its pointer loop
// and seed, and each swap reads the back buffer, which is then kept as it
// was, as a recorder's frame buffer is. The frames are written raw, as
// glReadPixels gives GL_BGRA (rows bottom-up), to $MOUSESKETCH_REFERENCE_OUT;
// $MOUSESKETCH_REFERENCE_FRAMES frames at $MOUSESKETCH_REFERENCE_FPS.
#include "Options.h"  // the recorder's pointer path
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofUtils.h"

#include <GL/freeglut.h>

#include <unistd.h>  // _exit

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" void __wrap_glutMainLoop();
extern "C" void __wrap_glutSwapBuffers();

namespace {

// --- Constants ---
const int64_t kStartMicros = 1767225600LL * 1000000;  // the recorder's first frame, 2026-01-01

// --- State ---
int64_t clockMicros = 0;             // since the first frame
FILE* out = nullptr;                 // the frames, one after the other
std::vector<unsigned char> pixels;   // one frame's, BGRA
bool bSwapped = false;               // this display pass has been read

int64_t exactClock() {
    return kStartMicros + clockMicros;
}

long envNumber(const char* name) {
    const char* value = getenv(name);
    return value ? atol(value) : 0;
}

// Before main: the recorder's clock and its default seed.
__attribute__((constructor)) void useTheRecordersClock() {
    ofSetClockSource(exactClock);
    ofSetStartSeed(0);
}

}  // namespace

extern "C" void __wrap_glutSwapBuffers() {
    if (bSwapped) return;
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    pixels.resize(static_cast<size_t>(w) * h * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    fwrite(pixels.data(), 1, pixels.size(), out);
    bSwapped = true;
    glFlush();
}

// One update and one frame per step of the clock, the pointer moved before
// each update when it has moved, as the recorder does; then the end.
extern "C" void __wrap_glutMainLoop() {
    const long frames = envNumber("MOUSESKETCH_REFERENCE_FRAMES");
    const long fps = envNumber("MOUSESKETCH_REFERENCE_FPS");
    out = fopen(getenv("MOUSESKETCH_REFERENCE_OUT"), "wb");
    if (!out || frames <= 0 || fps <= 0) {
        fprintf(stderr, "glut reference: MOUSESKETCH_REFERENCE_OUT, _FRAMES and _FPS\n");
        _exit(2);
    }
    recorder::PointerPath path;
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    int pointerX = -1, pointerY = -1;
    for (long k = 0; k < frames; k++) {
        if (k > 0) {
            clockMicros = k * 1000000 / fps;
            int x, y;
            path.at(static_cast<double>(clockMicros) / 1e6, w, h, x, y);
            if (x != pointerX || y != pointerY) ofAppGlutWindow::passive_motion_cb(x, y);
            pointerX = x;
            pointerY = y;
            ofAppGlutWindow::idle_cb();
        }
        bSwapped = false;
        ofAppGlutWindow::display();
    }
    fclose(out);
    glutExit();  // the connection closes while the server still runs
    _exit(0);
}
