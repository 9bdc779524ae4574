// The video of Video.h.
#include "Video.h"

#include "Pixels.h"
#include "Process.h"  // forkDyingWithParent, reapWithin

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace recorder {

// --- Constants ---
static const int kFfmpegStopMs = 60000;  // for ffmpeg to finish the video once its input ends
static const int kInputBufferBytes = 8 << 20;  // the socket holds a few frames: ffmpeg reads while we convert

// --- Command ---
std::vector<std::string> videoCommand(int width, int height, int fps, const std::string& out) {
    // The pad rounds each side up to even: 1023 x 767 becomes 1024 x 768, while an even size stays
    // as it is.
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pixel_format", "bgr24",
            "-video_size", std::to_string(width) + "x" + std::to_string(height), "-framerate", std::to_string(fps),
            "-i", "-",
            // The rows come bottom-up; yuv420p takes even sizes: an odd one gets a row or column more
            "-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-fflags",
            "+bitexact", "-flags:v", "+bitexact", "-map_metadata", "-1", "-y", out};
}

// --- Video ---
Video::~Video() {
    // After finish both members are -1 and nothing happens here. Otherwise the exchange takes the
    // pid out of pid()'s sight before the process is killed and reaped.
    if (input >= 0) close(input);
    const pid_t p = ffmpegPid.exchange(-1);
    if (p > 0) {
        int status;
        kill(p, SIGKILL);
        harness::reapWithin(p, 1000, status);
    }
}

bool Video::start(const std::string& folder, const std::string& name, int width, int height, int fps,
                  std::string& error) {
    dir = folder;
    int fds[2];
    // Close-on-exec keeps the sending end out of ffmpeg, which would otherwise hold its own input
    // open and never see it end; the dup2 onto standard input clears the flag for that copy.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::string("socketpair: ") + strerror(errno);
        return false;
    }
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &kInputBufferBytes, sizeof kInputBufferBytes);
    // The argument strings and the log path are built before the fork, so the child allocates
    // nothing; argv points into args, which must stay unchanged until the exec.
    std::vector<std::string> args = videoCommand(width, height, fps, dir + "/" + name + ".mp4");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const std::string log = dir + "/ffmpeg.log";

    const pid_t p = harness::forkDyingWithParent();
    if (p == 0) {
        dup2(fds[1], STDIN_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(logFd >= 0 ? logFd : devnull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when the exec fails: _exit skips the parent's exit handlers and buffered
        // output. start has still returned true, so the failure shows up in send or finish.
        _exit(127);
    }
    // With this copy left open, send would block on a full buffer after ffmpeg's death instead of
    // failing.
    close(fds[1]);
    if (p < 0) {
        close(fds[0]);
        error = std::string("fork: ") + strerror(errno);
        return false;
    }
    ffmpegPid = p;
    input = fds[0];
    return true;
}

void Video::pack(FIBITMAP* frame, std::vector<BYTE>& rows) {
    const int w = static_cast<int>(FreeImage_GetWidth(frame));
    const int h = static_cast<int>(FreeImage_GetHeight(frame));
    rows.resize(static_cast<size_t>(w) * h * 3);  // once per buffer: not on the sketch's thread
    // Rows are packed without padding, row y at y * w * 3: for w = 1024, row 2 starts at byte
    // 6144.
    for (int y = 0; y < h; y++) packPixels(FreeImage_GetScanLine(frame, y), &rows[static_cast<size_t>(y) * w * 3], w, asBgr);
}

bool Video::send(const std::vector<BYTE>& rows) {
    for (size_t done = 0; done < rows.size();) {
        const ssize_t n = ::send(input, rows.data() + done, rows.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Video::finish(std::string& error) {
    // Needs a successful start. ffmpeg completes the file only at end of input, so the close must
    // precede the wait.
    close(input);
    input = -1;
    int status = 0;
    const pid_t p = ffmpegPid.load();
    const bool bEnded = harness::reapWithin(p, kFfmpegStopMs, status);
    if (!bEnded) {
        kill(p, SIGKILL);
        harness::reapWithin(p, 1000, status);
    }
    // Cleared once the wait is over, so the destructor cannot signal a pid that the system has
    // since reused.
    ffmpegPid = -1;
    if (bEnded && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        unlink((dir + "/ffmpeg.log").c_str());
        return true;
    }
    std::ifstream in(dir + "/ffmpeg.log");
    std::string line, lastLine;
    while (std::getline(in, line))
        if (!line.empty()) lastLine = line;
    error = "ffmpeg did not make the video" + (lastLine.empty() ? std::string() : ": " + lastLine);
    return false;
}

}  // namespace recorder
