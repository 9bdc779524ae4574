// The recorders (NAME-record) run as their users run them: their outputs
// read back with FreeImage (the video through ffmpeg), the mouse's lines
// checked against the tail's formula at the exact times, where the outputs
// go, bad input, two recordings at once, interrupts, work folders left by
// killed recorders.
#include "Files.h"
#include "Process.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>  // wait4's rusage
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- Helpers ---
using harness::readFile;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in a folder, "." and ".." left out; hidden ones (work folders) included.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

struct Outcome {
    int status = -1;  // waitpid's
    std::string out, err;
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// A pixel of a 24- or 32-bit FreeImage bitmap, in y-down window pixels, as 0xRRGGBB.
uint32_t pixel(FIBITMAP* dib, int x, int y) {
    RGBQUAD c;
    FreeImage_GetPixelColor(dib, static_cast<unsigned>(x), FreeImage_GetHeight(dib) - 1 - static_cast<unsigned>(y),
                            &c);
    return static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue;
}

struct Bitmap {
    explicit Bitmap(FIBITMAP* d) : dib(d) {}
    ~Bitmap() {
        if (dib) FreeImage_Unload(dib);
    }
    FIBITMAP* dib;
};

// A picture as RGB bytes, rows top-down, as ffmpeg's rawvideo rgb24 gives them.
std::string topDownRgb(FIBITMAP* dib) {
    const Bitmap rgb(FreeImage_ConvertTo24Bits(dib));
    const unsigned w = FreeImage_GetWidth(rgb.dib), h = FreeImage_GetHeight(rgb.dib);
    std::string bytes(static_cast<size_t>(w) * h * 3, '\0');
    for (unsigned y = 0; y < h; y++) {
        const BYTE* row = FreeImage_GetScanLine(rgb.dib, static_cast<int>(h - 1 - y));
        for (unsigned x = 0; x < w; x++) {
            char* out = &bytes[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = static_cast<char>(row[3 * x + FI_RGBA_RED]);
            out[1] = static_cast<char>(row[3 * x + FI_RGBA_GREEN]);
            out[2] = static_cast<char>(row[3 * x + FI_RGBA_BLUE]);
        }
    }
    return bytes;
}

// The share of pixels of two RGB pictures of one size whose colours differ
// by more than `tolerance` in some channel.
double shareDiffering(const char* a, const char* b, size_t pixels, int tolerance) {
    size_t differing = 0;
    for (size_t i = 0; i < pixels; i++) {
        bool bDiffers = false;
        for (int c = 0; c < 3; c++)
            bDiffers = bDiffers || std::abs(static_cast<unsigned char>(a[3 * i + c]) -
                                            static_cast<unsigned char>(b[3 * i + c])) > tolerance;
        differing += bDiffers;
    }
    return static_cast<double>(differing) / static_cast<double>(pixels);
}

// A run of `binary` with standard output and error into files of `dir`,
// killed once it holds more than `maxRssKb` or runs past `seconds`.
struct BoundedRun {
    Outcome outcome;
    long peakKb = 0;        // the most memory it held (wait4's ru_maxrss)
    bool bKilled = false;   // for growing past maxRssKb or running too long
};
BoundedRun runBounded(const std::string& binary, const std::vector<std::string>& args, const std::string& dir,
                      long maxRssKb, double seconds) {
    std::vector<std::string> words = {binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const std::string outPath = dir + "/run.out", errPath = dir + "/run.err";
    BoundedRun run;
    const pid_t pid = harness::forkDyingWithParent();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    const double deadline = harness::monotonicSeconds() + seconds;
    rusage usage{};
    while (wait4(pid, &run.outcome.status, WNOHANG, &usage) != pid) {
        long rssKb = 0;
        const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
        const size_t at = status.find("VmRSS:");
        if (at != std::string::npos) rssKb = std::atol(status.c_str() + at + 6);
        if (!run.bKilled && (rssKb > maxRssKb || harness::monotonicSeconds() > deadline)) {
            kill(pid, SIGKILL);
            run.bKilled = true;
        }
        harness::sleepMs(2);
    }
    run.peakKb = usage.ru_maxrss;
    run.outcome.out = readFile(outPath);
    run.outcome.err = readFile(errPath);
    return run;
}

// Every path below `path`, itself included, with its type as lstat gives it
// ("d" folder, "l" link, "f" file, "p" FIFO); empty when there is nothing.
std::vector<std::string> tree(const std::string& path, const std::string& shown = ".") {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {};
    const char* type = S_ISDIR(st.st_mode) ? "d" : S_ISLNK(st.st_mode) ? "l" : S_ISFIFO(st.st_mode) ? "p" : "f";
    std::vector<std::string> found = {shown + " " + type};
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names = entries(path);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            const std::vector<std::string> below = tree(path + "/" + n, shown + "/" + n);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

// The processes whose parent is `parent` and whose name is `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    for (const std::string& e : entries("/proc")) {
        if (e.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile("/proc/" + e + "/stat");
        int ppid = 0;
        if (stat.find("(" + name + ")") != std::string::npos &&
            sscanf(stat.c_str() + stat.rfind(')') + 2, "%*c %d", &ppid) == 1 && ppid == parent)
            found.push_back(std::stoi(e));
    }
    return found;
}

// The tail's ten lines at elapsed milliseconds ms, as the sketch must print
// them: load = sin(4 t pi), 4 t in single precision; k = load / (4 pi x 200
// x 6) in single precision; y_i = (0 - (10 i)^3) k in double, stored as float.
std::string tailLines(long ms) {
    const float t = static_cast<float>(ms) / 1000.0f;
    const float load = static_cast<float>(std::sin(static_cast<double>(4.0f * t) * 3.141592653589793));
    const float inertia = 12.566371f, elasticity = 200.0f;
    const float k = load / (inertia * (elasticity * 6));
    std::string lines;
    for (int i = 0; i < 10; i++) {
        const float y = static_cast<float>((0 - std::pow(static_cast<double>(10 * i), 3.0)) * k);
        char line[64];
        snprintf(line, sizeof line, "Y: %f \n", static_cast<double>(y));
        lines += line;
    }
    return lines;
}

class RecorderTest : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mousesketch-recorder-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tmp = dir;
    }
    void TearDown() override { harness::removeTree(tmp); }

    // Starts a recorder; wait() on it for its end.
    std::unique_ptr<harness::Process> start(const std::string& binary, const std::vector<std::string>& args,
                                            const std::vector<std::string>& env = {}) {
        auto p = std::make_unique<harness::Process>();
        EXPECT_TRUE(p->start(binary, args, env)) << p->error();
        return p;
    }
    Outcome finish(harness::Process& p) {
        Outcome r;
        EXPECT_TRUE(p.wait(300)) << "still recording";
        r.status = p.status();
        r.out = p.output();
        r.err = p.errorOutput();
        return r;
    }
    Outcome record(const std::string& binary, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {}) {
        auto p = start(binary, args, env);
        return finish(*p);
    }
    // Records `binary` for a second twice at once, into a/ and b/ of tmp:
    // its outputs NAME.gif, .png and .stdout are the same to the byte.
    void recordsTheSameBytesTwice(const std::string& binary, const std::string& name) {
        auto a = start(binary, {"--seconds", "1", "--out", tmp + "/a"});
        auto b = start(binary, {"--seconds", "1", "--out", tmp + "/b"});
        const Outcome ra = finish(*a), rb = finish(*b);
        ASSERT_EQ(ra.exitCode(), 0) << ra.err;
        ASSERT_EQ(rb.exitCode(), 0) << rb.err;
        for (const char* ext : {".gif", ".png", ".stdout"}) {
            const std::string first = readFile(tmp + "/a/" + name + ext);
            EXPECT_TRUE(first == readFile(tmp + "/b/" + name + ext)) << ext << " differs between two runs";
        }
    }

    std::string tmp;  // this test's own folder
};

const std::string kMouse = MOUSESKETCH_RECORDER;  // build/mousesketch-record

// --- Exact time ---

TEST_F(RecorderTest, MouseLinesFollowTheExactClockAndTheGifItsFrames) {
    const int fps = 30;
    const long frames = 60;
    const Outcome r = record(kMouse, {"--seconds", "2", "--fps", std::to_string(fps), "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    EXPECT_EQ(r.out, tmp + "/mousesketch.gif\n" + tmp + "/mousesketch.png\n" + tmp + "/mousesketch.stdout\n");

    // One update before each frame: frame k's ten lines at floor(k * 1000 / fps) ms.
    const std::string lines = readFile(tmp + "/mousesketch.stdout");
    ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), frames * 10);
    for (long k = 0, at = 0; k < frames; k++) {
        const std::string want = tailLines(k * 1000 / fps);
        ASSERT_EQ(lines.substr(at, want.size()), want) << "the update before frame " << k;
        at += static_cast<long>(want.size());
    }

    // A looping GIF of every frame; delays in centiseconds whose running sum
    // is the rounded exact time, so 3 or 4 cs apart at 30 fps.
    FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, (tmp + "/mousesketch.gif").c_str(), FALSE, TRUE, TRUE);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(FreeImage_GetPageCount(gif), frames);
    long totalCs = 0;
    for (int k = 0; k < frames; k++) {
        FIBITMAP* page = FreeImage_LockPage(gif, k);
        ASSERT_NE(page, nullptr);
        FITAG* tag = nullptr;
        ASSERT_TRUE(FreeImage_GetMetadata(FIMD_ANIMATION, page, "FrameTime", &tag));
        const long cs = *static_cast<const LONG*>(FreeImage_GetTagValue(tag)) / 10;
        const long wantCs = std::lround(100.0 * (k + 1) / fps) - std::lround(100.0 * k / fps);
        EXPECT_EQ(cs, wantCs) << "frame " << k;
        totalCs += cs;
        if (k == 0) {
            ASSERT_TRUE(FreeImage_GetMetadata(FIMD_ANIMATION, page, "Loop", &tag));
            EXPECT_EQ(*static_cast<const LONG*>(FreeImage_GetTagValue(tag)), 0) << "loops forever";
            EXPECT_EQ(FreeImage_GetWidth(page), 1024u);
            EXPECT_EQ(FreeImage_GetHeight(page), 768u);
        }
        FreeImage_UnlockPage(gif, page, FALSE);
    }
    FreeImage_CloseMultiBitmap(gif);
    EXPECT_EQ(totalCs, 200);
}

