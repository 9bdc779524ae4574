// Driving a program under test through X: process start and /proc readings,
// window lookup by _NET_WM_PID, XTest pointer and key input, pixel read-back.
#include "xdriver.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Runs a program as a child process, feeds it synthetic X input and measures its output, CPU time,
// memory and pixels. startServer sets DISPLAY, which openDisplay, PointerDriver and the
// environment built in Child::start all pick up, so it has to come first. Child::start leaves two
// reader threads draining the pipes into fields shared under textLock; wait and kill reap the
// process and then join those threads. The caller lists the top-level windows before starting the
// child, so that waitForWindow can tell the new one apart.
extern char** environ;

namespace xdriver {

// --- Constants ---
static const double kPathPeriod = 4.0;         // seconds per loop
static const double kPathCentreX = 512.0;      // window pixels
static const double kPathCentreY = 384.0;
static const double kPathRadiusX = 360.0;
static const double kPathRadiusY = 260.0;
static const double kPointerInterval = 0.008;  // seconds between pointer moves (125 Hz)

// --- Helpers ---
static int ignoreXError(Display*, XErrorEvent*) {
    return 0;  // a window that went away while we looked at it is not an error here
}

// An entry without '=' is its own name: find gives npos and substr then returns the whole string.
static std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// --- Time ---
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// --- Path ---
Point pathAt(double t) {
    // At t = 0 the point is (872, 384); at t = 1 the angle is a quarter turn and the point is
    // (512, 644). Since y grows downwards, the loop runs clockwise on screen.
    const double a = 2 * M_PI * t / kPathPeriod;
    return Point{static_cast<int>(std::lround(kPathCentreX + kPathRadiusX * std::cos(a))),
                 static_cast<int>(std::lround(kPathCentreY + kPathRadiusY * std::sin(a)))};
}

// --- Child ---
Child::~Child() {
    // The process has to end before the join: the readers stop only at end of file, which comes
    // when the write ends of the pipes are closed.
    if (childPid > 0 && !bReaped) kill();
    joinReaders();
}

bool Child::start(const std::string& path, const std::vector<std::string>& env, bool keepOutput) {
    bKeepOutput = keepOutput;
    // The environment is built before fork: the child only calls exec.
    std::vector<std::string> entries;
    for (char** e = environ; *e; e++) {
        bool overridden = false;
        // An inherited variable that env also sets is dropped, so the child sees one value:
        // DISPLAY=:0 from the parent gives way to DISPLAY=:7 in env.
        for (const std::string& x : env) overridden = overridden || nameOf(x) == nameOf(*e);
        if (!overridden) entries.push_back(*e);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // envp points into the strings of entries, so entries must not grow or change from here until
    // exec.
    for (std::string& e : entries) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = {&arg0[0], nullptr};

    int out[2], err[2];
    // The close-on-exec flag is not copied by dup2, so the program keeps only its standard output
    // and error. Other programs started meanwhile do not hold the write ends open, which would
    // delay end of file.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    childPid = fork();
    if (childPid < 0) return false;
    if (childPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execve(argv[0], argv, envp.data());
        // _exit skips the parent's exit handlers and buffered stdio, which the forked copy would
        // otherwise run and flush a second time. A failed exec therefore shows up in wait as exit
        // status 127.
        _exit(127);
    }
    // While the parent held a write end, read would never return 0 and the reader threads would
    // never finish.
    close(out[1]);
    close(err[1]);
    outReader = std::thread(&Child::readOutput, this, out[0]);
    errReader = std::thread(&Child::readErrors, this, err[0]);
    return true;
}

void Child::readOutput(int fd) {
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        long newlines = 0;
        for (ssize_t i = 0; i < n; i++) newlines += buf[i] == '\n';
        // Taken before the lock, so that time spent waiting for it does not count as arrival time.
        const double when = now();
        std::lock_guard<std::mutex> lock(textLock);
        if (bKeepOutput) outText.append(buf, static_cast<size_t>(n));
        // fetch_add returns the old count: with 100 lines so far and 40 new ones, both counts
        // become 140. Count and time change under one lock, so lastArrival returns a matching
        // pair.
        arrivalLines = lineCount.fetch_add(newlines) + newlines;
        arrivalTime = when;
    }
    close(fd);
}

void Child::readErrors(int fd) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        std::lock_guard<std::mutex> lock(textLock);
        errText.append(buf, static_cast<size_t>(n));
    }
    close(fd);
}

