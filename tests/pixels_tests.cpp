// ofPixels without GL: allocation within the image limits and its one error
// line, every pixel's bytes where the layout puts them, colours in and out of
// each channel count, positions at the edges and outside, copies and moves.
#include "ofPixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// getColor's components, which must be whole numbers 0..255.
Rgba colorAt(const ofPixels& p, int x, int y) {
    const ofColor c = p.getColor(x, y);
    for (float v : {c.red, c.green, c.blue, c.alpha}) {
        EXPECT_TRUE(v >= 0 && v <= 255 && v == std::floor(v)) << "component " << v << " at " << x << "," << y;
    }
    return Rgba{static_cast<int>(c.red), static_cast<int>(c.green), static_cast<int>(c.blue),
                static_cast<int>(c.alpha)};
}

std::vector<unsigned char> bytesOf(const ofPixels& p) {
    const unsigned char* d = p.getData();
    return d ? std::vector<unsigned char>(d, d + static_cast<size_t>(p.getWidth()) * p.getHeight() *
                                                     p.getNumChannels())
             : std::vector<unsigned char>();
}

testing::AssertionResult isEmpty(const ofPixels& p) {
    if (p.isAllocated() || p.getWidth() != 0 || p.getHeight() != 0 || p.getNumChannels() != 0 || p.getData()) {
        return testing::AssertionFailure() << "not empty: " << p.getWidth() << " x " << p.getHeight() << " x "
                                           << p.getNumChannels() << (p.getData() ? ", with data" : "");
    }
    return testing::AssertionSuccess();
}

// Pixels of w x h x c where every byte is its own index plus 1 (mod 256): a byte out of place shows.
ofPixels numbered(int w, int h, int c) {
    ofPixels p;
    p.allocate(w, h, c);
    for (size_t i = 0; i < bytesOf(p).size(); i++) p.getData()[i] = static_cast<unsigned char>(i + 1);
    return p;
}

// --- Allocation ---

TEST(PixelsTest, AllocateMakesZeroedPixelsOfTheSizeAndChannelsAsked) {
    struct Case {
        int w, h, c;
    };
    // 16384 x 4096 is 64 Mi pixels: the largest count, at one byte a pixel.
    for (const Case c : {Case{1, 1, 1}, Case{7, 3, 3}, Case{5, 9, 4}, Case{32768, 1, 4}, Case{1, 32768, 3},
                         Case{16384, 4096, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.c);
        ofPixels p = numbered(3, 3, 4);  // allocated before: every byte non-zero
        testing::internal::CaptureStdout();
        p.allocate(c.w, c.h, c.c);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(p.isAllocated());
        EXPECT_EQ(p.getWidth(), c.w);
        EXPECT_EQ(p.getHeight(), c.h);
        EXPECT_EQ(p.getNumChannels(), c.c);
        const std::vector<unsigned char> bytes = bytesOf(p);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(c.w) * c.h * c.c);
        size_t nonZero = 0;
        for (unsigned char b : bytes) nonZero += b != 0;
        EXPECT_EQ(nonZero, 0u);
    }
    ofPixels again = numbered(4, 4, 4);
    again.allocate(4, 4, 4);  // the same size again: zeroed, not kept
    EXPECT_EQ(bytesOf(again), std::vector<unsigned char>(64, 0));
}

// Refused in one line naming the call and the size asked for; the pixels
// are empty after, whatever they held.
TEST(PixelsTest, AllocateRefusesBadSizesAndChannelsInOneLine) {
    struct Case {
        int w, h, c;
        const char* reason;
    };
    const char* const kSide = "a side is not positive";
    const char* const kLimit = "over the limit of 32768 a side and 256 MiB of RGBA pixels";
    const char* const kChannels = "pixels have 1, 3 or 4";
    const Case cases[] = {
        {0, 5, 4, kSide},           {5, 0, 4, kSide},
        {-1, 5, 4, kSide},          {INT_MIN, INT_MIN, 4, kSide},
        {32769, 1, 4, kLimit},      {1, 32769, 1, kLimit},
        {16384, 4097, 1, kLimit},   // one row over 64 Mi pixels, 64 MiB at one channel: the limit counts pixels
        {8193, 8192, 4, kLimit},    {INT_MAX, INT_MAX, 4, kLimit},
        {5, 5, 0, kChannels},       {5, 5, 2, kChannels},
        {5, 5, 5, kChannels},       {5, 5, -4, kChannels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.c);
        ofPixels p = numbered(3, 3, 4);
        testing::internal::CaptureStdout();
        p.allocate(c.w, c.h, c.c);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string line = "OF_ERROR: ofPixels::allocate: cannot allocate " + std::to_string(c.w) + " x " +
                                 std::to_string(c.h) + " pixels";
        EXPECT_EQ(out.rfind(line, 0), 0u) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        EXPECT_TRUE(isEmpty(p));
    }
}

// --- Pixels ---

// Every pixel of each channel count, the corners among them, goes to and
// comes from the bytes the layout gives it, and no other byte changes.
TEST(PixelsTest, EachPixelIsItsChannelsBytesRowsTopDown) {
    const int w = 5, h = 3;
    for (const int c : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << c << " channels");
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                ofPixels p = numbered(w, h, c);
                std::vector<unsigned char> want = bytesOf(p);
                const size_t at = (static_cast<size_t>(y) * w + x) * c;
                const Rgba before = c == 1 ? Rgba{want[at], want[at], want[at], 255}
                                           : Rgba{want[at], want[at + 1], want[at + 2], c == 4 ? want[at + 3] : 255};
                EXPECT_EQ(colorAt(p, x, y), before) << "pixel " << x << "," << y;
                p.setColor(x, y, ofColor(10, 10, 10, 20));  // a grey: its level in one channel
                for (int k = 0; k < c; k++) want[at + k] = k == 3 ? 20 : 10;
                EXPECT_EQ(bytesOf(p), want) << "after setting pixel " << x << "," << y;
                EXPECT_EQ(colorAt(p, x, y), (Rgba{10, 10, 10, c == 4 ? 20 : 255}));
            }
        }
    }
}