// Each frame of the GIF, played, is the frame read back: the changed parts
// and their exact colours add up to the whole picture.
TEST_F(RecorderTest, PlayedGifFramesAreTheFramesReadBack) {
    const long frames = 30;
    const Outcome r = record(kMouse, {"--seconds", "1", "--frames", "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, (tmp + "/mousesketch.gif").c_str(), FALSE, TRUE, TRUE,
                                                   GIF_PLAYBACK);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(FreeImage_GetPageCount(gif), frames);
    for (int k = 0; k < frames; k++) {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05d.png", k);
        const Bitmap png(FreeImage_Load(FIF_PNG, (tmp + name).c_str()));
        ASSERT_NE(png.dib, nullptr) << name;
        FIBITMAP* page = FreeImage_LockPage(gif, k);
        ASSERT_NE(page, nullptr);
        long differing = 0;
        for (int y = 0; y < 768; y += 1)
            for (int x = 0; x < 1024; x++) differing += pixel(page, x, y) != pixel(png.dib, x, y);
        FreeImage_UnlockPage(gif, page, FALSE);
        EXPECT_EQ(differing, 0) << "frame " << k;
    }
    FreeImage_CloseMultiBitmap(gif);
    EXPECT_EQ(readFile(tmp + "/mousesketch.png").empty(), false);
    const Bitmap last(FreeImage_Load(FIF_PNG, (tmp + "/mousesketch.png").c_str()));
    const Bitmap lastFrame(FreeImage_Load(FIF_PNG, (tmp + "/frames/00029.png").c_str()));
    ASSERT_TRUE(last.dib && lastFrame.dib);
    EXPECT_EQ(pixel(last.dib, 0, 0), 0xC8C8C8u);  // the background, 200 grey
    long differing = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) differing += pixel(last.dib, x, y) != pixel(lastFrame.dib, x, y);
    EXPECT_EQ(differing, 0) << "NAME.png is the last frame";
}

