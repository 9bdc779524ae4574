// The examples end to end, each on an X server of its own: real pointer
// clicks, drags and keys through XTest, the window's pixels read back,
// standard output read at exit, and Escape; and the name every sketch gives
// GLUT.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros break it

#include "ProgramTest.h"

#include <X11/keysym.h>

#include <FreeImage.h>

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

namespace {

using harness::Rgb;
using harness::Screenshot;

using ExampleTest = harness::ProgramTest;
using harness::sleepMs;

TEST_F(ExampleTest, MinimalDrawsItsDiscAtThePointer) {
    launch(MOUSESKETCH_EXAMPLE_MINIMAL, 640, 480);
    if (HasFatalFailure()) return;
    const Rgb blue{40, 90, 200};

    for (const auto& at : {std::make_pair(200, 150), std::make_pair(450, 300)}) {
        pointTo(at.first, at.second);
        sleepMs(300);
        const Screenshot shot(dpy, win);
        ASSERT_TRUE(shot.valid());
        const int x = at.first, y = at.second;
        EXPECT_EQ(shot.pixel(x, y), blue) << "centre " << x << "," << y;
        EXPECT_EQ(shot.pixel(x + 25, y), blue);
        EXPECT_EQ(shot.pixel(x, y - 25), blue);
        EXPECT_EQ(shot.pixel(x + 35, y), harness::kBackground);
        EXPECT_EQ(shot.pixel(x, y + 35), harness::kBackground);
    }
    // The first place is background again: the disc moved, nothing trails.
    const Screenshot shot(dpy, win);
    EXPECT_EQ(shot.pixel(200, 150), harness::kBackground);

    escapeEndsWithZero();
}

// The star stands still with the pointer on the window's middle column
// (ofMap gives 0 degrees per update there), so its pixels can be read.
TEST_F(ExampleTest, ShapesDrawsItsShapesAndItsListenerSeesTheEvents) {
    launch(MOUSESKETCH_EXAMPLE_SHAPES, 800, 600);
    if (HasFatalFailure()) return;
    const Rgb background{30, 34, 44}, gold{250, 200, 60}, teal{60, 190, 170}, white{255, 255, 255};

    click(650, 120);
    pointTo(400, 560);
    // The star turns until the pointer's x reaches the middle, later on a
    // loaded machine: wait until two frames a tenth of a second apart agree.
    ASSERT_TRUE(harness::waitUntil(
        [&] {
            const Screenshot before(dpy, win);
            sleepMs(100);
            return before.valid() && before == Screenshot(dpy, win);
        },
        20))
        << "the star never stood still";
    {
        const Screenshot shot(dpy, win);
        ASSERT_TRUE(shot.valid());

        SCOPED_TRACE("the star: centre empty under the odd rule, five tips filled");
        const double cx = 400, cy = 300, radius = 150;
        int centreFilled = 0;
        for (int row = 300 - 45; row <= 300 + 45; row++)
            for (int col = 400 - 45; col <= 400 + 45; col++)
                if (std::hypot(col + 0.5 - cx, row + 0.5 - cy) < 0.3 * radius)
                    centreFilled += shot.pixel(col, row) != background;
        EXPECT_EQ(centreFilled, 0);
        // Around the ring through the tips: five runs of gold, background between.
        int runs = 0, other = 0;
        bool bPrevGold = false;
        for (int i = 0; i <= 720; i++) {
            const double a = i * M_PI / 360;
            const Rgb c = shot.at(cx + 0.75 * radius * std::cos(a), cy + 0.75 * radius * std::sin(a));
            const bool bGold = c == gold;
            other += !bGold && c != background;
            if (i > 0 && bGold && !bPrevGold) runs++;
            bPrevGold = bGold;
        }
        // The sweep ends where it began (i = 720): a run across the start is
        // counted once, at its rising edge.
        EXPECT_EQ(runs, 5);
        EXPECT_EQ(other, 0);
    }
    {
        const Screenshot shot(dpy, win);
        SCOPED_TRACE("the concave dart keeps its notch");
        EXPECT_EQ(shot.pixel(130, 280), teal);
        EXPECT_EQ(shot.pixel(150, 335), teal);
        EXPECT_EQ(shot.pixel(110, 335), teal);
        EXPECT_EQ(shot.pixel(130, 345), background);

        SCOPED_TRACE("the listener's dot at the click and ring at the pointer");
        EXPECT_EQ(shot.pixel(650, 120), white);
        EXPECT_EQ(shot.pixel(661, 120), background);
        EXPECT_EQ(shot.pixel(400, 560), background);  // inside the ring
        int ringWhite = 0;
        for (int col = 406; col <= 416; col++) ringWhite += shot.pixel(col, 560) == white;
        EXPECT_GT(ringWhite, 0);
    }

    // A drag moves the ring too: the listener follows mouseDragged as well.
    harness::pressButton(dpy, 1, true);
    for (int x = 420; x <= 600; x += 20) {
        harness::movePointer(dpy, win, x, 460);
        sleepMs(30);
    }
    sleepMs(300);
    {
        const Screenshot shot(dpy, win);
        SCOPED_TRACE("the ring at the pointer while the button is held");
        EXPECT_EQ(shot.pixel(600, 460), background);
        int ringWhite = 0;
        for (int col = 606; col <= 616; col++) ringWhite += shot.pixel(col, 460) == white;
        EXPECT_GT(ringWhite, 0);
        int leftBehind = 0;  // where the button went down
        for (int col = 409; col <= 416; col++) leftBehind += shot.pixel(col, 560) == white;  // past the dot there
        EXPECT_EQ(leftBehind, 0);
    }
    harness::pressButton(dpy, 1, false);

    ASSERT_TRUE(harness::tapKey(dpy, XK_c));
    sleepMs(300);
    EXPECT_EQ(Screenshot(dpy, win).pixel(650, 120), background) << "C leaves the dot";

    ASSERT_TRUE(harness::tapKey(dpy, XK_f));
    EXPECT_TRUE(sizeBecomes(server->width(), server->height())) << "F does not go full screen";
    ASSERT_TRUE(harness::tapKey(dpy, XK_f));
    EXPECT_TRUE(sizeBecomes(800, 600)) << "F again does not return to the window";

    sleepMs(1500);  // more updates for the rate
    escapeEndsWithZero();
    if (HasFatalFailure()) return;

    const std::string out = program->output();
    EXPECT_NE(out.find("pressed button 0 at 650,120\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pressed button 0 at 400,560\n"), std::string::npos) << out;
    EXPECT_NE(out.find("key 99\n"), std::string::npos);
    EXPECT_NE(out.find("key 102\nkey 102\n"), std::string::npos);
    EXPECT_NE(out.find("key 27\n"), std::string::npos);

    // Paced to 30 frames per second: a period of 33 ms, so at most 30.3
    // updates per second, and not much fewer on a busy machine.
    const std::regex updateLine("update ([0-9]+) at ([0-9.]+) s");
    long firstN = -1, lastN = -1;
    double firstT = 0, lastT = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), updateLine); it != std::sregex_iterator(); ++it) {
        const long n = std::stol((*it)[1]);
        const double t = std::stod((*it)[2]);
        if (firstN < 0) firstN = n, firstT = t;
        lastN = n, lastT = t;
    }
    ASSERT_GT(lastN, firstN) << out;
    const double rate = (lastN - firstN) / (lastT - firstT);
    EXPECT_GT(rate, 20.0);
    EXPECT_LT(rate, 31.5);
}

