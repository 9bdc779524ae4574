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
        mouse("mouseMoved", 150, 100);
        ASSERT_TRUE(waitFor("__test.moves() > 0", 10)) << "the pointer's move never reached the page";
        harness::sleepMs(300);  // frames after the move
        const harness::Frame f = readFrame();
        ASSERT_TRUE(f.valid());
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        const uint32_t blue = 0x285ac8, background = 0xc8c8c8;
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
