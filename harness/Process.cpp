// The program runner of Process.h.
#include "Process.h"

#include "Files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Runs a program as a child process while threads collect what it writes. start forms the argument
// and environment arrays, forks, execs, and hands the pipes' read ends to the reader threads;
// these fill text and counters that the accessors read under textLock or as atomics. running, wait
// and kill share bReaped, so the child is reaped once and its status kept. wait and kill then join
// the readers, while closeOutput stops the output reader early through a wake pipe. The clock,
// polling and fork helpers also serve callers without a Process.
extern char** environ;

namespace harness {

// --- Helpers ---
static std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

static std::string errnoText(const char* what) {
    return std::string(what) + ": " + strerror(errno);
}

// --- Time ---
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- Children ---
double cpuSecondsOf(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold blanks or a ")", so the fields are counted from the
    // last one: in "7 (a) b) S 1", reading starts at S.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After "pid (comm)": state is field 3, utime 14 and stime 15, in clock ticks.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i >= 14) ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}


pid_t forkDyingWithParent() {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(127);
        signal(SIGPIPE, SIG_DFL);  // an ignored SIGPIPE would be inherited through exec
        sigset_t none;
        // The signal mask passes through fork and exec, so signals blocked in the calling thread
        // would stay blocked in the program.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    }
    return pid;
}

bool reapWithin(pid_t pid, int timeoutMs, int& status) {
    const int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        // WNOHANG returns 0 while the child runs. The try comes before the deadline check, so a
        // timeout of 0 still reaps a child that has already ended.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        if (monotonicMs() >= deadline) return false;
        sleepMs(2);
    }
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = monotonicSeconds() + seconds;
    while (monotonicSeconds() < deadline) {
        if (done()) return true;
        sleepMs(5);
    }
    // One last look, so that a condition met during the final sleep still counts and a wait of 0
    // seconds asks once.
    return done();
}

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; e++) {
        const std::string name = nameOf(*e);
        // Whole names are compared: "PATH=/x" replaces PATH but leaves an inherited PATH_INFO
        // alone.
        if (std::none_of(env.begin(), env.end(), [&](const std::string& x) { return nameOf(x) == name; }))
            entries.push_back(*e);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    return entries;
}

bool hasSanitizerReport(const std::string& text) {
    return text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos;
}

// --- Process ---
Process::~Process() {
    // Killing the program comes first so that the readers can finish; they must be joined before
    // their std::thread members go, since destroying a joinable thread calls std::terminate.
    kill();
    joinReaders();
}

