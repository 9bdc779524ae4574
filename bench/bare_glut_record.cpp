// GLUT for the bare program's recorder (bare_mouse-record): the calls that
// bare_mouse.cpp makes, on the recording (recorder/Recorder.h) in place of
// freeglut, which this program does not link. Its frames are drawn and read
// back as the sketch's recorder draws and reads them, on the same exact
// clock, which the program reads through gettimeofday: the build wraps that
// one system call (bench/CMakeLists.txt). Nothing is shown, no key comes.
#include "Recorder.h"

#include <GL/freeglut.h>

#include <sys/time.h>

extern "C" int __wrap_gettimeofday(struct timeval* tv, void* tz);

// --- State ---
static int windowW = 0;  // asked for before the window is made, pixels
static int windowH = 0;
static void (*displayCallback)() = nullptr;
static void (*idleCallback)() = nullptr;
static void (*passiveMotionCallback)(int, int) = nullptr;

// --- The clock ---
extern "C" int __wrap_gettimeofday(struct timeval* tv, void*) {
    const int64_t now = recorder::wallMicros();
    tv->tv_sec = static_cast<time_t>(now / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(now % 1000000);
    return 0;
}

// --- GLUT ---
void glutInit(int*, char**) {
    recorder::start();
}

void glutInitDisplayMode(unsigned int) {
    // The frame buffers' mode is the window's: RGBA, alpha, depth.
}

void glutInitWindowSize(int w, int h) {
    windowW = w;
    windowH = h;
}

int glutCreateWindow(const char*) {
    recorder::openFrameBuffers(windowW, windowH);
    return 1;
}

void glutDisplayFunc(void (*callback)()) {
    displayCallback = callback;
}

void glutIdleFunc(void (*callback)()) {
    idleCallback = callback;
}

void glutPassiveMotionFunc(void (*callback)(int, int)) {
    passiveMotionCallback = callback;
}

void glutMotionFunc(void (*)(int, int)) {
    // No button is ever held.
}

void glutKeyboardFunc(void (*)(unsigned char, int, int)) {
    // No key comes.
}

void glutSwapBuffers() {
    recorder::swap();
}

void glutPostRedisplay() {
    // Every idle pass is followed by a display pass.
}

void glutMainLoop() {
    recorder::Loop loop;
    loop.idle = idleCallback;
    loop.frame = displayCallback;
    loop.pointer = passiveMotionCallback;
    loop.clearsBeforeDrawing = nullptr;  // the program clears every frame
    recorder::run(loop);
}
