// The outputs of Encoder.h: the GIF, the PNGs and the video.
#include "Encoder.h"

#include "Process.h"  // forkDyingWithParent, reapWithin

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace recorder {

// --- Constants ---
static const int kBuffers = 4;           // frames in flight between the sketch and the encoder
static const int kGifDisposalLeave = 1;  // the next frame draws over this one
static const int kFfmpegStopMs = 60000;  // for ffmpeg to finish the video once its input ends

// --- Helpers ---
static uint32_t pixelAt(const BYTE* row, int x) {
    const BYTE* p = row + 3 * x;
    return static_cast<uint32_t>(p[FI_RGBA_RED]) << 16 | static_cast<uint32_t>(p[FI_RGBA_GREEN]) << 8 |
           p[FI_RGBA_BLUE];
}

static void setTag(FIBITMAP* dib, const char* key, FREE_IMAGE_MDTYPE type, DWORD length, const void* value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_ANIMATION, dib, key, tag);
    FreeImage_DeleteTag(tag);
}

// The frame's colours as an 8-bit image: exactly, with the palette in order
// of first appearance, when there are 256 or fewer; else Wu's quantiser.
static FIBITMAP* toPalette(FIBITMAP* dib) {
    const int w = static_cast<int>(FreeImage_GetWidth(dib));
    const int h = static_cast<int>(FreeImage_GetHeight(dib));
    std::unordered_map<uint32_t, BYTE> index;
    std::vector<uint32_t> colours;
    uint32_t lastColour = 0;
    bool bHaveLast = false;
    for (int y = 0; y < h && colours.size() <= 256; y++) {
        const BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; x++) {
            const uint32_t c = pixelAt(row, x);
            if (bHaveLast && c == lastColour) continue;
            lastColour = c;
            bHaveLast = true;
            if (index.count(c)) continue;
            if (colours.size() == 256) {
                colours.push_back(c);  // one too many: quantise
                break;
            }
            index[c] = static_cast<BYTE>(colours.size());
            colours.push_back(c);
        }
    }
    if (colours.size() > 256) return FreeImage_ColorQuantizeEx(dib, FIQ_WUQUANT, 256);

    FIBITMAP* out = FreeImage_Allocate(w, h, 8);
    if (!out) return nullptr;
    RGBQUAD* palette = FreeImage_GetPalette(out);
    for (size_t i = 0; i < colours.size(); i++) {
        palette[i].rgbRed = static_cast<BYTE>(colours[i] >> 16);
        palette[i].rgbGreen = static_cast<BYTE>(colours[i] >> 8);
        palette[i].rgbBlue = static_cast<BYTE>(colours[i]);
        palette[i].rgbReserved = 0;
    }
    for (int y = 0; y < h; y++) {
        const BYTE* row = FreeImage_GetScanLine(dib, y);
        BYTE* dst = FreeImage_GetScanLine(out, y);
        for (int x = 0; x < w; x++) dst[x] = index[pixelAt(row, x)];
    }
    return out;
}

// The rectangle (left, top inclusive; right, bottom exclusive; y down) in
// which a and b differ; false when they are the same.
static bool changedRect(FIBITMAP* a, FIBITMAP* b, int& left, int& top, int& right, int& bottom) {
    const int w = static_cast<int>(FreeImage_GetWidth(a));
    const int h = static_cast<int>(FreeImage_GetHeight(a));
    left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; y++) {
        const BYTE* ra = FreeImage_GetScanLine(a, y);  // bottom-up: row y is h - 1 - y from the top
        const BYTE* rb = FreeImage_GetScanLine(b, y);
        if (memcmp(ra, rb, static_cast<size_t>(w) * 3) == 0) continue;
        int x0 = 0, x1 = w - 1;
        while (pixelAt(ra, x0) == pixelAt(rb, x0)) x0++;
        while (pixelAt(ra, x1) == pixelAt(rb, x1)) x1--;
        left = std::min(left, x0);
        right = std::max(right, x1 + 1);
        top = std::min(top, h - 1 - y);
        bottom = std::max(bottom, h - y);
    }
    return right > left;
}

// The bytes of a GIF block starting at `at` (an extension or an image, with
// its sub-blocks); 0 when the data ends first.
static size_t blockLength(const std::vector<BYTE>& gif, size_t at) {
    size_t i = at;
    if (gif[i] == 0x21) {
        i += 2;  // introducer and label
    } else {
        if (i + 10 > gif.size()) return 0;
        const BYTE packed = gif[i + 9];
        i += 10;  // separator and image descriptor
        if (packed & 0x80) i += 3u << ((packed & 7) + 1);  // local colour table
        i += 1;  // LZW minimum code size
    }
    while (i < gif.size() && gif[i] != 0) i += gif[i] + 1u;
    return i < gif.size() ? i + 1 - at : 0;
}

// --- GIF ---
int gifDelayCs(long i, int fps) {
    const auto roundedCs = [fps](long k) { return (200 * k + fps) / (2L * fps); };  // round(100 k / fps)
    return static_cast<int>(roundedCs(i + 1) - roundedCs(i));
}

