// A program run from outside, as the tests, the benchmark and the recorder
// run the sketches: started with the environment and standard output that
// the caller chooses, its standard output read on a thread of its own (a full
// pipe would stall the program's frame loop), its standard error kept, its
// exit status and its /proc readings at hand. A program still running when
// its Process is destroyed is killed; every child dies with the thread that
// started it, so a crashed caller leaves none behind.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

// What the program's standard output is connected to.
enum class Output {
    Capture,  // a pipe that the Process reads (kept, or handed to a sink)
    Closed,   // no descriptor 1 at all (`>&-`)
    DevFull,  // /dev/full: every write fails with ENOSPC
    DevNull,  // /dev/null: every write succeeds and is dropped
};

class Process {
public:
    // Receives the captured standard output as it arrives, on the reader thread.
    using Sink = std::function<void(const char* data, size_t size)>;

    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `path` with `args` (after argv[0]) and `env`: entries
    // "NAME=value" that replace the inherited ones of that name. SIGPIPE is
    // at its default disposition and no signal is blocked, whatever the
    // caller has. Captured output goes to `sink` when one is given, else it
    // is kept (output()). False, with error(), when it cannot start.
    bool start(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
               Output output = Output::Capture, Sink sink = nullptr);
    const std::string& error() const { return why; }
    pid_t pid() const { return childPid; }

    // True until the program has ended; an ended one is reaped (status()).
    bool running();
    // Waits up to `seconds` for the end, then reads the rest of the output;
    // false when it still runs.
    bool wait(double seconds);
    // Ends the program with SIGKILL (if it still runs) and reaps it.
    void kill();
    int status() const { return exitStatus; }  // waitpid's status, once ended

    // Standard output kept so far; complete lines so far; the line count at
    // the latest arrival and its time (monotonicSeconds()). Output comes in
    // the program's buffer-sized blocks, so a rate taken between two arrivals
    // is free of the buffer's fill level.
    std::string output() const;
    long lines() const { return lineCount.load(); }
    void lastArrival(long& linesThen, double& when) const;
    // Bytes of standard output read so far.
    long long bytes() const { return byteCount.load(); }
    // Stops reading and closes this side of the output pipe: the reader goes away.
    void closeOutput();
    // Everything the program wrote to standard error so far.
    std::string errorOutput() const;

    // User + system CPU seconds of all its threads (/proc/PID/stat); -1 when gone.
    double cpuSeconds() const;
    // A "Vm..." field of /proc/PID/status in KiB (VmRSS, VmHWM); -1 when gone.
    long statusKb(const char* field) const;

private:
    void readOutput(int fd, int wakeFd);
    void readErrors(int fd);
    void joinReaders();

    pid_t childPid = -1;
    bool bReaped = false;
    int exitStatus = 0;
    std::string why;
    Sink sink;
    int wakeWrite = -1;  // written by closeOutput to stop the output reader
    std::atomic<long> lineCount{0};
    std::atomic<long long> byteCount{0};
    mutable std::mutex textLock;  // guards outText, errText, arrivalLines, arrivalTime
    std::string outText;
    std::string errText;
    long arrivalLines = 0;
    double arrivalTime = 0;
    std::thread outReader;
    std::thread errReader;
};

// Polls `done` every 5 ms for up to `seconds`; its last answer.
bool waitUntil(const std::function<bool()>& done, double seconds);

// This process's environment with the entries of `env` ("NAME=value") in
// place of the inherited ones of those names: for a child to exec with.
std::vector<std::string> environmentWith(const std::vector<std::string>& env);

// True when stderr text carries a sanitizer report.
bool hasSanitizerReport(const std::string& text);

// --- Time ---
double monotonicSeconds();
int64_t monotonicMs();
void sleepMs(int ms);

// User + system CPU seconds of all the threads of process `pid`
// (/proc/PID/stat); -1 when it has gone.
double cpuSecondsOf(pid_t pid);

// --- For code that forks a child of its own ---
// fork(), with the child set to die with the calling thread (and at once if
// that has already gone), SIGPIPE at its default and no signal blocked.
pid_t forkDyingWithParent();
// Reaps pid within timeoutMs; false (still running, not reaped) on timeout.
bool reapWithin(pid_t pid, int timeoutMs, int& status);

}  // namespace harness