bool Process::start(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, Output output, Sink outputSink) {
    // Set before the reader thread exists, so readOutput can use it without a lock.
    sink = std::move(outputSink);
    // The child only calls exec: everything is formed before fork.
    std::vector<std::string> entries = environmentWith(env);
    std::vector<char*> envp;
    // These pointers refer into entries, which must not change before the exec.
    for (std::string& e : entries) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = {path};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int out[2] = {-1, -1}, err[2] = {-1, -1}, wake[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends from leaking into exec'd programs, where a stray write end
    // would hold back the end of file the readers wait for. The copies made by dup2 lack the flag,
    // so descriptors 1 and 2 survive the exec.
    if (pipe2(err, O_CLOEXEC) != 0) {
        why = errnoText("pipe2");
        return false;
    }
    if (output == Output::Capture && (pipe2(out, O_CLOEXEC) != 0 || pipe2(wake, O_CLOEXEC) != 0)) {
        why = errnoText("pipe2");
        for (int fd : {err[0], err[1], out[0], out[1]})
            if (fd >= 0) close(fd);
        return false;
    }
    if (output == Output::DevFull) out[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (output == Output::DevNull) out[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);

    childPid = forkDyingWithParent();
    if (childPid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        if (output == Output::Closed) {
            close(STDOUT_FILENO);
        } else {
            dup2(out[1], STDOUT_FILENO);
        }
        dup2(err[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(127);
    }
    // The parent must drop its write ends too, or the readers would see no end of file after the
    // program exits.
    close(err[1]);
    if (out[1] >= 0) close(out[1]);
    if (childPid < 0) {
        why = errnoText("fork");
        for (int fd : {err[0], out[0], wake[0], wake[1]})
            if (fd >= 0) close(fd);
        return false;
    }
    errReader = std::thread(&Process::readErrors, this, err[0]);
    if (out[0] >= 0) {
        wakeWrite = wake[1];
        outReader = std::thread(&Process::readOutput, this, out[0], wake[0]);
    }
    return true;
}

void Process::readOutput(int fd, int wakeFd) {
    char buf[65536];
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // Waiting on both pipes lets a byte from closeOutput end the loop even while the program
        // is silent.
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents) break;  // closeOutput
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program and every copy of its write end are gone
        const long newLines = std::count(buf, buf + n, '\n');
        const double when = monotonicSeconds();
        byteCount += n;
        // The sink runs before textLock is taken, so it may itself call output() or lastArrival()
        // without a deadlock.
        if (sink) sink(buf, static_cast<size_t>(n));
        std::lock_guard<std::mutex> lock(textLock);
        if (!sink) outText.append(buf, static_cast<size_t>(n));
        // fetch_add returns the old count: with 10 lines so far and 3 in this block, arrivalLines
        // becomes 13. Count and time change under one lock, so lastArrival reads a matching pair.
        arrivalLines = lineCount.fetch_add(newLines) + newLines;
        arrivalTime = when;
    }
    close(fd);
    close(wakeFd);
}

void Process::readErrors(int fd) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(textLock);
        errText.append(buf, static_cast<size_t>(n));
    }
    close(fd);
}

void Process::joinReaders() {
    if (outReader.joinable()) outReader.join();
    if (errReader.joinable()) errReader.join();
    // Closed only after the join: an earlier close would show up in poll as a hang-up on the wake
    // pipe and cut off output still unread.
    if (wakeWrite >= 0) close(wakeWrite);
    wakeWrite = -1;
}

bool Process::running() {
    // Once reaped, the pid may be given to another process, so it must not be waited for again.
    if (childPid <= 0 || bReaped) return false;
    if (waitpid(childPid, &exitStatus, WNOHANG) != childPid) return true;
    bReaped = true;
    return false;
}

bool Process::wait(double seconds) {
    if (childPid <= 0) return false;
    if (!bReaped && !reapWithin(childPid, static_cast<int>(seconds * 1000), exitStatus)) return false;
    bReaped = true;
    joinReaders();  // the pipes reach their end once the program has gone
    return true;
}

void Process::kill() {
    if (childPid > 0 && !bReaped) {
        ::kill(childPid, SIGKILL);
        waitpid(childPid, &exitStatus, 0);
        bReaped = true;
    }
    joinReaders();
}

std::string Process::output() const {
    std::lock_guard<std::mutex> lock(textLock);
    return outText;
}

void Process::lastArrival(long& linesThen, double& when) const {
    std::lock_guard<std::mutex> lock(textLock);
    linesThen = arrivalLines;
    when = arrivalTime;
}

void Process::closeOutput() {
    // There is nothing to wake when output was not captured or the readers have already been
    // joined.
    if (wakeWrite < 0) return;
    const char stop = 1;
    while (write(wakeWrite, &stop, 1) < 0 && errno == EINTR) {
    }
    if (outReader.joinable()) outReader.join();
}

std::string Process::errorOutput() const {
    std::lock_guard<std::mutex> lock(textLock);
    return errText;
}

double Process::cpuSeconds() const {
    return cpuSecondsOf(childPid);
}

long Process::statusKb(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(childPid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        // The colon in the key rules out longer names that begin alike. For "VmRSS:   5120 kB",
        // strtol skips the blanks, stops at the unit and gives 5120.
        if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

}  // namespace harness