void Child::joinReaders() {
    if (outReader.joinable()) outReader.join();
    if (errReader.joinable()) errReader.join();
}

void Child::lastArrival(long* lines, double* when) {
    std::lock_guard<std::mutex> lock(textLock);
    *lines = arrivalLines;
    *when = arrivalTime;
}

std::string Child::output() {
    std::lock_guard<std::mutex> lock(textLock);
    return outText;
}

std::string Child::errorOutput() {
    std::lock_guard<std::mutex> lock(textLock);
    return errText;
}

double Child::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(childPid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself contain spaces and parentheses, so the fields are counted from
    // the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After "pid (comm)": state is field 3, utime 14 and stime 15, in clock ticks.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // With 100 ticks per second, a utime of 250 and a stime of 50 add up to 3.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i >= 14) ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long Child::statusKb(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(childPid) + "/status");
    std::string line;
    // The colon keeps a field from matching a longer name that starts the same way; strtol skips
    // the blanks and stops at the unit. A process that has ended but is not yet reaped has no Vm
    // lines, so read these while it runs.
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

bool Child::wait(double timeoutSec, int* status) {
    const double end = now() + timeoutSec;
    for (;;) {
        const pid_t r = waitpid(childPid, status, WNOHANG);
        if (r == childPid) {
            // Once reaped, the pid may be reused by the system; this flag keeps kill and the
            // destructor from signalling a stranger.
            bReaped = true;
            // The readers run to end of file first, so output and errorOutput are complete when
            // this returns true.
            joinReaders();
            return true;
        }
        if (now() > end) return false;
        sleepFor(0.01);
    }
}

void Child::kill() {
    // With childPid still -1, the system call would signal every process the user is allowed to
    // signal.
    if (childPid <= 0 || bReaped) return;
    ::kill(childPid, SIGKILL);
    int status = 0;
    waitpid(childPid, &status, 0);
    bReaped = true;
    joinReaders();
}

// --- A private X server ---
pid_t startServer() {
    int fds[2];
    // Made without close-on-exec, because Xvfb must inherit the write end whose number it is given
    // with -displayfd.
    if (pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server left behind by a benchmark that died
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // If Xvfb cannot be executed, its copy closes on exit and read returns 0 at once, leaving
    // number empty.
    close(fds[1]);
    // Xvfb writes its display number and a newline once it accepts clients.
    std::string number;
    // The 30 second limit applies to each character, not to the whole number.
    pollfd p = {fds[0], POLLIN, 0};
    char ch;
    while (poll(&p, 1, 30000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) {
        stopServer(pid);
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

void stopServer(pid_t server) {
    if (server <= 0) return;
    ::kill(server, SIGTERM);
    // Waiting reaps the server, so it does not stay behind as a zombie.
    int status = 0;
    waitpid(server, &status, 0);
}

// --- X ---
Display* openDisplay() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "cannot open display '%s'\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
        exit(2);
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        fprintf(stderr, "the X server has no XTEST extension\n");
        exit(2);
    }
    // Xlib's default handler ends the process on a protocol error. With this one, failing requests
    // report through their return values, which waitForWindow and grab check.
    XSetErrorHandler(ignoreXError);
    return dpy;
}

std::vector<Window> topLevelWindows(Display* dpy) {
    std::vector<Window> list;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
        list.assign(children, children + n);
        if (children) XFree(children);
    }
    return list;
}

Window waitForWindow(Display* dpy, const std::vector<Window>& before, double timeoutSec) {
    const double end = now() + timeoutSec;
    while (now() < end) {
        for (Window w : topLevelWindows(dpy)) {
            XWindowAttributes attr;
            // A window that vanished since the listing makes XGetWindowAttributes return 0 and is
            // passed over; one not yet mapped is looked at again in the next round.
            if (std::find(before.begin(), before.end(), w) == before.end() && XGetWindowAttributes(dpy, w, &attr) &&
                attr.map_state == IsViewable) {
                return w;
            }
        }
        sleepFor(0.02);
    }
    return 0;
}

void moveToCorner(Display* dpy, Window win) {
    XMoveWindow(dpy, win, 0, 0);
    XSync(dpy, False);
    const double end = now() + 5;
    // A window manager may carry out the move later or add a frame offset, so the origin is
    // polled, for 5 seconds at most.
    for (Point o = windowOrigin(dpy, win); (o.x != 0 || o.y != 0) && now() < end; o = windowOrigin(dpy, win)) {
        sleepFor(0.01);
    }
}

Point windowOrigin(Display* dpy, Window win) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return Point{x, y};
}

void movePointer(Display* dpy, Window win, Point p) {
    const Point o = windowOrigin(dpy, win);
    // XTest takes root window coordinates, hence the added origin.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), o.x + p.x, o.y + p.y, CurrentTime);
    XFlush(dpy);
}

void pressEscape(Display* dpy, Window win) {
    XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
    const KeyCode escape = XKeysymToKeycode(dpy, XK_Escape);
    XTestFakeKeyEvent(dpy, escape, True, CurrentTime);
    XTestFakeKeyEvent(dpy, escape, False, CurrentTime);
    // XSync returns only after the server has processed the focus change and both key events.
    XSync(dpy, False);
}

// --- PointerDriver ---
PointerDriver::PointerDriver(Window win) : worker(&PointerDriver::run, this, win) {}

PointerDriver::~PointerDriver() {
    // The worker sees the flag after its current sleep, so the join takes about one pointer
    // interval.
    bStop = true;
    worker.join();
}

void PointerDriver::run(Window win) {
    Display* dpy = XOpenDisplay(nullptr);  // Xlib connections are not shared between threads
    if (!dpy) return;
    // Read once, so the window must stay where it is while the driver runs; movePointer asks again
    // on each call.
    const Point o = windowOrigin(dpy, win);
    const double start = now();
    while (!bStop) {
        // The position follows elapsed time rather than a step count, so a late wake-up skips
        // ahead instead of slowing the loop.
        const Point p = pathAt(now() - start);
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), o.x + p.x, o.y + p.y, CurrentTime);
        XFlush(dpy);
        sleepFor(kPointerInterval);
    }
    XCloseDisplay(dpy);
}

