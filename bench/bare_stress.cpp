// The stress scene of bench/stress/main.cpp in bare GLUT and GL, no
// framework: the same shapes, colours, paths and frame counts, in window
// pixels through glOrtho, each shape drawn the plain way, glBegin to glEnd
// (the circle from the same 22-point table): the bound the framework's
// drawing is measured against. With "arrays" after the shape count, each
// shape is drawn with the framework's own GL calls instead (a client vertex
// array and one glDrawArrays a shape, the heap's top kept as the framework
// keeps it): what is left of the difference is the framework's.
#include <GL/glut.h>

#include <malloc.h>  // mallopt

#include <sys/resource.h>
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

static const int kWarmupFrames = 30;

// CPU seconds of this process so far, all threads.
static double cpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
static const int kMeasureMillis = 2000;
static const int kCirclePoints = 22;

static int shapes = 1000;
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
    glViewport(0, 0, 1024, 768);
    glClearColor(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 768, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int f = frame;
    for (int i = 0; i < shapes; i++) {
        glColor4f(((i * 37) % 256) / 255.0f, ((i * 91) % 256) / 255.0f, ((i * 53) % 256) / 255.0f, 1);
        const float x = fmodf(i * 97.3f + f * static_cast<float>(1 + i % 7), 1024);
        const float y = fmodf(i * 53.1f + f * static_cast<float>(1 + i % 5), 768);
        if (bArrays) {
            int n = 4;
            if (i % 2 == 0) {
                n = kCirclePoints;
                for (int k = 0; k < kCirclePoints; k++) {
                    shape[k * 2] = 8 * circle[k * 2] + x;
                    shape[k * 2 + 1] = 8 * circle[k * 2 + 1] + y;
                }
            } else {
                const float corners[8] = {x - 6, y - 6, x + 6, y - 6, x + 6, y + 6, x - 6, y + 6};
                for (int k = 0; k < 8; k++) shape[k] = corners[k];
            }
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, shape);
            glDrawArrays(GL_TRIANGLE_FAN, 0, n);
            continue;
        }
        glBegin(GL_TRIANGLE_FAN);
        if (i % 2 == 0) {
            for (int k = 0; k < kCirclePoints; k++) glVertex2f(8 * circle[k * 2] + x, 8 * circle[k * 2 + 1] + y);
        } else {
            glVertex2f(x - 6, y - 6);
            glVertex2f(x + 6, y - 6);
            glVertex2f(x + 6, y + 6);
            glVertex2f(x - 6, y + 6);
        }
        glEnd();
    }
    glutSwapBuffers();
    if (f == kWarmupFrames) {
        startMillis = millis();
        startCpu = cpuSeconds();
    }
    const long elapsed = millis() - startMillis;
    if (f > kWarmupFrames && elapsed >= kMeasureMillis) {
        const int frames = f - kWarmupFrames;
        printf("stress %d: %d frames in %.3f s (%.3f s of CPU): %.1f frames/s\n", shapes, frames, elapsed / 1000.0,
               cpuSeconds() - startCpu, frames * 1000.0 / elapsed);
        fflush(stdout);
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
    glutInitWindowSize(1024, 768);
    glutCreateWindow("");
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
}
