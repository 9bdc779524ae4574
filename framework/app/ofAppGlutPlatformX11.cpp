// The window's backend for GLUT on GLX (freeglut under X11): every GLUT call
// of the native window, the pacing sleep, the end of the process, swap
// control through the GLX extensions of the current context, and GLUT's own
// bitmap font. GLUT calls the window's callbacks itself; this file only
// registers them (ofAppPlatform.h).
// glWindowPos2i (OpenGL 1.4): defined before the first GL header.
#define GL_GLEXT_PROTOTYPES
#include "ofAppPlatform.h"

#include "ofAppGlutWindow.h"
#include "ofUtils.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>  // swap control of the current GLX context

#include <errno.h>   // program_invocation_short_name
#include <unistd.h>  // usleep

#include <cstdlib>
#include <cstring>

// --- Constants ---
static void* const kBitmapFont = GLUT_BITMAP_8_BY_13;
static const int kBitmapLineHeight = 14;  // of the 8 x 13 font: 13-pixel cells, one pixel between lines

// --- Helpers ---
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

// --- Window ---
// GLUT's messages carry the program's own name ("freeglut (NAME): ...").
static const char* programName() {
    return program_invocation_short_name;
}

// GLUT's one argument is the program's name; the command line is not passed.
static void init(const char* name, const char* displayString) {
    int argc = 1;
    char* argv[] = {const_cast<char*>(name), nullptr};
    glutInit(&argc, argv);
    if (displayString[0] != '\0') {
        glutInitDisplayString(displayString);
    } else {
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    }
}

static void createWindow(int w, int h) {
    glutInitWindowSize(w, h);
    glutCreateWindow("");
}

static void enterGameMode(const char* modeString, int, int) {
    glutGameModeString(modeString);
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
        ofLog(OF_ERROR, "game mode error: selected format (%s) not available \n", modeString);
    }
    glutEnterGameMode();
}

static void getWindowSize(int& w, int& h) {
    w = glutGet(GLUT_WINDOW_WIDTH);
    h = glutGet(GLUT_WINDOW_HEIGHT);
}

static void getWindowPosition(int& x, int& y) {
    x = glutGet(GLUT_WINDOW_X);
    y = glutGet(GLUT_WINDOW_Y);
}

static void getScreenSize(int& w, int& h) {
    w = glutGet(GLUT_SCREEN_WIDTH);
    h = glutGet(GLUT_SCREEN_HEIGHT);
}

static void enterFullScreen() {
    glutFullScreen();
}

// --- Frame ---
// NOTE: glXGetProcAddress returns a stub for any name, and calling a swap
// function the server lacks can end the process through an X error, so only
// extensions listed for the context's screen are used.
static void setSwapInterval(int interval) {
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

static void setCursorVisible(bool bVisible) {
    glutSetCursor(bVisible ? GLUT_CURSOR_LEFT_ARROW : GLUT_CURSOR_NONE);
}

// The raster colour is latched from the current colour at the window position.
static void bitmapString(const char* text, int left, int baseline) {
    glWindowPos2i(left, baseline);
    for (const char* c = text; *c; c++) {
        if (*c == '\n') {
            baseline -= kBitmapLineHeight;
            glWindowPos2i(left, baseline);
        } else {
            glutBitmapCharacter(kBitmapFont, static_cast<unsigned char>(*c));
        }
    }
}

// --- Loop ---
static void installCallbacks() {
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

static void sleepMillis(int ms) {
    usleep(static_cast<useconds_t>(ms) * 1000u);
}

static void exitProgram() {
    exit(0);
}

// --- The table --- (in the order of ofAppPlatform's fields)
const ofAppPlatform ofPlatform = {
    programName,
    init,
    createWindow,
    enterGameMode,
    getWindowSize,
    getWindowPosition,
    getScreenSize,
    glutPositionWindow,  // setWindowPosition
    glutReshapeWindow,   // reshapeWindow: GLUT calls the reshape callback once the size is new
    enterFullScreen,
    glutSwapBuffers,     // swapBuffers
    glutPostRedisplay,   // postRedisplay
    setSwapInterval,
    setCursorVisible,
    glutSetWindowTitle,  // setWindowTitle
    bitmapString,
    installCallbacks,
    glutMainLoop,        // runLoop
    sleepMillis,
    exitProgram,         // exit
};