// A second recording with --frames into the same folder replaces the
// frames as a whole: nothing of the first is left beyond the new count.
TEST_F(RecorderTest, FramesOfALaterRecordingReplaceTheEarlierOnesWhole) {
    ASSERT_EQ(record(kMouse, {"--seconds", "1", "--frames", "--out", tmp}).exitCode(), 0);
    ASSERT_TRUE(exists(tmp + "/frames/00029.png"));
    writeFile(tmp + "/frames/notes.txt", "a file of the user's among the frames");
    const Outcome r = record(kMouse, {"--seconds", "0.5", "--fps", "20", "--frames", "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    std::vector<std::string> frames = entries(tmp + "/frames");
    std::sort(frames.begin(), frames.end());
    std::vector<std::string> want;
    for (int k = 0; k < 10; k++) {
        char name[16];
        snprintf(name, sizeof name, "%05d.png", k);
        want.push_back(name);
    }
    EXPECT_EQ(frames, want);
    // The frames are the new ones: at 20 fps the last is at 0.45 s, NAME.png too.
    EXPECT_TRUE(readFile(tmp + "/frames/00009.png") == readFile(tmp + "/mousesketch.png"));
    std::vector<std::string> outputs = entries(tmp);
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, (std::vector<std::string>{"frames", "mousesketch.gif", "mousesketch.png", "mousesketch.stdout"}));
}

// --- Where the outputs go ---

// Without --out, into recordings/ of the working folder, wherever the
// recorder lies; the paths printed are absolute, also for a relative --out.
TEST_F(RecorderTest, OutputsGoToRecordingsInTheWorkingFolderAndAreNamedInFull) {
    struct Case {
        std::vector<std::string> out;
        std::string dir;  // where the outputs must be, in full
    };
    const Case cases[] = {{{}, tmp + "/recordings"}, {{"--out", "elsewhere/deeper"}, tmp + "/elsewhere/deeper"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-C", tmp, kMouse, "--seconds", "0.2"};
        args.insert(args.end(), c.out.begin(), c.out.end());
        const Outcome r = record("/usr/bin/env", args);  // env -C: the recorder runs in tmp
        ASSERT_EQ(r.exitCode(), 0) << r.err;
        const std::string out = c.dir + "/mousesketch";
        EXPECT_EQ(r.out, out + ".gif\n" + out + ".png\n" + out + ".stdout\n");
        for (const char* ext : {".gif", ".png", ".stdout"}) EXPECT_TRUE(exists(out + ext)) << out << ext;
    }
    EXPECT_FALSE(exists(harness::executableDir() + "/recordings")) << "written beside the test";
}

// --- Determinism, and two at once ---

TEST_F(RecorderTest, SameArgumentsGiveTheSameBytesAlsoTwoAtOnce) {
    const std::vector<std::string> args = {"--seconds", "1", "--scale", "0.5"};
    auto with = [&](const std::string& out) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--out", out});
        return a;
    };
    // Two at once into folders of their own, then two at once into one.
    auto a = start(kMouse, with(tmp + "/a"));
    auto b = start(kMouse, with(tmp + "/b"));
    const Outcome ra = finish(*a), rb = finish(*b);
    ASSERT_EQ(ra.exitCode(), 0) << ra.err;
    ASSERT_EQ(rb.exitCode(), 0) << rb.err;
    auto c = start(kMouse, with(tmp + "/shared"));
    auto d = start(kMouse, with(tmp + "/shared"));
    const Outcome rc = finish(*c), rd = finish(*d);
    ASSERT_EQ(rc.exitCode(), 0) << rc.err;
    ASSERT_EQ(rd.exitCode(), 0) << rd.err;

    for (const char* ext : {".gif", ".png", ".stdout"}) {
        const std::string first = readFile(tmp + "/a/mousesketch" + ext);
        ASSERT_FALSE(first.empty()) << ext;
        EXPECT_TRUE(first == readFile(tmp + "/b/mousesketch" + ext)) << ext << " differs between two runs";
        EXPECT_TRUE(first == readFile(tmp + "/shared/mousesketch" + ext)) << ext << " of two runs into one folder";
    }
    const Bitmap small(FreeImage_Load(FIF_GIF, (tmp + "/a/mousesketch.gif").c_str()));
    ASSERT_NE(small.dib, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(small.dib), 512u);
    EXPECT_EQ(FreeImage_GetHeight(small.dib), 384u);
    EXPECT_EQ(entries(tmp + "/shared").size(), 3u) << "work folders left behind";
}

// --- The random seed ---

// A sketch that draws at random records the same bytes run after run with the
// default seed (0) and other bytes with another --seed: rand() through the
// lines the sketches print, the framework's generator through the discs'
// pixels (random-discs), and rand() alone in a sketch that links nothing of
// ofMath (rand-disc).
TEST_F(RecorderTest, SketchDrawingAtRandomRecordsTheSameBytesForASeed) {
    struct Sketch {
        std::string recorder, name;
    };
    const Sketch sketches[] = {
        {MOUSESKETCH_RANDOM_DISCS_RECORDER, "mousesketch-test-random-discs"},
        {MOUSESKETCH_RAND_DISC_RECORDER, "mousesketch-test-rand-disc"},
    };
    struct Outputs {
        std::string gif, png, lines;
    };
    for (const Sketch& s : sketches) {
        // Four recordings at once, each into a folder of its own.
        const std::vector<std::vector<std::string>> seeds = {{}, {}, {"--seed", "0"}, {"--seed", "7"}};
        std::vector<std::unique_ptr<harness::Process>> runs;
        for (size_t i = 0; i < seeds.size(); i++) {
            std::vector<std::string> args = {"--seconds", "0.5", "--fps", "10", "--out", tmp + "/" + std::to_string(i)};
            args.insert(args.end(), seeds[i].begin(), seeds[i].end());
            runs.push_back(start(s.recorder, args));
        }
        std::vector<Outputs> outputs;
        for (size_t i = 0; i < runs.size(); i++) {
            const Outcome r = finish(*runs[i]);
            ASSERT_EQ(r.exitCode(), 0) << s.name << ": " << r.err;
            const std::string base = tmp + "/" + std::to_string(i) + "/" + s.name;
            outputs.push_back({readFile(base + ".gif"), readFile(base + ".png"), readFile(base + ".stdout")});
            ASSERT_FALSE(outputs.back().png.empty()) << base;
            ASSERT_EQ(std::count(outputs.back().lines.begin(), outputs.back().lines.end(), '\n'), 5) << base;
        }
        const Outputs& first = outputs[0];
        for (size_t i : {1, 2}) {
            EXPECT_TRUE(outputs[i].gif == first.gif && outputs[i].png == first.png && outputs[i].lines == first.lines)
                << s.name << ": recording " << i << " differs from the first";
        }
        EXPECT_FALSE(outputs[3].lines == first.lines) << s.name << ": --seed 7 printed the same numbers";
        EXPECT_FALSE(outputs[3].png == first.png) << s.name << ": --seed 7 drew the same frame";
        harness::removeTree(tmp);
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    }
}

// The third example seeds its own particles and draws noise, rectangles and
// text: two recordings at once are the same to the byte, and its last frame
// holds the text panel.
TEST_F(RecorderTest, GenerativeExampleRecordsTheSameBytesTwice) {
    const std::string name = "mousesketch-generative";
    recordsTheSameBytesTwice(MOUSESKETCH_GENERATIVE_RECORDER, name);
    if (HasFatalFailure()) return;
    const Bitmap last(FreeImage_Load(FIF_PNG, (tmp + "/a/" + name + ".png").c_str()));
    ASSERT_NE(last.dib, nullptr);
    long letters = 0;
    for (int y = 8; y < 48; y++)
        for (int x = 8; x < 328; x++) letters += pixel(last.dib, x, y) == 0xFFFFFFu;
    EXPECT_GT(letters, 300) << "the text panel";
    EXPECT_EQ(pixel(last.dib, 10, 10), 0u);
}

// The fourth example draws a font, curves, a trail through an off-screen
// buffer and a mesh of seeded particles: two recordings at once are the same
// to the byte, and its last frame holds the word, the trail's colours and the
// particles.
TEST_F(RecorderTest, TypographyExampleRecordsTheSameBytesTwice) {
    const std::string name = "mousesketch-typography";
    recordsTheSameBytesTwice(MOUSESKETCH_TYPOGRAPHY_RECORDER, name);
    if (HasFatalFailure()) return;
    const Bitmap last(FreeImage_Load(FIF_PNG, (tmp + "/a/" + name + ".png").c_str()));
    ASSERT_NE(last.dib, nullptr);
    long word = 0, trail = 0, particles = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            const uint32_t c = pixel(last.dib, x, y);
            const int r = c >> 16, g = (c >> 8) & 0xff, bl = c & 0xff;
            word += y > 300 && y < 470 && c == 0xF5F0E6u;
            trail += g > r + 40 || bl > r + 40;  // the ribbon's hues, the breathing shape
            particles += r == 255 && bl <= 80;
        }
    EXPECT_GT(word, 2000) << "the word's glyphs";
    EXPECT_GT(trail, 2000) << "the trail and the shape";
    EXPECT_GT(particles, 600) << "the particles";
}

