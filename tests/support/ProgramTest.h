// A fixture for tests that drive a program from outside: a private X server
// of the test's own, the program on it (harness::Program), its window, and
// real input through XTest. Include before anything that includes Xlib after
// gtest has not been included (Xlib's None and Bool macros break gtest).
#pragma once

#include <gtest/gtest.h>

#include "SketchHarness.h"

#include <X11/keysym.h>

#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <thread>

namespace harness {

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        server.reset(new XServer(1280, 1024));
        ASSERT_TRUE(server->ok()) << server->error();
        dpy = server->display();
        installErrorCounter();  // Xlib's default handler would end the test process
    }
    void TearDown() override {
        program.reset();
        if (!dpy) return;
        XSync(dpy, False);
        EXPECT_EQ(xErrorCount(), 0) << "X protocol errors";
    }

    // Starts `binary` and waits for its window of width x height, then for
    // its first frames (pointer input counts from the first frame on).
    void launch(const std::string& binary, int width, int height) {
        program.reset(new Program(binary, server->name()));
        ASSERT_TRUE(program->started()) << program->error();
        win = findWindow(dpy, width, height, 20000);
        ASSERT_NE(win, 0u) << "no " << width << " x " << height << " window\n" << program->stderrText();
        sleepMs(300);
    }

    // Puts the pointer at (x, y) in the window; the motion before makes sure
    // the last one is a real move.
    void pointTo(int x, int y) {
        movePointer(dpy, win, x + 5, y + 3);
        sleepMs(30);
        movePointer(dpy, win, x, y);
    }

    // A left click at (x, y).
    void click(int x, int y) {
        pointTo(x, y);
        pressButton(dpy, 1, true);
        pressButton(dpy, 1, false);
    }

    // Polls for up to timeoutMs until the window has the given size.
    bool sizeBecomes(int width, int height, int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int w = 0, h = 0;
            if (windowSize(dpy, win, w, h) && w == width && h == height) return true;
            sleepMs(20);
        }
        return false;
    }

    // Escape, then the program must end with status 0 within 10 s.
    void escapeEndsWithZero() {
        ASSERT_TRUE(tapKey(dpy, XK_Escape));
        ASSERT_TRUE(program->waitExit(10)) << "still running after Escape";
        ASSERT_TRUE(WIFEXITED(program->status)) << "ended by signal " << WTERMSIG(program->status);
        EXPECT_EQ(WEXITSTATUS(program->status), 0) << program->stderrText();
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<Program> program;
    Display* dpy = nullptr;  // the test's own connection to the server
    Window win = 0;
};

}  // namespace harness