// Outside the pixels (one past each edge, far off) nothing is written and
// transparent black is read; empty pixels likewise.
TEST(PixelsTest, PositionsOutsideReadTransparentBlackAndAreNeverWritten) {
    const int w = 4, h = 3;
    struct Pos {
        int x, y;
    };
    const Pos outside[] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w, h - 1}, {-1, h}, {w - 1, -1},
                           {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MAX}, {-w, 1}, {1, -h}};
    for (const int c : {1, 3, 4}) {
        ofPixels p = numbered(w, h, c);
        const std::vector<unsigned char> before = bytesOf(p);
        for (const Pos& at : outside) {
            SCOPED_TRACE(testing::Message() << c << " channels at " << at.x << "," << at.y);
            EXPECT_EQ(colorAt(p, at.x, at.y), (Rgba{0, 0, 0, 0}));
            p.setColor(at.x, at.y, ofColor(200, 100, 50, 255));
            EXPECT_EQ(bytesOf(p), before);
        }
    }
    ofPixels empty;
    empty.setColor(0, 0, ofColor(200, 100, 50, 255));
    EXPECT_EQ(colorAt(empty, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(isEmpty(empty));
}

TEST(PixelsTest, ColoursAreClampedRoundedAndFittedToTheChannels) {
    struct Case {
        ofColor in;
        Rgba rgba, rgb, grey;  // read back from 4, 3 and 1 channels
    };
    const Case cases[] = {
        {ofColor(12, 34, 56, 78), {12, 34, 56, 78}, {12, 34, 56, 255}, {30, 30, 30, 255}},
        {ofColor(-5.0f, 300.0f, 127.5f, 254.4f), {0, 255, 128, 254}, {0, 255, 128, 255}, {164, 164, 164, 255}},
        {ofColor(NAN, 1e9f, -1e9f, 0.49f), {0, 255, 0, 0}, {0, 255, 0, 255}, {150, 150, 150, 255}},
        // The luma of each primary: 299, 587 and 114 thousandths of 255, rounded.
        {ofColor(255, 0, 0, 255), {255, 0, 0, 255}, {255, 0, 0, 255}, {76, 76, 76, 255}},
        {ofColor(0, 255, 0, 255), {0, 255, 0, 255}, {0, 255, 0, 255}, {150, 150, 150, 255}},
        {ofColor(0, 0, 255, 255), {0, 0, 255, 255}, {0, 0, 255, 255}, {29, 29, 29, 255}},
        {ofColor(77, 77, 77, 0), {77, 77, 77, 0}, {77, 77, 77, 255}, {77, 77, 77, 255}},  // a grey keeps its level
        {ofColor(255, 255, 255, 255), {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ofColor(" << c.in.red << ", " << c.in.green << ", " << c.in.blue << ", "
                                        << c.in.alpha << ")");
        for (const int channels : {4, 3, 1}) {
            ofPixels p;
            p.allocate(2, 2, channels);
            p.setColor(1, 1, c.in);
            EXPECT_EQ(colorAt(p, 1, 1), channels == 4 ? c.rgba : channels == 3 ? c.rgb : c.grey)
                << channels << " channels";
        }
    }
}

// --- Copies and moves ---

TEST(PixelsTest, CopiesHaveBytesOfTheirOwnAndMovesLeaveTheSourceEmpty) {
    const ofPixels original = numbered(3, 2, 4);
    const std::vector<unsigned char> bytes = bytesOf(original);

    ofPixels copy(original);
    ofPixels assigned = numbered(7, 5, 1);  // another size and channel count, assigned over
    assigned = original;
    for (ofPixels* p : {&copy, &assigned}) {
        EXPECT_EQ(p->getWidth(), 3);
        EXPECT_EQ(p->getHeight(), 2);
        EXPECT_EQ(p->getNumChannels(), 4);
        EXPECT_EQ(bytesOf(*p), bytes);
        EXPECT_NE(p->getData(), original.getData());
        p->setColor(0, 0, ofColor(1, 2, 3, 4));
    }
    EXPECT_EQ(bytesOf(original), bytes) << "writing to a copy changed the original";

    ofPixels source = original;
    const unsigned char* data = source.getData();
    ofPixels moved(std::move(source));
    EXPECT_TRUE(isEmpty(source));
    EXPECT_EQ(moved.getData(), data) << "a move takes the bytes";
    EXPECT_EQ(bytesOf(moved), bytes);

    ofPixels target = numbered(2, 2, 3);
    target = std::move(moved);
    EXPECT_TRUE(isEmpty(moved));
    EXPECT_EQ(target.getWidth(), 3);
    EXPECT_EQ(bytesOf(target), bytes);
    ofPixels& same = target;
    target = std::move(same);  // self-move keeps the pixels
    EXPECT_EQ(bytesOf(target), bytes);
    target = target;
    EXPECT_EQ(bytesOf(target), bytes);

    target.clear();
    EXPECT_TRUE(isEmpty(target));
}

}  // namespace
