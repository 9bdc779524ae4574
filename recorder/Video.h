// NAME.mp4: H.264 in yuv420p through ffmpeg, which reads the frames as raw
// BGR rows, bottom row first, from its standard input. The benchmark runs the
// same command on the same frames to time ffmpeg alone.
#pragma once

#include <FreeImage.h>

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace recorder {

// The ffmpeg command (argv) that encodes width x height frames at fps into `out`.
std::vector<std::string> videoCommand(int width, int height, int fps, const std::string& out);

class Video {
public:
    Video() = default;
    ~Video();  // kills and reaps ffmpeg if it still runs
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Starts ffmpeg on dir/name.mp4, its messages to dir/ffmpeg.log.
    bool start(const std::string& dir, const std::string& name, int width, int height, int fps,
               std::string& error);
    // One frame (Pixels.h: RGBA) as the BGR rows ffmpeg takes, into `rows`.
    static void pack(FIBITMAP* frame, std::vector<BYTE>& rows);
    // Sends one frame's rows (pack's), in one write; false once ffmpeg has
    // stopped reading.
    bool send(const std::vector<BYTE>& rows);
    // Ends the input and waits for ffmpeg to finish the file; false, with
    // `error` (ffmpeg's last message), when it did not make it.
    bool finish(std::string& error);
    // ffmpeg while it runs, for a signal handler to kill; -1 otherwise.
    pid_t pid() const { return ffmpegPid.load(); }

private:
    std::string dir;
    std::atomic<pid_t> ffmpegPid{-1};
    int input = -1;           // ffmpeg's standard input (a socket: a gone reader gives EPIPE, not SIGPIPE)
};

}  // namespace recorder
