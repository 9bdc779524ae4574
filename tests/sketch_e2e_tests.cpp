// The real sketch binary, end to end, on an X server of each test's own: the
// pointer is moved with XTest, the window's pixels are read back with
// XGetImage, the tail's lines are read from a pipe on standard output, and
// Escape is typed with XTest. Under Xvfb there is no window manager, so
// keyboard focus follows the pointer.
#include "ProgramTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using harness::kBackground;
using harness::Rgb;
using harness::Screenshot;

const int kWidth = 1024;
const int kHeight = 768;

const Rgb kHeadGrey{100, 100, 100};
const Rgb kBodyGrey{75, 75, 75};
const Rgb kPink{255, 175, 175};
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

class SketchE2ETest : public harness::ProgramTest {
protected:
    // Starts the sketch and waits until its window shows frames and its
    // output flows.
    void launchSketch() {
        launch(MOUSESKETCH_BINARY, kWidth, kHeight);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(harness::waitUntil([&] { return program->lines() >= 200; }, 20))
            << "no output; lines so far " << program->lines() << "\n" << program->errorOutput();
    }
};

// Nose and whiskers swing with the clock, which the test cannot see: look for
// one whisker angle at which every black pixel in front of the head disc lies
// on the nose or a whisker, and every whisker is drawn.
bool whiskersMatch(const Screenshot& shot, double cx, double cy) {
    const double ends[4][2] = {{22, 15}, {22, -15}, {11, 15}, {11, -15}};  // in the whisker frame
    std::vector<std::pair<double, double>> black;  // pixel centres, x >= cx + 10
    for (int row = static_cast<int>(cy) - 24; row <= static_cast<int>(cy) + 24; row++)
        for (int col = static_cast<int>(cx) + 10; col <= static_cast<int>(cx) + 30; col++)
            if (shot.pixel(col, row) == kBlack) black.push_back({col + 0.5, row + 0.5});
    if (black.empty()) return false;

    auto distToSegment = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay;
        double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0, std::fmin(1, t));
        return std::hypot(px - ax - t * dx, py - ay - t * dy);
    };
    for (double phi = -0.2; phi <= 0.2; phi += 0.0025) {
        const double c = std::cos(phi), s = std::sin(phi);
        auto place = [&](double x, double y) { return std::make_pair(cx + x * c - y * s, cy + x * s + y * c); };
        const auto nose = place(15, 0);
        bool bOk = shot.at(nose.first, nose.second) == kBlack;
        for (const auto& p : black) {
            if (!bOk) break;
            bool bExplained = std::hypot(p.first - nose.first, p.second - nose.second) <= 2.8;
            for (const auto& e : ends) {
                const auto end = place(e[0], e[1]);
                bExplained |= distToSegment(p.first, p.second, nose.first, nose.second, end.first, end.second) <= 1.0;
            }
            bOk = bExplained;
        }
        for (const auto& e : ends) {
            const auto end = place(e[0], e[1]);
            for (double t = 0.3; t <= 0.91 && bOk; t += 0.1) {
                const double x = nose.first + t * (end.first - nose.first);
                const double y = nose.second + t * (end.second - nose.second);
                if (x < cx + 10) continue;  // behind the searched area
                bool bNear = false;
                for (const auto& p : black) bNear |= std::hypot(p.first - x, p.second - y) <= 1.0;
                bOk = bNear;
            }
        }
        if (bOk) return true;
    }
    return false;
}