TEST_F(RecorderTest, HelpShowsTheSeed) {
    const Outcome r = record(kMouse, {"--help"});
    EXPECT_EQ(r.exitCode(), 0);
    EXPECT_NE(r.out.find("--seed N"), std::string::npos) << r.out;
}

// --- Bad input ---

TEST_F(RecorderTest, BadInputIsToldInOneLineAndNothingIsWritten) {
    writeFile(tmp + "/malformed.path", "0 10 10\n1 abc 5\n");
    writeFile(tmp + "/backwards.path", "1 10 10\n0.5 5 5\n");
    writeFile(tmp + "/same-time.path", "0 10 10\n0.5 20 20\n0.5 30 30\n");
    writeFile(tmp + "/empty.path", "# no points\n\n");
    writeFile(tmp + "/a-file", "");
    const char nul[] = "0\0junk 10 10\n";  // a field that ends at the NUL as a C string
    writeFile(tmp + "/nul.path", std::string(nul, sizeof nul - 1));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string out = tmp + "/out";
    const Case cases[] = {
        {{"--seconds", "0"}, "--seconds 0: "},
        {{"--seconds", "-2"}, "--seconds -2: "},
        {{"--seconds", "six"}, "--seconds six: "},
        {{"--seconds", "nan"}, "--seconds nan: "},
        {{"--seconds", "0.001"}, "is not one frame"},
        {{"--fps", "0"}, "--fps 0: not a whole number from 1 to 240"},
        {{"--fps", "241"}, "--fps 241: "},
        {{"--fps", "29.97"}, "--fps 29.97: "},
        {{"--pointer", "circle"}, "unknown pointer mode"},
        {{"--pointer", "still:5"}, "--pointer still:5: "},
        {{"--pointer", tmp + "/none.path"}, "cannot read it"},
        {{"--pointer", tmp + "/malformed.path"}, "malformed.path:2: expected \"t x y\""},
        {{"--pointer", tmp + "/backwards.path"}, "backwards.path:2: time 0.5 is not after"},
        {{"--pointer", tmp + "/same-time.path"}, "same-time.path:3: time 0.5 is not after"},
        {{"--pointer", tmp + "/empty.path"}, "holds no point"},
        {{"--pointer", tmp + "/nul.path"}, "nul.path:1: expected \"t x y\""},
        {{"--scale", "0"}, "--scale 0: "},
        {{"--scale", "1.5"}, "--scale 1.5: "},
        {{"--seed", "seven"}, "--seed seven: not a whole number from -2147483648 to 2147483647"},
        {{"--seed", "1.5"}, "--seed 1.5: "},
        {{"--seed", "2147483648"}, "--seed 2147483648: "},
        {{"--seed", "-2147483649"}, "--seed -2147483649: "},
        {{"--seed", ""}, "--seed : "},
        // Numbers are taken as written: a space on either side is refused.
        {{"--seed", " 5"}, "--seed  5: "},
        {{"--seed", "5 "}, "--seed 5 : "},
        {{"--seconds", " 1"}, "--seconds  1: "},
        {{"--seconds", "1 "}, "--seconds 1 : "},
        {{"--fps", " 30"}, "--fps  30: "},
        {{"--fps", "30 "}, "--fps 30 : "},
        {{"--scale", "\t0.5"}, "--scale \t0.5: "},
        {{"--scale", "0.5 "}, "--scale 0.5 : "},
        {{"--pointer", "still: 5,6"}, "--pointer still: 5,6: "},
        {{"--pointer", "still:5, 6"}, "--pointer still:5, 6: "},
        {{"--pointer", "still:5 ,6"}, "--pointer still:5 ,6: "},
        {{"--pointer", "still:5,6 "}, "--pointer still:5,6 : "},
        {{"--out", tmp + "/a-file"}, "not a folder"},
        {{"--out", tmp + "/a-file/below"}, "cannot make the folder"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--fps"}, "--fps needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--out", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = record(kMouse, args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(r.exitCode(), 2) << shown;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "said: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << "said: " << r.err;
        EXPECT_TRUE(r.out.empty()) << shown;
        EXPECT_FALSE(exists(out)) << shown << "wrote " << out;
    }
}

// A path file is bounded: 16 MiB, 1,000,000 lines, 4096 bytes a line. Past
// a bound it is refused in one line, with status 2 and nothing written, and
// it is read no further: a device or a pipe that never ends is refused as
// soon as it passes one, holding no more memory than a refusal of any value.
TEST_F(RecorderTest, PointerFilePastItsBoundsIsRefusedAtOnce) {
    const std::string big = tmp + "/big.path";  // sparse: it costs nothing to make
    writeFile(big, "");
    ASSERT_EQ(truncate(big.c_str(), (16L << 20) + 1), 0);
    writeFile(tmp + "/lines.path", std::string(1000001, '\n'));
    writeFile(tmp + "/long-line.path", "#" + std::string(4096, '-') + "\n0 10 10\n");
    // An endless pipe of comment lines of 101 bytes: within the line bound,
    // and 16 MiB of them are fewer than 1,000,000.
    const std::string fifo = tmp + "/endless.path";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string pointer;
        const char* says;
        bool bPipe;  // fed by an endless writer
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero:1: a line of more than 4096 bytes", false},
        {big, "big.path: more than 16777216 bytes (16 MiB)", false},
        {fifo, "endless.path: more than 16777216 bytes (16 MiB)", true},
        {tmp + "/lines.path", "lines.path:1000001: more than 1000000 lines", false},
        {tmp + "/long-line.path", "long-line.path:1: a line of more than 4096 bytes", false},
    };
    const std::string out = tmp + "/out";
    // A refused value takes 12 MB plain and 21 MB under the sanitizers; a
    // device read as one endless line took gigabytes in seconds.
    const long kMostKb = 96 << 10;
    BoundedRun plain = runBounded(kMouse, {"--fps", "0", "--out", out}, tmp, kMostKb, 60);
    ASSERT_EQ(plain.outcome.exitCode(), 2) << plain.outcome.err;
    for (const Case& c : cases) {
        harness::Process writer;
        if (c.bPipe) {
            ASSERT_TRUE(writer.start("/bin/sh", {"-c", "exec yes '# " + std::string(98, '.') + "' > " + fifo}, {}));
        }
        const BoundedRun r = runBounded(kMouse, {"--pointer", c.pointer, "--out", out}, tmp, kMostKb, 60);
        EXPECT_FALSE(r.bKilled) << c.pointer << ": still reading, holding " << r.peakKb << " KB";
        EXPECT_EQ(r.outcome.exitCode(), 2) << c.pointer;
        EXPECT_NE(r.outcome.err.find(c.says), std::string::npos) << c.pointer << " said: " << r.outcome.err;
        EXPECT_EQ(std::count(r.outcome.err.begin(), r.outcome.err.end(), '\n'), 1) << r.outcome.err;
        EXPECT_TRUE(r.outcome.out.empty()) << c.pointer;
        EXPECT_FALSE(exists(out)) << c.pointer << " wrote " << out;
        EXPECT_LT(r.peakKb, plain.peakKb + 8 * 1024) << c.pointer << " (a refused --fps: " << plain.peakKb << " KB)";
    }

    // On the bounds themselves: 1,000,000 lines, the first of 4096 bytes.
    const std::string edge = tmp + "/edge.path";
    writeFile(edge, "#" + std::string(4095, '-') + "\n" + std::string(999998, '\n') + "0 10 10");
    const Outcome r = record(kMouse, {"--seconds", "0.1", "--pointer", edge, "--out", out});
    EXPECT_EQ(r.exitCode(), 0) << r.err;
}

