// The stress scene of bench/stress/main.cpp in bare GLUT and GL, no
// framework: the same shapes, colours, paths and frame counts, in window
// pixels through glOrtho, each shape drawn the plain way, glBegin to glEnd
// (the circle from the same 22-point table): the bound the framework's
// drawing is measured against. With "arrays" after the shape count, each
// shape is drawn with the framework's own GL calls instead (a client vertex
// array and one glDrawArrays a shape, the heap's top kept as the framework
// keeps it): what is left of the difference is the framework's. The scene
// and its measure are stress_scene.h's, as the sketch's.
#include "stress_scene.h"

#include <GL/glut.h>

#include <malloc.h>  // mallopt

#include <sys/time.h>

#include <cmath>
#include <cstdlib>
#include <string>

static const int kCirclePoints = 22;

static int shapes = kStressDefaultShapes;
static bool bArrays = false;  // the framework's GL calls: a client array and a glDrawArrays a shape
static float shape[kCirclePoints * 2];  // the vertex array of the shape being drawn
static int frame = 0;
static long startMillis = 0;
static double startCpu = 0;
static float circle[kCirclePoints * 2];

static long millis() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

static void display() {
    glViewport(0, 0, kStressWindowW, kStressWindowH);
    glClearColor(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kStressWindowW, kStressWindowH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int f = frame;
    const float r = kStressRadius, h = kStressSide / 2;
    for (int i = 0; i < shapes; i++) {
        const StressShape s = stressShape(i, f);
        glColor4f(s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, 1);
        const float x = s.x, y = s.y;
        if (bArrays) {
            int n = 4;
            if (s.bCircle) {
                n = kCirclePoints;
                for (int k = 0; k < kCirclePoints; k++) {
                    shape[k * 2] = r * circle[k * 2] + x;
                    shape[k * 2 + 1] = r * circle[k * 2 + 1] + y;
                }
            } else {
                const float corners[8] = {x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h};
                for (int k = 0; k < 8; k++) shape[k] = corners[k];
            }
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, shape);
            glDrawArrays(GL_TRIANGLE_FAN, 0, n);
            continue;
        }
        glBegin(GL_TRIANGLE_FAN);
        if (s.bCircle) {
            for (int k = 0; k < kCirclePoints; k++) glVertex2f(r * circle[k * 2] + x, r * circle[k * 2 + 1] + y);
        } else {
            glVertex2f(x - h, y - h);
            glVertex2f(x + h, y - h);
            glVertex2f(x + h, y + h);
            glVertex2f(x - h, y + h);
        }
        glEnd();
    }
    glutSwapBuffers();
    if (f == kStressWarmupFrames) {
        startMillis = millis();
        startCpu = stressCpuSeconds();
    }
    const long elapsed = millis() - startMillis;
    if (f > kStressWarmupFrames && elapsed >= kStressMeasureMillis) {
        stressReport(shapes, f - kStressWarmupFrames, elapsed, stressCpuSeconds() - startCpu);
        exit(0);
    }
    frame++;
}

static void idle() {
    glutPostRedisplay();
}

int main(int argc, char** argv) {
    if (argc > 1 && atoi(argv[1]) > 0) shapes = atoi(argv[1]);
    bArrays = argc > 2 && std::string(argv[2]) == "arrays";
    if (bArrays) mallopt(M_TRIM_THRESHOLD, 256 << 20);
    float angle = 0;
    const float step = static_cast<float>(6.283185307179586 / kCirclePoints);
    for (int k = 0; k < kCirclePoints; k++, angle += step) {
        circle[k * 2] = cosf(angle);
        circle[k * 2 + 1] = sinf(angle);
    }
    int glutArgc = 1;
    char name[] = "bare_stress";
    char* glutArgv[] = {name, nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(kStressWindowW, kStressWindowH);
    glutCreateWindow("");
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
}
