// The web consumer's pages (tests/consumers/package built as pages on the
// installed web flavour by the fixture test consumer_web) in a headless
// browser, served from the consumer's own build folder: the minimal example's
// blue disc of radius 30 at the pointer, on a plain executable's page and on
// mousesketch_add_sketch's, whose packaged image the browser decodes before
// the sketch starts.
#include "BrowserTest.h"

#include "WebServer.h"

#include <memory>
#include <string>

namespace {

class WebConsumer : public harness::BrowserTest {
protected:
    // Opens `page` of the consumer's build folder, points at (150, 100) and
    // expects the disc there, the background beyond it, and no error.
    void expectDiscAtThePointer(const std::string& page) {
        consumer = std::make_unique<harness::WebServer>(MOUSESKETCH_CONSUMER_WEB);
        ASSERT_TRUE(consumer->ok()) << consumer->error();
        open(consumer->url(page), false);
        ASSERT_TRUE(waitFor("document.getElementById('status').textContent === 'Escape quits.'"))
            << page << " never started: " << text("document.getElementById('status').textContent");
        // The sketch takes pointer input from its first displayed frame on,
        // which may come after the status line: a move before it is dropped,
        // so the pointer moves again until the disc is there (as a user's
        // pointer would), for 10 s at most.
        const uint32_t blue = 0x285ac8, background = 0xc8c8c8;
        harness::Frame f;
        for (int tries = 0; tries < 50; tries++) {
            mouse("mouseMoved", 150 + tries % 2, 100);
            mouse("mouseMoved", 150, 100);
            harness::sleepMs(200);  // frames after the move
            f = readFrame();
            if (f.valid() && f.at(150, 100) == blue) break;
        }
        EXPECT_GT(number("__test.moves()"), 0) << "the pointer's moves never reached the page";
        ASSERT_TRUE(f.valid());
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        EXPECT_EQ(f.at(150, 100), blue);
        EXPECT_EQ(f.at(150 + 25, 100), blue);
        EXPECT_EQ(f.at(150 + 35, 100), background);
        collect();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    std::unique_ptr<harness::WebServer> consumer;
};

TEST_F(WebConsumer, PlainExecutablesPageDrawsAtThePointer) {
    expectDiscAtThePointer("consumer.html");
}

// data/tile.png: 4 x 3, its first pixel (40, 90, 200), its last (190, 170, 200).
TEST_F(WebConsumer, SketchsPageDrawsAtThePointerWithItsFileDecoded) {
    expectDiscAtThePointer("consumer-sketch.html");
    if (HasFatalFailure()) return;
    EXPECT_EQ(text("(() => { const i = Module.decodedImages['/data/tile.png'];"
                   "  return i ? [i.width, i.height, ...i.rgba.slice(0, 4), ...i.rgba.slice(-4)].join(' ') : 'none'; })()"),
              "4 3 40 90 200 255 190 170 200 255");
}

}  // namespace