// --- Pixels ---
static int shiftOf(unsigned long mask) {
    int s = 0;
    // A mask of 0xff00 gives 8. The test for zero keeps an empty mask from looping for ever.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}

Image grab(Display* dpy, Window win) {
    Image image;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, win, &attr)) return image;
    // The server refuses this for a window partly off the screen, so call moveToCorner first; the
    // refusal arrives here as a null image.
    XImage* x = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(attr.width), static_cast<unsigned>(attr.height),
                          AllPlanes, ZPixmap);
    if (!x) return image;
    image.width = attr.width;
    image.height = attr.height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    const int rs = shiftOf(x->red_mask), gs = shiftOf(x->green_mask), bs = shiftOf(x->blue_mask);
    uint8_t* out = image.rgb.data();
    for (int row = 0; row < image.height; row++) {
        for (int col = 0; col < image.width; col++) {
            // With masks 0xff0000, 0xff00 and 0xff, the pixel 0x102030 is stored as 16, 32, 48.
            const unsigned long pixel = XGetPixel(x, col, row);
            *out++ = static_cast<uint8_t>((pixel & x->red_mask) >> rs);
            *out++ = static_cast<uint8_t>((pixel & x->green_mask) >> gs);
            *out++ = static_cast<uint8_t>((pixel & x->blue_mask) >> bs);
        }
    }
    XDestroyImage(x);
    return image;
}

bool writePpm(const Image& image, const std::string& path) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
    const bool ok = fwrite(image.rgb.data(), 1, image.rgb.size(), f) == image.rgb.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a full disk may only show here.
    return fclose(f) == 0 && ok;
}

}  // namespace xdriver