TEST_F(SketchE2ETest, SettledFigureStreamsTenLinesPerUpdateAndEscapeEnds) {
    launchSketch();
    if (HasFatalFailure()) return;

    // The window's centre: the z = 1 perspective of the figure's frames is
    // negligible there (under 0.1 px within the head).
    const int px = 512, py = 384;
    pointTo(px, py);
    // The slowest part (the tail, 4 % per update) stops moving, to the last
    // bit of a float, within some 500 updates of a move across the window.
    const long linesAtMove = program->lines();
    ASSERT_TRUE(harness::waitUntil([&] { return program->lines() >= linesAtMove + 10 * 1500; }, 60))
        << "too few updates: " << (program->lines() - linesAtMove) / 10;

    const Screenshot shot(dpy, win);
    ASSERT_TRUE(shot.valid());
    const double cx = px - 30, cy = py;  // head disc centre

    {
        SCOPED_TRACE("head disc: (100, 100, 100), radius 15, centred 30 px left of the pointer");
        int minCol = kWidth, maxCol = -1, minRow = kHeight, maxRow = -1, stray = 0;
        for (int row = 0; row < kHeight; row++)
            for (int col = 0; col < kWidth; col++) {
                if (!(shot.pixel(col, row) == kHeadGrey)) continue;
                minCol = std::min(minCol, col), maxCol = std::max(maxCol, col);
                minRow = std::min(minRow, row), maxRow = std::max(maxRow, row);
                stray += std::hypot(col + 0.5 - cx, row + 0.5 - cy) > 15.5;
            }
        EXPECT_EQ(stray, 0);
        // Pixel centres within 14.5 of the centre: columns cx-15 .. cx+14.
        EXPECT_NEAR(minCol, cx - 15, 1);
        EXPECT_NEAR(maxCol, cx + 14, 1);
        EXPECT_NEAR(minRow, cy - 15, 1);
        EXPECT_NEAR(maxRow, cy + 14, 1);
    }

    struct Sample {
        const char* what;
        double dx, dy;  // from the pointer, drawing units
        Rgb colour;
    };
    const Sample samples[] = {
        {"head disc centre", -30, 0, kHeadGrey},
        {"head disc, back", -40, -3, kHeadGrey},
        // Eyes at (-23, +-6) radius 3, pupils at (-22, +-6) radius 1.
        {"eye", -24.5, 6, kWhite},
        {"eye", -24.5, -6, kWhite},
        {"eye", -23, 4.5, kWhite},
        {"eye", -23, -7.5, kWhite},
        {"eye, in front of the pupil", -20.5, 6, kWhite},
        {"pupil", -22.5, 5.5, kBlack},
        {"pupil", -21.5, 6.5, kBlack},
        {"pupil", -22.5, -6.5, kBlack},
        {"pupil", -21.5, -5.5, kBlack},
        // Ears at (-37, +-11.25) radius 8, outside the head disc.
        {"ear", -41, 15.25, kPink},
        {"ear", -41, -15.25, kPink},
        {"ear", -37, 16.25, kPink},
        {"ear", -37, -16.25, kPink},
        // The body's rear disc covers these for every radius 20..40.
        {"body", -55, 0, kBodyGrey},
        {"body", -50, 15.5, kBodyGrey},
        {"body", -50, -15.5, kBodyGrey},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(shot.at(px + s.dx, py + s.dy), s.colour) << s.what << " at (" << s.dx << ", " << s.dy << ")";

    EXPECT_TRUE(whiskersMatch(shot, cx, cy)) << "nose and whiskers not where the head puts them";

    {
        SCOPED_TRACE("white tail behind the body");
        // The body ends at most 110 px behind the pointer, the tail's line at
        // least 150; near the body the line is bent by at most some 10 px.
        for (int dx = -148; dx <= -114; dx++) {
            int whites = 0, nearAxis = 0;
            for (int row = py - 55; row <= py + 55; row++) {
                const bool bWhite = shot.pixel(px + dx, row) == kWhite;
                whites += bWhite;
                nearAxis += bWhite && std::abs(row - py) <= 12;
            }
            EXPECT_GT(whites, 0) << "column " << dx;
            if (dx == -114) {
                EXPECT_GT(nearAxis, 0);
            }
        }
    }
    {
        SCOPED_TRACE("the tail lies under the body");
        // The tail's root sits inside the body, so its pink never shows, and
        // any white of its line is left of the body in its row. Pink and
        // white elsewhere belong to the ears and the eyes.
        auto near = [&](int col, int row, double x, double y, double r) {
            return std::hypot(col + 0.5 - (px + x), row + 0.5 - (py + y)) <= r;
        };
        int strayPink = 0, whiteOverBody = 0;
        for (int row = py - 60; row <= py + 60; row++) {
            int bodyLeft = kWidth;
            for (int col = px - 200; col < px; col++)
                if (shot.pixel(col, row) == kBodyGrey) bodyLeft = std::min(bodyLeft, col);
            for (int col = px - 200; col < px; col++) {
                const Rgb c = shot.pixel(col, row);
                if (c == kPink && !near(col, row, -37, 11.25, 8.8) && !near(col, row, -37, -11.25, 8.8)) strayPink++;
                if (c == kWhite && !near(col, row, -23, 6, 3.8) && !near(col, row, -23, -6, 3.8) && col > bodyLeft)
                    whiteOverBody++;
            }
        }
        EXPECT_EQ(strayPink, 0);
        EXPECT_EQ(whiteOverBody, 0);
    }
    {
        SCOPED_TRACE("background in front of the pointer");
        int other = 0;
        for (int row = py - 60; row <= py + 60; row++)
            for (int col = px + 2; col <= px + 80; col++) other += !(shot.pixel(col, row) == kBackground);
        EXPECT_EQ(other, 0);
    }

    escapeEndsWithZero();
    if (HasFatalFailure()) return;

    // Read at exit, after the final flush: whole updates only.
    const std::string output = program->output();
    ASSERT_FALSE(output.empty());
    ASSERT_EQ(output.back(), '\n');
    std::vector<std::string> lines;
    for (size_t start = 0; start < output.size();) {
        const size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines.size() % 10, 0u) << lines.size() << " lines";
    EXPECT_GE(lines.size(), 10u * 1500);
    const std::regex format("Y: -?[0-9]+\\.[0-9]{6} ");
    int badFormat = 0, badBlocks = 0;
    for (const std::string& l : lines) badFormat += !std::regex_match(l, format);
    EXPECT_EQ(badFormat, 0);
    // Each block of ten is one update: -k x^3 for x = 0, 10, ..., 90 with one
    // k, and the root's zero carries the sign of k.
    for (size_t b = 0; b + 10 <= lines.size() && badFormat == 0; b += 10) {
        const double last = std::atof(lines[b + 9].c_str() + 3);
        bool bOk = std::fabs(last) <= 48.3434;
        for (int i = 1; i < 9; i++)
            bOk &= std::fabs(std::atof(lines[b + i].c_str() + 3) - last * std::pow(i / 9.0, 3)) <= 1e-5;
        const bool bRootNegative = lines[b].compare(0, 4, "Y: -") == 0;
        const bool bLastNegative = lines[b + 9].compare(0, 4, "Y: -") == 0;
        bOk &= bRootNegative != bLastNegative && std::atof(lines[b].c_str() + 3) == 0;
        if (!bOk && badBlocks++ < 3) ADD_FAILURE() << "update at line " << b << ": " << lines[b] << " .. " << lines[b + 9];
    }
    EXPECT_EQ(badBlocks, 0);
}

TEST_F(SketchE2ETest, KeepsRunningWhenItsOutputReaderGoesAway) {
    launchSketch();
    if (HasFatalFailure()) return;

    program->closeOutput();
    // Some hundreds of updates write into the closed pipe.
    harness::sleepMs(1500);
    ASSERT_TRUE(program->running()) << "ended after its reader went away";

    // Still animating: the whiskers, the pulse and the tail move every frame.
    pointTo(512, 384);
    const Screenshot first(dpy, win);
    harness::sleepMs(200);
    const Screenshot second(dpy, win);
    ASSERT_TRUE(first.valid() && second.valid());
    EXPECT_FALSE(first == second);

    escapeEndsWithZero();
}

}  // namespace
