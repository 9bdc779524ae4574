// The recorders (NAME-record) run as their users run them: their outputs
// read back with FreeImage, the mouse's lines checked against the tail's
// formula at the exact times, bad input, two recordings at once, interrupts.
#include "Files.h"
#include "Process.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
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
    auto a = start(MOUSESKETCH_GENERATIVE_RECORDER, {"--seconds", "1", "--out", tmp + "/a"});
    auto b = start(MOUSESKETCH_GENERATIVE_RECORDER, {"--seconds", "1", "--out", tmp + "/b"});
    const Outcome ra = finish(*a), rb = finish(*b);
    ASSERT_EQ(ra.exitCode(), 0) << ra.err;
    ASSERT_EQ(rb.exitCode(), 0) << rb.err;
    for (const char* ext : {".gif", ".png", ".stdout"}) {
        const std::string first = readFile(tmp + "/a/" + name + ext);
        EXPECT_TRUE(first == readFile(tmp + "/b/" + name + ext)) << ext << " differs between two runs";
    }
    const Bitmap last(FreeImage_Load(FIF_PNG, (tmp + "/a/" + name + ".png").c_str()));
    ASSERT_NE(last.dib, nullptr);
    long letters = 0;
    for (int y = 8; y < 48; y++)
        for (int x = 8; x < 328; x++) letters += pixel(last.dib, x, y) == 0xFFFFFFu;
    EXPECT_GT(letters, 300) << "the text panel";
    EXPECT_EQ(pixel(last.dib, 10, 10), 0u);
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
    writeFile(tmp + "/empty.path", "# no points\n\n");
    writeFile(tmp + "/a-file", "");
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
        {{"--pointer", tmp + "/empty.path"}, "holds no point"},
        {{"--scale", "0"}, "--scale 0: "},
        {{"--scale", "1.5"}, "--scale 1.5: "},
        {{"--seed", "seven"}, "--seed seven: not a whole number from -2147483648 to 2147483647"},
        {{"--seed", "1.5"}, "--seed 1.5: "},
        {{"--seed", "2147483648"}, "--seed 2147483648: "},
        {{"--seed", "-2147483649"}, "--seed -2147483649: "},
        {{"--seed", ""}, "--seed : "},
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

// --- Interrupts ---

class RecorderInterrupt : public RecorderTest, public testing::WithParamInterface<int> {};

TEST_P(RecorderInterrupt, LeavesEarlierOutputsNoWorkFolderAndNoXServer) {
    const int sig = GetParam();
    const Outcome earlier = record(kMouse, {"--seconds", "0.5", "--out", tmp});
    ASSERT_EQ(earlier.exitCode(), 0) << earlier.err;
    const std::string gif = readFile(tmp + "/mousesketch.gif"), png = readFile(tmp + "/mousesketch.png"),
                      lines = readFile(tmp + "/mousesketch.stdout");

    auto p = start(kMouse, {"--seconds", "600", "--out", tmp});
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
    // Its X server: the Xvfb child of the recorder.
    pid_t server = -1;
    for (const std::string& e : entries("/proc")) {
        if (e.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile("/proc/" + e + "/stat");
        int ppid = 0;
        if (stat.find("(Xvfb)") != std::string::npos &&
            sscanf(stat.c_str() + stat.rfind(')') + 2, "%*c %d", &ppid) == 1 && ppid == p->pid())
            server = std::stoi(e);
    }
    ASSERT_GT(server, 0) << "no Xvfb of the recorder's";

    kill(p->pid(), sig);
    const Outcome r = finish(*p);
    EXPECT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(r.exitCode(), 128 + sig);
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(tmp + "/mousesketch.gif") == gif);
    EXPECT_TRUE(readFile(tmp + "/mousesketch.png") == png);
    EXPECT_TRUE(readFile(tmp + "/mousesketch.stdout") == lines);
    EXPECT_EQ(entries(tmp).size(), 3u) << "the work folder is left";
    EXPECT_FALSE(exists("/proc/" + std::to_string(server))) << "its X server still runs";
}

INSTANTIATE_TEST_SUITE_P(Signals, RecorderInterrupt, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// --- The pointer, through the dispatch ---

// The minimal example draws its disc at mouseX, mouseY: the recorder's
// pointer reaches them as a person's would.
TEST_F(RecorderTest, PointerFollowsItsPathIntoTheSketch) {
    const uint32_t blue = 0x285AC8, grey = 0xC8C8C8;
    writeFile(tmp + "/line.path", "# t x y\n0 100 100\n1 300 200\n");
    struct Case {
        std::string pointer, fps;
        int x, y;  // the disc's centre in the last frame
    };
    const Case cases[] = {
        {"still:200,150", "30", 200, 150},
        // From (100, 100) at 0 s to (300, 200) at 1 s; the last of five
        // frames at 10 fps is at 0.4 s: (180, 140).
        {tmp + "/line.path", "10", 180, 140},
    };
    for (const Case& c : cases) {
        const std::string out = tmp + "/" + c.fps;
        const Outcome r = record(MOUSESKETCH_MINIMAL_RECORDER,
                                 {"--seconds", "0.5", "--fps", c.fps, "--pointer", c.pointer, "--out", out});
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

// The production executables carry no recording code: the recorder's wraps
// are linked into NAME-record only.
TEST(RecorderLinking, OnlyTheRecordersCarryTheWraps) {
    for (const auto& binary : {std::make_pair(std::string(MOUSESKETCH_BINARY), false),
                               std::make_pair(kMouse, true)}) {
        harness::Process nm;
        ASSERT_TRUE(nm.start("/usr/bin/nm", {binary.first}, {})) << nm.error();
        ASSERT_TRUE(nm.wait(60));
        const std::string symbols = nm.output();
        ASSERT_FALSE(symbols.empty()) << nm.errorOutput();
        EXPECT_EQ(symbols.find(" T __wrap_main") != std::string::npos, binary.second) << binary.first;
        EXPECT_EQ(symbols.find(" T __wrap_gettimeofday") != std::string::npos, binary.second) << binary.first;
    }
}

}  // namespace
