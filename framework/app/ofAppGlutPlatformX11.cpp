// The GLUT window's platform part for GLUT on GLX (freeglut under X11): the
// GLUT calls that have no browser counterpart, the pacing sleep, the end of
// the process, and swap control through the GLX extensions of the current
// context. Called by the window module and the runner (ofAppGlutPlatform.h).
#include "ofAppGlutPlatform.h"

#include "ofAppGlutWindow.h"
#include "ofUtils.h"

#include <GL/freeglut.h>
#include <GL/glx.h>  // swap control of the current GLX context

#include <unistd.h>  // usleep

#include <cstdlib>
#include <cstring>

// --- Window ---
void platformInitDisplayString(const char* displayString) {
    glutInitDisplayString(displayString);
}

void platformEnterGameMode(const char* modeString, int, int) {
    glutGameModeString(modeString);
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
        ofLog(OF_ERROR, "game mode error: selected format (%s) not available \n", modeString);
    }
    glutEnterGameMode();
}

void platformInstallCallbacks() {
    glutMouseFunc(ofAppGlutWindow::mouse_cb);
    glutMotionFunc(ofAppGlutWindow::motion_cb);
    glutPassiveMotionFunc(ofAppGlutWindow::passive_motion_cb);
    glutIdleFunc(ofAppGlutWindow::idle_cb);
    glutDisplayFunc(ofAppGlutWindow::display);
    glutKeyboardFunc(ofAppGlutWindow::keyboard_cb);
    glutKeyboardUpFunc(ofAppGlutWindow::keyboard_up_cb);
    glutSpecialFunc(ofAppGlutWindow::special_key_cb);
    glutSpecialUpFunc(ofAppGlutWindow::special_key_up_cb);
    glutReshapeFunc(ofAppGlutWindow::resize_cb);
}

void platformRunLoop() {
    glutMainLoop();
}

void platformSleepMillis(int ms) {
    usleep(static_cast<useconds_t>(ms) * 1000u);
}

void platformEnterFullScreen() {
    glutFullScreen();
}

void platformSetWindowTitle(const char* title) {
    glutSetWindowTitle(title);
}

void platformExit() {
    exit(0);
}

// --- Swap control ---
// True when name is a whole entry of the space-separated list (a prefix such
// as GLX_EXT_swap_control of GLX_EXT_swap_control_tear does not count).
static bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = strlen(name);
    for (const char* p = list; (p = strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// NOTE: glXGetProcAddress returns a stub for any name, and calling a swap
// function the server lacks can end the process through an X error, so only
// extensions listed for the context's screen are used.
void platformSetSwapInterval(int interval) {
    Display* dpy = glXGetCurrentDisplay();
    GLXContext ctx = glXGetCurrentContext();
    if (!dpy || !ctx) return;
    int screen = 0;
    glXQueryContext(dpy, ctx, GLX_SCREEN, &screen);
    const char* extensions = glXQueryExtensionsString(dpy, screen);

    if (hasExtension(extensions, "GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (swapInterval && drawable) swapInterval(dpy, drawable, interval);
    } else if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval) swapInterval(static_cast<unsigned>(interval));
    } else if (hasExtension(extensions, "GLX_SGI_swap_control")) {
        // The SGI form rejects 0 (it cannot turn sync off).
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (swapInterval && interval > 0) swapInterval(interval);
    }
}