// GIF delays are whole centiseconds and viewers stretch those under 2 cs:
// above 50 fps one line says so, and the recording goes on.
TEST_F(RecorderTest, AboveFiftyFpsOneLineWarnsOfTheGifsDelays) {
    for (const int fps : {50, 60, 240}) {
        const Outcome r = record(kMouse, {"--seconds", "0.1", "--fps", std::to_string(fps), "--out", tmp});
        ASSERT_EQ(r.exitCode(), 0) << r.err;
        long warnings = 0;
        for (size_t at = r.err.find("warning"); at != std::string::npos; at = r.err.find("warning", at + 1))
            warnings++;
        EXPECT_EQ(warnings, fps > 50 ? 1 : 0) << r.err;
        if (fps > 50) {
            EXPECT_NE(r.err.find("mousesketch-record: warning: at --fps " + std::to_string(fps) + " "),
                      std::string::npos) << r.err;
        }
    }
}

TEST_F(RecorderTest, Mp4IsH264InYuv420pWithEveryFrameAndNeedsFfmpeg) {
    // Without ffmpeg on PATH: told at once, nothing written.
    const Outcome without = record(kMouse, {"--mp4", "--out", tmp + "/none"}, {"PATH=" + tmp});
    EXPECT_EQ(without.exitCode(), 2);
    EXPECT_NE(without.err.find("--mp4 needs ffmpeg"), std::string::npos) << without.err;
    EXPECT_FALSE(exists(tmp + "/none"));

    const Outcome r = record(kMouse, {"--seconds", "1", "--mp4", "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    harness::Process probe;
    ASSERT_TRUE(probe.start("/usr/bin/ffprobe",
                            {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                             "stream=codec_name,pix_fmt,width,height,nb_read_frames", "-of", "default=nw=1",
                             tmp + "/mousesketch.mp4"},
                            {}))
        << "ffprobe (Debian's ffmpeg package; make test installs it): " << probe.error();
    ASSERT_TRUE(probe.wait(60));
    EXPECT_EQ(probe.output(), "codec_name=h264\nwidth=1024\nheight=768\npix_fmt=yuv420p\nnb_read_frames=30\n")
        << probe.errorOutput();
}

// The video's frames, decoded, are the frames read back, in order, upright
// and in their colours, within what H.264 in yuv420p keeps: the shapes
// example, whose background is not grey, whose ring moves with the pointer
// and whose star points up.
TEST_F(RecorderTest, Mp4FramesAreTheFramesReadBackInOrderUprightAndInColour) {
    const int w = 800, h = 600, frames = 30;
    const Outcome r = record(MOUSESKETCH_SHAPES_RECORDER, {"--seconds", "1", "--frames", "--mp4", "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    harness::Process decode;
    ASSERT_TRUE(decode.start("/usr/bin/ffmpeg", {"-v", "error", "-i", tmp + "/mousesketch-shapes.mp4", "-f",
                                                 "rawvideo", "-pix_fmt", "rgb24", "-"},
                             {}))
        << decode.error();
    ASSERT_TRUE(decode.wait(60));
    const std::string video = decode.output();
    const size_t frameBytes = static_cast<size_t>(w) * h * 3, pixels = static_cast<size_t>(w) * h;
    ASSERT_EQ(video.size(), frames * frameBytes) << decode.errorOutput();
    std::vector<std::string> readBack;
    for (int k = 0; k < frames; k++) {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05d.png", k);
        const Bitmap png(FreeImage_Load(FIF_PNG, (tmp + name).c_str()));
        ASSERT_NE(png.dib, nullptr) << name;
        readBack.push_back(topDownRgb(png.dib));
    }
    // Colours at edges shift in yuv420p's shared chroma: of the pixels, 0.1 %
    // differ by more than 64 in a channel. Turned upside down, red and blue
    // swapped, or a frame late, 0.2 to 6 % do.
    const double kMostDiffering = 0.005;
    for (int k = 0; k < frames; k++) {
        const char* decoded = video.data() + k * frameBytes;
        const double same = shareDiffering(decoded, readBack[k].data(), pixels, 64);
        EXPECT_LT(same, kMostDiffering) << "frame " << k;
        for (const int j : {k - 1, k + 1}) {
            if (j < 0 || j >= frames) continue;
            EXPECT_LT(same, shareDiffering(decoded, readBack[j].data(), pixels, 64))
                << "frame " << k << " of the video is closer to frame " << j << " read back";
        }
    }
}

// --- Interrupts ---

class RecorderInterrupt : public RecorderTest, public testing::WithParamInterface<int> {};

// Interrupted while it records a video too: the earlier outputs stay, the
// work folder goes, and so does everything it started: ffmpeg was reaped by
// the recorder itself (this test process takes in the recorder's orphans,
// and none comes). It starts no X server.
TEST_P(RecorderInterrupt, LeavesEarlierOutputsNoWorkFolderAndNothingRunning) {
    const int sig = GetParam();
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const Outcome earlier = record(kMouse, {"--seconds", "0.5", "--out", tmp});
    ASSERT_EQ(earlier.exitCode(), 0) << earlier.err;
    const std::string gif = readFile(tmp + "/mousesketch.gif"), png = readFile(tmp + "/mousesketch.png"),
                      lines = readFile(tmp + "/mousesketch.stdout");

    auto p = start(kMouse, {"--seconds", "600", "--mp4", "--out", tmp});
    // Mid-recording: frames are being encoded into the work folder.
    std::string work;
    ASSERT_TRUE(harness::waitUntil(
        [&] {
            for (const std::string& e : entries(tmp))
                if (e[0] == '.') work = tmp + "/" + e;
            struct stat st;
            return !work.empty() && stat((work + "/mousesketch.gif").c_str(), &st) == 0 && st.st_size > 20000;
        },
        60))
        << p->errorOutput();
    EXPECT_TRUE(childrenNamed(p->pid(), "Xvfb").empty()) << "the recorder started an X server";
    const std::vector<pid_t> videos = childrenNamed(p->pid(), "ffmpeg");
    ASSERT_EQ(videos.size(), 1u) << "no ffmpeg of the recorder's";

    kill(p->pid(), sig);
    const Outcome r = finish(*p);
    EXPECT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(r.exitCode(), 128 + sig);
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(tmp + "/mousesketch.gif") == gif);
    EXPECT_TRUE(readFile(tmp + "/mousesketch.png") == png);
    EXPECT_TRUE(readFile(tmp + "/mousesketch.stdout") == lines);
    EXPECT_EQ(entries(tmp).size(), 3u) << "the work folder is left";
    int status;
    const pid_t got = waitpid(videos[0], &status, WNOHANG);
    EXPECT_EQ(got, -1) << "ffmpeg was left to be reaped by someone else";
    if (got == 0) waitpid(videos[0], &status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, RecorderInterrupt, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// --- Work folders left behind ---

// A recorder killed with SIGKILL cannot remove its work folder; the next
// recording into the same --out does, once the lock its owner held has gone
// with it, and leaves a live recorder's folder and every look-alike alone.
TEST_F(RecorderTest, WorkFolderOfAKilledRecorderIsRemovedByTheNextOnly) {
    enum class Kind { Folder, NoLock, LinkToFolder, File, LockIsLink, LockIsFolder, LockIsFifo };
    struct Planted {
        std::string name;
        Kind kind;
        bool bStale;  // a work folder nobody holds: the next recording removes it
    };
    const Planted planted[] = {
        {".mousesketch-shapes-record-Ab3xY9", Kind::Folder, true},  // another sketch's
        {".mousesketch-record-Ab3xY", Kind::Folder, false},          // not mkdtemp's six characters
        {".mousesketch-record-Ab3xY9z", Kind::Folder, false},
        {".mousesketch-record-Ab3_Y9", Kind::Folder, false},
        {"mousesketch-record-Ab3xY9", Kind::Folder, false},           // not hidden
        {".-record-Ab3xY9", Kind::Folder, false},                     // no sketch's name
        {".mousesketch-record-NoLock", Kind::NoLock, false},
        {".mousesketch-record-Linked", Kind::LinkToFolder, false},
        {".mousesketch-record-IsFile", Kind::File, false},
        {".mousesketch-record-LinkLk", Kind::LockIsLink, false},
        {".mousesketch-record-DirLck", Kind::LockIsFolder, false},
        {".mousesketch-record-FifoLk", Kind::LockIsFifo, false},
    };
    const std::string out = tmp + "/out", elsewhere = tmp + "/elsewhere";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    writeFile(elsewhere + "/lock", "");  // free: nobody holds it
    std::vector<std::vector<std::string>> before;
    for (const Planted& p : planted) {
        const std::string path = out + "/" + p.name;
        if (p.kind == Kind::File) {
            writeFile(path, "");
        } else if (p.kind == Kind::LinkToFolder) {
            ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            writeFile(path + "/mousesketch.gif", "GIF89a");
            const std::string lock = path + "/lock";
            int made = 0;
            switch (p.kind) {
            case Kind::Folder: writeFile(lock, ""); break;
            case Kind::LockIsLink: made = symlink((elsewhere + "/lock").c_str(), lock.c_str()); break;
            case Kind::LockIsFolder: made = mkdir(lock.c_str(), 0700); break;
            case Kind::LockIsFifo: made = mkfifo(lock.c_str(), 0600); break;
            default: break;  // NoLock
            }
            ASSERT_EQ(made, 0) << p.name;
        }
        before.push_back(tree(path));
    }
    const std::vector<std::string> elsewhereBefore = tree(elsewhere);
    const auto isPlanted = [&](const std::string& name) {
        return std::any_of(std::begin(planted), std::end(planted), [&](const Planted& p) { return p.name == name; });
    };
    const auto checkPlanted = [&](const char* when) {
        for (size_t i = 0; i < std::size(planted); i++) {
            const std::vector<std::string> now = tree(out + "/" + planted[i].name);
            EXPECT_EQ(now, planted[i].bStale ? std::vector<std::string>{} : before[i]) << planted[i].name << " " << when;
        }
        EXPECT_EQ(tree(elsewhere), elsewhereBefore) << when;
    };

    // A long recording, live: a second one into the same --out leaves its folder.
    auto live = start(kMouse, {"--seconds", "600", "--out", out});
    std::string work;
    ASSERT_TRUE(harness::waitUntil(
        [&] {
            for (const std::string& e : entries(out))
                if (e.compare(0, 20, ".mousesketch-record-") == 0 && !isPlanted(e)) work = out + "/" + e;
            struct stat st;
            return !work.empty() && stat((work + "/mousesketch.gif").c_str(), &st) == 0 && st.st_size > 20000;
        },
        60))
        << live->errorOutput();
    const Outcome second = record(kMouse, {"--seconds", "0.2", "--out", out});
    ASSERT_EQ(second.exitCode(), 0) << second.err;
    EXPECT_TRUE(live->running()) << live->errorOutput();
    EXPECT_TRUE(exists(work + "/lock")) << "a live recorder's work folder was removed";
    checkPlanted("after a recording beside a live one");

    // Killed: its folder stays until the next recording.
    kill(live->pid(), SIGKILL);
    const Outcome killed = finish(*live);
    ASSERT_TRUE(WIFSIGNALED(killed.status));
    ASSERT_TRUE(exists(work + "/mousesketch.gif"));
    const Outcome third = record(kMouse, {"--seconds", "0.2", "--out", out});
    ASSERT_EQ(third.exitCode(), 0) << third.err;
    EXPECT_FALSE(exists(work)) << "the killed recorder's work folder is left";
    checkPlanted("after the killed one");
    std::vector<std::string> left = entries(out);
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"mousesketch.gif", "mousesketch.png", "mousesketch.stdout"};
    for (const Planted& p : planted)
        if (!p.bStale) want.push_back(p.name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want) << "the outputs and the look-alikes, nothing more";
}

// --- The pointer, through the dispatch ---

// The minimal example draws its disc at mouseX, mouseY: the recorder's
// pointer reaches them as a person's would.
TEST_F(RecorderTest, PointerFollowsItsPathIntoTheSketch) {
    const uint32_t blue = 0x285AC8, grey = 0xC8C8C8;
    writeFile(tmp + "/line.path", "# t x y\n0 100 100\n1 300 200\n");
    writeFile(tmp + "/turn.path", "0 100 100\n0.5 200 100\n1.5 200 300\n");
    struct Case {
        std::string pointer, seconds, fps;
        int x, y;  // the disc's centre in the last frame
    };
    const Case cases[] = {
        {"still:200,150", "0.5", "30", 200, 150},
        // From (100, 100) at 0 s to (300, 200) at 1 s; the last of five
        // frames at 10 fps is at 0.4 s: (180, 140).
        {tmp + "/line.path", "0.5", "10", 180, 140},
        // The second leg runs from 0.5 s to 1.5 s; the last of 11 frames,
        // at 1 s, is half-way along it, from (200, 100) to (200, 300).
        {tmp + "/turn.path", "1.1", "10", 200, 200},
    };
    for (const Case& c : cases) {
        const std::string out = tmp + "/" + c.seconds + "-" + c.fps;
        const Outcome r = record(MOUSESKETCH_MINIMAL_RECORDER,
                                 {"--seconds", c.seconds, "--fps", c.fps, "--pointer", c.pointer, "--out", out});
        ASSERT_EQ(r.exitCode(), 0) << r.err;
        const Bitmap last(FreeImage_Load(FIF_PNG, (out + "/mousesketch-minimal.png").c_str()));
        ASSERT_NE(last.dib, nullptr);
        EXPECT_EQ(pixel(last.dib, c.x, c.y), blue) << c.pointer;
        EXPECT_EQ(pixel(last.dib, c.x + 25, c.y), blue) << c.pointer;
        EXPECT_EQ(pixel(last.dib, c.x + 35, c.y), grey) << c.pointer;
        EXPECT_EQ(pixel(last.dib, 100, 100), grey) << c.pointer << ": the disc is not where the path began";
    }
}

// The shapes example's listener counts updates and prints every 30th with
// the sketch's clock: on the recorder's clock the 30th comes before frame 29,
// at floor(29 * 1000 / 30) = 966 ms.
TEST_F(RecorderTest, ExampleListenerSeesTheExactClock) {
    const Outcome r = record(MOUSESKETCH_SHAPES_RECORDER, {"--seconds", "2", "--out", tmp});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    EXPECT_EQ(readFile(tmp + "/mousesketch-shapes.stdout"), "update 30 at 0.966 s\nupdate 60 at 1.966 s\n");
    FIMULTIBITMAP* gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, (tmp + "/mousesketch-shapes.gif").c_str(), FALSE, TRUE, TRUE);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(FreeImage_GetPageCount(gif), 60);
    FreeImage_CloseMultiBitmap(gif);
}

// --- Without a display ---

// No X server anywhere to be found: no Xvfb on PATH (only ffmpeg, for the
// video), no DISPLAY. The recording is made all the same, the video too.
TEST_F(RecorderTest, RecordsWithNoXServerOnPathAndNoDisplay) {
    const std::string bin = tmp + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0777), 0);
    const std::string ffmpeg = harness::findOnPath("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg (make test installs it)";
    ASSERT_EQ(symlink(ffmpeg.c_str(), (bin + "/ffmpeg").c_str()), 0);
    ASSERT_EQ(entries(bin), std::vector<std::string>{"ffmpeg"});
    const Outcome r = record("/usr/bin/env", {"-u", "DISPLAY", "PATH=" + bin, kMouse, "--seconds", "1", "--mp4",
                                              "--pointer", "still:300,200", "--out", tmp + "/out"});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    for (const char* file : {"mousesketch.gif", "mousesketch.png", "mousesketch.stdout", "mousesketch.mp4"})
        EXPECT_FALSE(readFile(tmp + "/out/" + file).empty()) << file;
    EXPECT_EQ(readFile(tmp + "/out/mousesketch.stdout"), [] {
        std::string lines;
        for (int k = 0; k < 30; k++) lines += tailLines(k * 1000 / 30);
        return lines;
    }());
}

// --- Linking ---

// Each readelf -d NEEDED name of `binary`, one a line; nm -C's symbols.
std::string dynamicNeeds(const std::string& binary) {
    harness::Process readelf;
    EXPECT_TRUE(readelf.start("/usr/bin/readelf", {"-d", binary}, {})) << readelf.error();
    EXPECT_TRUE(readelf.wait(60));
    std::string needs;
    std::istringstream lines(readelf.output());
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("Shared library: [");
        if (at != std::string::npos) needs += line.substr(at + 17, line.find(']', at) - at - 17) + "\n";
    }
    return needs;
}
std::string symbolsOf(const std::string& binary) {
    harness::Process nm;
    EXPECT_TRUE(nm.start("/usr/bin/nm", {"-C", binary}, {})) << nm.error();
    EXPECT_TRUE(nm.wait(60));
    return nm.output();
}

// The production executable carries no recording code and draws through
// GLUT; the recorder draws through OSMesa before any other GL library, with
// neither GLUT nor X, and takes over nothing of anyone else's at link time.
TEST(RecorderLinking, RecordersAloneCarryTheRecorderWithNeitherGlutNorXNorWraps) {
    const std::string sketchSymbols = symbolsOf(MOUSESKETCH_BINARY), recorderSymbols = symbolsOf(kMouse);
    ASSERT_FALSE(sketchSymbols.empty());
    ASSERT_FALSE(recorderSymbols.empty());
    EXPECT_EQ(sketchSymbols.find("recorder::"), std::string::npos);
    EXPECT_NE(recorderSymbols.find(" T recorder::start()"), std::string::npos);
    EXPECT_EQ(recorderSymbols.find("__wrap_"), std::string::npos);
    EXPECT_EQ(recorderSymbols.find("glut"), std::string::npos);

    const std::string sketchNeeds = dynamicNeeds(MOUSESKETCH_BINARY), recorderNeeds = dynamicNeeds(kMouse);
    EXPECT_NE(sketchNeeds.find("libglut.so"), std::string::npos) << sketchNeeds;
    EXPECT_LT(recorderNeeds.find("libOSMesa.so"), recorderNeeds.find("libGLU.so")) << "OSMesa first:\n"
                                                                                   << recorderNeeds;
    for (const char* library : {"libglut.so", "libGL.so", "libOpenGL.so", "libGLX.so", "libX11.so", "libxcb.so"})
        EXPECT_EQ(recorderNeeds.find(library), std::string::npos) << library << " in\n" << recorderNeeds;
}

}  // namespace