GifWriter::~GifWriter() {
    if (file) fclose(file);
    if (previous) FreeImage_Unload(previous);
}

bool GifWriter::open(const std::string& path) {
    file = fopen(path.c_str(), "wb");
    return file != nullptr;
}

bool GifWriter::add(FIBITMAP* frame, int delayCs) {
    const int w = static_cast<int>(FreeImage_GetWidth(frame));
    const int h = static_cast<int>(FreeImage_GetHeight(frame));
    int left = 0, top = 0, right = w, bottom = h;
    if (previous && !changedRect(frame, previous, left, top, right, bottom)) {
        left = top = 0, right = bottom = 1;  // a frame holds at least one pixel: an unchanged one
    }
    FIBITMAP* part = FreeImage_Copy(frame, left, top, right, bottom);
    FIBITMAP* indexed = part ? toPalette(part) : nullptr;
    if (part) FreeImage_Unload(part);
    if (!indexed) return bOk = false;

    const WORD frameLeft = static_cast<WORD>(left), frameTop = static_cast<WORD>(top);
    const LONG frameTime = delayCs * 10;  // FreeImage takes milliseconds and writes centiseconds
    const BYTE disposal = kGifDisposalLeave;
    setTag(indexed, "FrameLeft", FIDT_SHORT, 2, &frameLeft);
    setTag(indexed, "FrameTop", FIDT_SHORT, 2, &frameTop);
    setTag(indexed, "FrameTime", FIDT_LONG, 4, &frameTime);
    setTag(indexed, "DisposalMethod", FIDT_BYTE, 1, &disposal);

    // One frame, as FreeImage writes a GIF: header, screen descriptor (and
    // global colour table), then extensions and the image, then ';'. The
    // first frame gives the file its head and its (looping) application
    // extension; the others give their control extension and image only.
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    const bool bSaved = FreeImage_SaveToMemory(FIF_GIF, indexed, memory, 0) &&
                        FreeImage_AcquireMemory(memory, &data, &size) && size > 13;
    const std::vector<BYTE> one(data, data + (bSaved ? size : 0));
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(indexed);
    if (!bSaved) return bOk = false;

    size_t at = 13;  // "GIF89a" and the logical screen descriptor
    if (one[10] & 0x80) at += 3u << ((one[10] & 7) + 1);  // global colour table
    if (!previous) bOk = bOk && fwrite(one.data(), 1, at, file) == at;
    while (at < one.size() && one[at] != 0x3B) {
        const size_t n = blockLength(one, at);
        if (n == 0) return bOk = false;
        const bool bApplication = one[at] == 0x21 && one[at + 1] == 0xFF;
        if (!bApplication || !previous) bOk = bOk && fwrite(&one[at], 1, n, file) == n;
        at += n;
    }

    if (previous) FreeImage_Unload(previous);
    previous = FreeImage_Clone(frame);
    return bOk = bOk && previous != nullptr;
}

bool GifWriter::close() {
    if (!file) return false;
    bOk = bOk && fputc(0x3B, file) != EOF;  // trailer
    bOk = (fclose(file) == 0) && bOk;
    file = nullptr;
    return bOk;
}

// --- Encoder ---
Encoder::~Encoder() {
    {
        std::lock_guard<std::mutex> guard(lock);
        bStop = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    if (videoFd >= 0) close(videoFd);
    if (ffmpegPid > 0) {
        int status;
        kill(ffmpegPid, SIGKILL);
        harness::reapWithin(ffmpegPid, 1000, status);
    }
    for (FIBITMAP* b : all) FreeImage_Unload(b);
    if (last) FreeImage_Unload(last);
}

bool Encoder::start(const Settings& settings, std::string& error) {
    s = settings;
    if (!gif.open(s.dir + "/" + s.name + ".gif")) {
        error = "cannot write " + s.dir + "/" + s.name + ".gif: " + strerror(errno);
        return false;
    }
    if (s.bFrames && mkdir((s.dir + "/frames").c_str(), 0777) != 0) {
        error = "cannot make " + s.dir + "/frames: " + strerror(errno);
        return false;
    }
    if (s.bMp4 && !startVideo(error)) return false;
    for (int i = 0; i < kBuffers; i++) {
        FIBITMAP* b = FreeImage_Allocate(s.width, s.height, 24);
        if (!b) {
            error = "out of memory for " + std::to_string(s.width) + " x " + std::to_string(s.height) + " frames";
            return false;
        }
        all.push_back(b);
        free.push_back(b);
    }
    worker = std::thread(&Encoder::run, this);
    return true;
}

FIBITMAP* Encoder::buffer() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !free.empty() || !firstError.empty(); });
    if (!firstError.empty()) return nullptr;
    FIBITMAP* b = free.back();
    free.pop_back();
    return b;
}

void Encoder::submit(FIBITMAP* frame) {
    {
        std::lock_guard<std::mutex> guard(lock);
        queued.push_back(frame);
    }
    changed.notify_all();
}

