// The benchmark's lower bound: one file of raw GLUT, OpenGL and GLU calls that
// draws the sketch's frame with no framework under it. Same window (1024 x 768,
// double-buffered RGBA with alpha and depth), same vertical-sync request, same
// projection, colours, primitives and vertex arrays, same figure arithmetic and
// the same ten "Y: %f \n" lines per update. What it leaves out is the
// framework: no application object, no events, no frame-rate estimate, no
// drawing state, no tessellator. Escape quits.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>  // swap control of the current GLX context

#include <sys/time.h>  // gettimeofday

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// --- Constants ---
const int kWidth = 1024;  // window size, pixels
const int kHeight = 768;
const int kEscapeKey = 27;
const int kCirclePts = 22;                                 // the sketch's circle resolution
const double kTwoPi = 6.283185307179586;
const double kPi = 3.141592653589793;
const double kDegreesPerRadian = 57.29577951308232;        // 180 / pi
const float kTanHalfFovY = 0x1.279a74p-1f;                 // tan(pi/6), as the screen setup uses it
const float kMaxWhiskerAngle = 0.19634955f;                // pi / 16
const int kTailPoints = 10;
const int kTailSpacing = 10;                               // pixels between tail points
const float kTailStiffness = 12.566371f * (200.0f * 6);    // inertia x (elasticity x 6)
char programName[] = "bare_mouse";                         // glutInit takes a mutable argv

// --- State ---
struct Part {
    float x, y;          // eased position, pixels
    float prevX, prevY;  // position after the previous update
    float angle;         // heading of the last step, radians
};

int startMillis = 0;                       // clock origin, ms, 32-bit wrapping like the framework's
int pointerX = 0;                          // last pointer position, pixels; recorded after the first frame
int pointerY = 0;
bool bFrameShown = false;                  // the first frame has been swapped
float circlePts[kCirclePts * 2];           // unit circle (cos, sin)
float circlePtsScaled[kCirclePts * 2];     // the circle being drawn; the vertex array
float linePoints[4];                       // the line being drawn; the vertex array
double* tailVertices[kTailPoints];         // one heap array per tail vertex, as the shape path keeps them
Part headPart = {0, 0, 0, 0, 0};
float whiskerAngle = 0;                    // radians, within +-pi/16
Part bodyPart = {-55, 0, 0, 0, 0};
int bodyRadius = 20;                       // pixels, 20..40
Part tailPart = {300, 300, 0, 0, 0};       // angle: heading + pi
int rootOffset = 0;                        // pixels behind the tail's position
float tailY[kTailPoints];                  // deflection of each tail point, pixels

// --- Helpers ---
int systemMillis() {
    timeval now;
    gettimeofday(&now, nullptr);
    uint32_t ms = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
    return static_cast<int32_t>(ms);
}

float elapsedSeconds() {
    int ms = static_cast<int32_t>(static_cast<uint32_t>(systemMillis()) - static_cast<uint32_t>(startMillis));
    return static_cast<float>(ms) / 1000.0f;
}

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = strlen(name);
    for (const char* p = list; (p = strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// Vertical sync as the sketch asks for it: the first swap-control extension
// that the context's screen lists.
void requestVerticalSync() {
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
        if (swapInterval && drawable) swapInterval(dpy, drawable, 1);
    } else if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval) swapInterval(1);
    } else if (hasExtension(extensions, "GLX_SGI_swap_control")) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (swapInterval) swapInterval(1);
    }
}

// The easing step shared by the parts, in single precision; returns the
// heading of the step in double precision (the tail adds pi before rounding).
double ease(Part& p, float rate, float x, float y) {
    p.x = p.x * (1 - rate) + rate * x;
    p.y = p.y * (1 - rate) + rate * y;
    const double heading = std::atan2(static_cast<double>(p.y - p.prevY), static_cast<double>(p.x - p.prevX));
    p.prevX = p.x;
    p.prevY = p.y;
    return heading;
}

