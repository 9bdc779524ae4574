// A fixture for tests that drive a program from outside: a private X server
// of the test's own, the program on it, its window, and real input through
// XTest (harness/). Include it before anything that includes Xlib: gtest must
// come first (Xlib's None and Bool macros break it).
#pragma once

#include <gtest/gtest.h>

#include "Process.h"
#include "XDriver.h"
#include "XServer.h"

#include <X11/keysym.h>

#include <sys/wait.h>

#include <memory>
#include <string>

namespace harness {

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<XServer>(1280, 1024);
        ASSERT_TRUE(server->ok()) << server->error();
        std::string error;
        dpy = openDisplay(server->name(), error);
        ASSERT_NE(dpy, nullptr) << error;
        installErrorCounter();  // Xlib's default handler would end the test process
    }
    void TearDown() override {
        program.reset();
        if (dpy) {
            XSync(dpy, False);
            EXPECT_EQ(xErrorCount(), 0) << "X protocol errors";
            XCloseDisplay(dpy);
        }
        server.reset();
    }

    // Starts `binary` on the server and waits for its window of width x height
    // (any size when both are 0), then for its first frames: pointer input
    // counts from the first frame on.
    void launch(const std::string& binary, int width, int height, Output output = Output::Capture) {
        program = std::make_unique<Process>();
        ASSERT_TRUE(program->start(binary, {}, {"DISPLAY=" + server->name()}, output)) << program->error();
        win = findWindow(dpy, width, height, 20000, program.get());
        ASSERT_NE(win, 0u) << "no " << width << " x " << height << " window from " << binary << "\n"
                           << program->errorOutput();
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
        return waitUntil(
            [&] {
                int w = 0, h = 0;
                return windowSize(dpy, win, w, h) && w == width && h == height;
            },
            timeoutMs / 1000.0);
    }

    // The program's exit status must be 0 within `seconds`; its output is read to the end.
    void expectExitsWithZero(double seconds = 10) {
        ASSERT_TRUE(program->wait(seconds)) << "still running";
        ASSERT_TRUE(WIFEXITED(program->status())) << "ended by signal " << WTERMSIG(program->status());
        EXPECT_EQ(WEXITSTATUS(program->status()), 0) << program->errorOutput();
        EXPECT_FALSE(hasSanitizerReport(program->errorOutput())) << program->errorOutput();
    }

    // Escape, then the program must end with status 0.
    void escapeEndsWithZero() {
        ASSERT_TRUE(tapKey(dpy, XK_Escape));
        expectExitsWithZero();
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<Process> program;
    Display* dpy = nullptr;  // the test's own connection to the server
    Window win = 0;
};

}  // namespace harness