// The third example in a folder of its own, where S saves its PNG: the
// window's title, the text panel, the grid of noise-shaded cells with its
// background gaps, the particles, and the saved screen.
TEST_F(ExampleTest, GenerativeDrawsItsFieldParticlesAndTextAndSavesTheScreen) {
    char dir[] = "/tmp/mousesketch-generative-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);  // the program saves into its working folder, this one
    launch(MOUSESKETCH_EXAMPLE_GENERATIVE, 1024, 768);
    if (HasFatalFailure()) return;
    const Rgb background{12, 14, 22}, black{0, 0, 0}, white{255, 255, 255};

    char* title = nullptr;
    ASSERT_TRUE(harness::waitUntil(
        [&] {
            if (title) XFree(title);
            title = nullptr;
            return XFetchName(dpy, win, &title) && title && std::string(title) == "generative";
        },
        5))
        << "title: " << (title ? title : "(none)");
    XFree(title);

    pointTo(900, 700);
    sleepMs(300);
    {
        const Screenshot shot(dpy, win);
        ASSERT_TRUE(shot.valid());

        SCOPED_TRACE("the text panel: white letters on black, nothing else");
        int letters = 0, other = 0;
        for (int y = 8; y < 48; y++)
            for (int x = 8; x < 328; x++) {
                const Rgb c = shot.pixel(x, y);
                letters += c == white;
                other += c != white && c != black;
            }
        EXPECT_GT(letters, 300);
        EXPECT_EQ(other, 0);

        SCOPED_TRACE("the grid: background between the cells, shades inside");
        long gap = 0, gapBackground = 0;
        std::set<int> shades;
        for (int col = 2; col < 32; col++)
            for (int y = 60; y < 768; y++) {
                gap++;
                gapBackground += shot.pixel(col * 32, y) == background;
            }
        EXPECT_GT(gapBackground, gap * 9 / 10) << gapBackground << " of " << gap;
        int particles = 0;
        for (int row = 2; row < 24; row++)
            for (int col = 0; col < 32; col++) {
                const Rgb c = shot.pixel(col * 32 + 16, row * 32 + 16);
                if (c.red == 255) continue;  // a particle covers it
                shades.insert(c.red << 16 | c.green << 8 | c.blue);
            }
        EXPECT_GT(shades.size(), 20u) << "the field's shades";
        for (int y = 60; y < 768; y++)
            for (int x = 0; x < 1024; x++) particles += shot.pixel(x, y).red == 255;
        EXPECT_GT(particles, 400) << "particle pixels";
    }

    // The file appears in the working folder; the program names it on its
    // (block-buffered) standard output, read once it has ended.
    ASSERT_TRUE(harness::tapKey(dpy, XK_s));
    std::string saved;
    ASSERT_TRUE(harness::waitUntil(
        [&] {
            DIR* d = opendir(dir);
            if (!d) return false;
            while (dirent* e = readdir(d))
                if (std::regex_match(e->d_name, std::regex("generative-[0-9]{5}\\.png"))) saved = e->d_name;
            closedir(d);
            return !saved.empty();
        },
        10))
        << "no generative-NNNNN.png in " << dir;
    escapeEndsWithZero();
    EXPECT_NE(program->output().find("saved " + saved + "\n"), std::string::npos) << program->output();

    FIBITMAP* png = FreeImage_Load(FIF_PNG, (std::string(dir) + "/" + saved).c_str());
    ASSERT_NE(png, nullptr) << saved;
    EXPECT_EQ(FreeImage_GetWidth(png), 1024u);
    EXPECT_EQ(FreeImage_GetHeight(png), 768u);
    // The saved frame has the panel's title line and the grid's gaps.
    auto at = [&](int x, int y) {
        RGBQUAD q;
        FreeImage_GetPixelColor(png, x, 767 - y, &q);
        return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
    };
    int letters = 0;
    for (int y = 8; y < 28; y++)
        for (int x = 8; x < 328; x++) letters += at(x, y) == white;
    EXPECT_GT(letters, 150);
    EXPECT_EQ(at(10, 10), black);
    EXPECT_TRUE(at(32 * 10, 32 * 20 + 5).red == 255 || at(32 * 10, 32 * 20 + 5) == background);
    FreeImage_Unload(png);
    unlink((std::string(dir) + "/" + saved).c_str());
    rmdir(dir);
}

// freeglut's messages name the program: GLUT is given the program's own name
// and nothing of its command line (where "-display" would be obeyed).
TEST_F(ExampleTest, GlutKnowsEachProgramByItsNameAndNotItsArguments) {
    std::string absent;  // a display no server answers
    for (int n = 900; n < 1000 && absent.empty(); n++)
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0) absent = ":" + std::to_string(n);
    ASSERT_FALSE(absent.empty());
    const std::pair<const char*, const char*> programs[] = {{MOUSESKETCH_BINARY, "mousesketch"},
                                                            {MOUSESKETCH_EXAMPLE_MINIMAL, "mousesketch-minimal"}};
    for (const auto& binary : programs) {
        harness::Process p;
        ASSERT_TRUE(p.start(binary.first, {"-display", server->name()}, {"DISPLAY=" + absent},
                            harness::Output::DevNull))
            << p.error();
        ASSERT_TRUE(p.wait(10)) << binary.second << " still runs: GLUT was given its command line";
        EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 1) << p.status();
        const std::string said =
            "freeglut (" + std::string(binary.second) + "): failed to open display '" + absent + "'\n";
        EXPECT_NE(p.errorOutput().find(said), std::string::npos) << p.errorOutput();
    }
}

}  // namespace