void setColor(int r, int g, int b) {
    glColor4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// A 22-point polygon (filled: a fan from point 0) or loop (outline).
void circle(float x, float y, float radius, GLenum mode) {
    for (int i = 0; i < kCirclePts; i++) {
        circlePtsScaled[i * 2] = radius * circlePts[i * 2] + x;
        circlePtsScaled[i * 2 + 1] = radius * circlePts[i * 2 + 1] + y;
    }
    glVertexPointer(2, GL_FLOAT, 0, circlePtsScaled);
    glDrawArrays(mode, 0, kCirclePts);
}

void line(float x1, float y1, float x2, float y2) {
    linePoints[0] = x1;
    linePoints[1] = y1;
    linePoints[2] = x2;
    linePoints[3] = y2;
    glVertexPointer(2, GL_FLOAT, 0, linePoints);
    glDrawArrays(GL_LINES, 0, 2);
}

// Window pixels: origin top-left, y down, z = 0 in the image plane.
void setupScreen() {
    const float halfH = 0.5f * kHeight;
    const float halfW = 0.5f * kWidth;
    const float dist = halfH / kTanHalfFovY;
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0f, aspect, dist / 10.0f, dist * 10.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(halfW, halfH, dist, halfW, halfH, 0, 0, 1, 0);
    glScalef(1, -1, 1);
    glTranslatef(0, static_cast<float>(-kHeight), 0);
}

void update() {
    const float fx = static_cast<float>(pointerX);
    const float fy = static_cast<float>(pointerY);

    headPart.angle = static_cast<float>(ease(headPart, 0.06f, fx, fy));
    const float sHead = static_cast<float>(std::sin(4.5 * elapsedSeconds()));
    whiskerAngle = (sHead - -1.0f) / (1.0f - -1.0f) * (kMaxWhiskerAngle - -kMaxWhiskerAngle) + -kMaxWhiskerAngle;

    bodyRadius = static_cast<int>(30.0 + std::sin(3.5 * elapsedSeconds()) * 10.0);
    bodyPart.angle = static_cast<float>(ease(bodyPart, 0.05f, fx, fy));

    rootOffset = bodyRadius + 40;
    tailPart.angle = static_cast<float>(kPi + ease(tailPart, 0.04f, fx, fy));
    const float load = static_cast<float>(std::sin(4 * elapsedSeconds() * kPi));
    for (int i = 0; i < kTailPoints; i++) {
        const float k = load / kTailStiffness;
        const double xCubed = std::pow(static_cast<double>(kTailSpacing * i), 3.0);
        tailY[i] = static_cast<float>((0 - xCubed) * k);
        printf("Y: %f \n", static_cast<double>(tailY[i]));
    }
}

void drawTail() {
    glPushMatrix();
    glTranslatef(tailPart.x, tailPart.y, 1);
    glRotatef(static_cast<float>(tailPart.angle * kDegreesPerRadian), 0, 0, 1);
    setColor(255, 175, 175);
    circle(static_cast<float>(rootOffset), tailY[0], 5, GL_TRIANGLE_FAN);

    setColor(255, 255, 255);
    for (int i = 0; i < kTailPoints; i++) {
        double* v = new double[3];
        v[0] = static_cast<float>(rootOffset) + static_cast<float>(kTailSpacing * i);
        v[1] = tailY[i];
        v[2] = 0;
        tailVertices[i] = v;
    }
    float* points = new float[kTailPoints * 2];
    for (int i = 0; i < kTailPoints; i++) {
        points[i * 2] = static_cast<float>(tailVertices[i][0]);
        points[i * 2 + 1] = static_cast<float>(tailVertices[i][1]);
    }
    glVertexPointer(2, GL_FLOAT, 0, points);
    glDrawArrays(GL_LINE_STRIP, 0, kTailPoints);
    delete[] points;
    for (double* v : tailVertices) delete[] v;
    glPopMatrix();
}

void drawBody() {
    glPushMatrix();
    glTranslatef(bodyPart.x, bodyPart.y, 1);
    glRotatef(static_cast<float>(bodyPart.angle * kDegreesPerRadian), 0, 0, 1);
    setColor(75, 75, 75);
    circle(-30 - bodyRadius, 0, bodyRadius, GL_TRIANGLE_FAN);
    circle(-10 - bodyRadius, 0, static_cast<float>(0.75 * bodyRadius), GL_TRIANGLE_FAN);
    glPopMatrix();
}

void drawHead() {
    const int r = 15;
    glPushMatrix();
    glTranslatef(headPart.x, headPart.y, 1);
    glRotatef(static_cast<float>(headPart.angle * kDegreesPerRadian), 0, 0, 1);
    setColor(255, 175, 175);
    circle(-(5 * r) / 2, static_cast<float>(0.75 * r), 8, GL_TRIANGLE_FAN);
    circle(-(5 * r) / 2, static_cast<float>(0.75 * -r), 8, GL_TRIANGLE_FAN);
    setColor(100, 100, 100);
    circle(-2 * r, 0, r, GL_TRIANGLE_FAN);
    setColor(255, 255, 255);
    circle(-r - 8, 6, 3, GL_TRIANGLE_FAN);
    circle(-r - 8, -6, 3, GL_TRIANGLE_FAN);
    setColor(0, 0, 0);
    circle(-r - 7, 6, 1, GL_TRIANGLE_FAN);
    circle(-r - 7, -6, 1, GL_TRIANGLE_FAN);

    glPushMatrix();
    glTranslatef(-2 * r, 0, 0);
    glRotatef(static_cast<float>(whiskerAngle * kDegreesPerRadian), 0, 0, 1);
    circle(r, 0, 2, GL_TRIANGLE_FAN);
    line(r, 0, (3 * r) / 2, r);
    line(r, 0, (3 * r) / 2, -r);
    line(r, 0, (3 * r) / 4, r);
    line(r, 0, (3 * r) / 4, -r);
    glPopMatrix();
    glPopMatrix();
}

// --- GLUT callbacks ---
void display() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setupScreen();
    drawTail();
    drawBody();
    drawHead();
    glutSwapBuffers();
    bFrameShown = true;
}

void idle() {
    update();
    glutPostRedisplay();
}

void pointer(int x, int y) {
    if (!bFrameShown) return;  // as the sketch: positions count from the first frame on
    pointerX = x;
    pointerY = y;
}

void keyboard(unsigned char key, int, int) {
    if (key == kEscapeKey) exit(0);
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    int argc = 1;
    char* argv[] = {programName, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(kWidth, kHeight);
    glutCreateWindow("");

    // Positions from one client vertex array, nothing else; no blending.
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    const float step = static_cast<float>(kTwoPi / static_cast<float>(kCirclePts));
    float angle = 0.0f;  // accumulated, as the sketch's table is built
    for (int i = 0; i < kCirclePts; i++) {
        circlePts[i * 2] = cosf(angle);
        circlePts[i * 2 + 1] = sinf(angle);
        angle += step;
    }

    glutIdleFunc(idle);
    glutDisplayFunc(display);
    glutPassiveMotionFunc(pointer);
    glutMotionFunc(pointer);
    glutKeyboardFunc(keyboard);

    requestVerticalSync();
    startMillis = systemMillis();
    update();
    glutMainLoop();
    return 0;
}