void Encoder::run() {
    for (long index = 0;; index++) {
        FIBITMAP* frame;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return !queued.empty() || bStop; });
            if (queued.empty()) return;
            frame = queued.front();
            queued.pop_front();
        }
        const bool bOk = encode(frame, index);
        {
            std::lock_guard<std::mutex> guard(lock);
            free.push_back(frame);
        }
        changed.notify_all();
        if (!bOk) {
            changed.notify_all();  // a sketch waiting for a buffer learns of the failure
            return;
        }
    }
}

bool Encoder::encode(FIBITMAP* frame, long index) {
    if (s.bFrames) {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", index);
        if (!FreeImage_Save(FIF_PNG, frame, (s.dir + name).c_str(), PNG_Z_BEST_SPEED)) {
            fail("cannot write " + s.dir + name);
            return false;
        }
    }
    if (s.bMp4 && !writeVideoFrame(frame)) {
        fail("ffmpeg stopped reading frames");
        return false;
    }
    bool bGif;
    if (s.scale < 1) {
        const int w = std::max(1, static_cast<int>(std::lround(s.width * s.scale)));
        const int h = std::max(1, static_cast<int>(std::lround(s.height * s.scale)));
        FIBITMAP* small = FreeImage_Rescale(frame, w, h, FILTER_BOX);
        bGif = small && gif.add(small, gifDelayCs(index, s.fps));
        if (small) FreeImage_Unload(small);
    } else {
        bGif = gif.add(frame, gifDelayCs(index, s.fps));
    }
    if (!bGif) {
        fail("cannot write " + s.dir + "/" + s.name + ".gif");
        return false;
    }
    if (index == s.frames - 1) last = FreeImage_Clone(frame);
    return true;
}

void Encoder::fail(const std::string& why) {
    std::lock_guard<std::mutex> guard(lock);
    if (firstError.empty()) firstError = why;
}

bool Encoder::finish(std::string& error) {
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return queued.empty() || !firstError.empty(); });
        bStop = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    std::string videoError;
    const bool bVideo = !s.bMp4 || finishVideo(videoError);
    const bool bGif = gif.close();
    const std::string png = s.dir + "/" + s.name + ".png";
    const bool bPng = last && FreeImage_Save(FIF_PNG, last, png.c_str(), PNG_DEFAULT);
    std::lock_guard<std::mutex> guard(lock);
    if (!firstError.empty()) {
        error = firstError;
    } else if (!bVideo) {
        error = videoError;
    } else if (!bGif) {
        error = "cannot write " + s.dir + "/" + s.name + ".gif";
    } else if (!bPng) {
        error = "cannot write " + png;
    }
    return error.empty();
}

// --- Video ---
bool Encoder::startVideo(std::string& error) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::string("socketpair: ") + strerror(errno);
        return false;
    }
    // ffmpeg reads the frames as they lie in memory: BGR rows, bottom row first.
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const std::string rate = std::to_string(s.fps);
    const std::string out = s.dir + "/" + s.name + ".mp4";
    const std::string log = s.dir + "/ffmpeg.log";
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo",
                                     "-pixel_format", "bgr24", "-video_size", size, "-framerate", rate, "-i", "-",
                                     // yuv420p takes even sizes: an odd one gets a row or column more
                                     "-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264",
                                     "-pix_fmt", "yuv420p", "-fflags", "+bitexact", "-flags:v", "+bitexact",
                                     "-map_metadata", "-1", "-y", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    ffmpegPid = harness::forkDyingWithParent();
    if (ffmpegPid == 0) {
        dup2(fds[1], STDIN_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(logFd >= 0 ? logFd : devnull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (ffmpegPid < 0) {
        close(fds[0]);
        error = std::string("fork: ") + strerror(errno);
        return false;
    }
    videoFd = fds[0];
    return true;
}

bool Encoder::writeVideoFrame(FIBITMAP* frame) {
    const size_t rowBytes = static_cast<size_t>(s.width) * 3;
    for (int y = 0; y < s.height; y++) {
        const BYTE* row = FreeImage_GetScanLine(frame, y);
        for (size_t done = 0; done < rowBytes;) {
            const ssize_t n = send(videoFd, row + done, rowBytes - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
    }
    return true;
}

bool Encoder::finishVideo(std::string& error) {
    close(videoFd);
    videoFd = -1;
    int status = 0;
    const bool bEnded = harness::reapWithin(ffmpegPid, kFfmpegStopMs, status);
    if (!bEnded) kill(ffmpegPid, SIGKILL);
    ffmpegPid = -1;
    if (bEnded && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        unlink((s.dir + "/ffmpeg.log").c_str());
        return true;
    }
    std::ifstream in(s.dir + "/ffmpeg.log");
    std::string line, lastLine;
    while (std::getline(in, line))
        if (!line.empty()) lastLine = line;
    error = "ffmpeg did not make the video" + (lastLine.empty() ? std::string() : ": " + lastLine);
    return false;
}

}  // namespace recorder
