// Off-screen buffers and meshes in the real test window: a buffer's pixels
// read back in its own top-left frame, drawn into the window the right way
// up, drawing back in the window after end(), a feedback trail fading, and
// the refusals; each mesh mode drawn as GL draws the same primitive, colours
// per vertex, indices, an image's texture, and the refusals, each once.
#include "GlFeedback.h"  // Rgb, pixelAt
#include "LogLines.h"
#include "ofMain.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The size the tests assume for the window's drawing area. SetUp makes it the viewport and
// region() flips rows with kH, so a window of another height would shift the rows read back.
const int kW = 1024;  // the test window, pixels
const int kH = 768;

// The w x h pixels at (x, y) from the top, rows top-down, RGB.
std::vector<unsigned char> region(int x, int y, int w, int h) {
    // Four bytes a pixel keep each row a multiple of GL's default pack alignment of 4, so rows
    // follow one another without padding whatever w is.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom, so the block's lower edge is what it needs: region(200, 100,
    // 40, 40) reads from row 768 - 100 - 40 = 628.
    glReadPixels(x, kH - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rows;
    // glReadPixels gives the bottom row first. Walking back from h - 1 puts the top row first, and
    // the alpha byte is dropped on the way.
    for (int row = h - 1; row >= 0; row--)
        for (int col = 0; col < w; col++)
            for (int c = 0; c < 3; c++) rows.push_back(rgba[(static_cast<size_t>(row) * w + col) * 4 + c]);
    return rows;
}

// Leaves alpha out so that the result compares directly with an Rgb; the tests that care about
// alpha ask getColor() themselves.
Rgb pixelOf(const ofPixels& p, int x, int y) {
    const ofColor c = p.getColor(x, y);
    return {static_cast<int>(c.red), static_cast<int>(c.green), static_cast<int>(c.blue)};
}

// Called before each of two drawings that are to be compared, so that nothing of the first can
// survive into the second. GL's clear colour stays changed afterwards.
void clearWindow(int grey) {
    glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Gives each test the same start: full viewport, default graphics state, filled shapes and a black
// back buffer, so a probe of an undrawn window pixel reads 0,0,0.
class FboMesh : public testing::Test {
protected:
    void SetUp() override {
        glViewport(0, 0, kW, kH);
        // region() reads GL_BACK, so drawing has to go there too.
        glDrawBuffer(GL_BACK);
        ofSetupGraphicDefaults();
        ofSetupScreen();
        ofFill();
        clearWindow(0);
    }
    void TearDown() override {
        // Blending is global GL state; left on, it would mix the next test's colours with what
        // lies under them.
        ofDisableAlphaBlending();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// --- Buffers ---
TEST_F(FboMesh, BufferHoldsWhatWasDrawnInItsOwnTopLeftFrame) {
    ofFbo fbo;
    // Width and height differ, so swapping them anywhere would show in the sizes or the pixels.
    ASSERT_TRUE(fbo.allocate(64, 32));
    EXPECT_EQ(fbo.getWidth(), 64);
    EXPECT_EQ(fbo.getHeight(), 32);
    ofPixels before;
    fbo.readToPixels(before);
    EXPECT_EQ(before.getColor(10, 10).alpha, 0) << "a new buffer is transparent black";

    fbo.begin();
    ofClear(10, 20, 30, 255);
    ofSetColor(200, 0, 0);
    ofRect(4, 2, 8, 6);  // columns 4..11, rows 2..7 of the buffer
    ofSetColor(0, 200, 0);
    // The half coordinates are the centre of pixel (60, 30); whole ones would fall on a corner
    // shared by four pixels, where rounding decides which is lit.
    ofDrawPoint(60.5f, 30.5f);
    fbo.end();

    ofPixels p;
    fbo.readToPixels(p);
    ASSERT_EQ(p.getWidth(), 64);
    EXPECT_EQ(pixelOf(p, 4, 2), (Rgb{200, 0, 0})) << "the rectangle's top-left corner";
    EXPECT_EQ(pixelOf(p, 11, 7), (Rgb{200, 0, 0}));
    // The first column outside the rectangle, 4 + 8 = 12; the next probe is the first row outside,
    // 2 + 6 = 8. With the two corners above they fix its edges to the pixel.
    EXPECT_EQ(pixelOf(p, 12, 7), (Rgb{10, 20, 30}));
    EXPECT_EQ(pixelOf(p, 4, 8), (Rgb{10, 20, 30}));
    EXPECT_EQ(pixelOf(p, 60, 30), (Rgb{0, 200, 0})) << "the point near the bottom-right corner";
    EXPECT_EQ(p.getColor(0, 0).alpha, 255);
    // (5, 3) lies inside the red rectangle's coordinates, so it would be red had the drawing gone
    // to the window.
    EXPECT_EQ(pixelAt(5, 3), (Rgb{0, 0, 0})) << "nothing reached the window";

    // After end() the window's frame is back: a rectangle lands on its pixels.
    ofSetColor(255, 255, 255);
    ofRect(300, 200, 4, 4);
    EXPECT_EQ(pixelAt(301, 201), (Rgb{255, 255, 255}));

    // Drawn into the window the right way up.
    fbo.draw(100, 100);
    EXPECT_EQ(pixelAt(104, 102), (Rgb{200, 0, 0}));
    EXPECT_EQ(pixelAt(103, 102), (Rgb{10, 20, 30}));
    EXPECT_EQ(pixelAt(160, 130), (Rgb{0, 200, 0}));
    fbo.draw(200, 100, 128, 64);  // stretched twice
    // At twice the size, buffer column 4 starts at 200 + 2 * 4 = 208 and row 2 at 100 + 2 * 2 =
    // 104. Window column 207 still shows buffer column 3, the background.
    EXPECT_EQ(pixelAt(208, 104), (Rgb{200, 0, 0}));
    EXPECT_EQ(pixelAt(207, 104), (Rgb{10, 20, 30}));
}

// A trail: each frame fades what the buffer holds by drawing a translucent
// black over it, then draws the dot where it is now.
TEST_F(FboMesh, FeedbackTrailFadesFrameByFrame) {
    ofFbo trail;
    ASSERT_TRUE(trail.allocate(100, 20));
    trail.begin();
    ofClear(0, 0, 0, 255);
    trail.end();
    // The dot of frame f covers columns 10 + 20f to 19 + 20f and is faded by each later frame, 3 -
    // f times. The buffer must keep its contents from end() to the next begin(), or only the
    // newest dot would be left.
    for (int frame = 0; frame < 4; frame++) {
        trail.begin();
        ofEnableAlphaBlending();
        // Alpha 128 leaves 127/255 of what is there: white goes 255, 127, 63, about 32. The
        // tolerances below allow for rounding at each step.
        ofSetColor(0, 0, 0, 128);
        ofRect(0, 0, 100, 20);
        ofDisableAlphaBlending();
        ofSetColor(255, 255, 255);
        ofRect(10 + 20.0f * frame, 5, 10, 10);
        trail.end();
    }
    ofPixels p;
    trail.readToPixels(p);
    const int newest = pixelOf(p, 75, 10).r, older = pixelOf(p, 55, 10).r, oldest = pixelOf(p, 15, 10).r;
    EXPECT_EQ(newest, 255);
    EXPECT_NEAR(older, 127, 1) << "one fade";
    EXPECT_NEAR(oldest, 32, 2) << "three fades";
    EXPECT_EQ(pixelOf(p, 5, 10).r, 0);
}

TEST_F(FboMesh, BufferRefusalsEachSayOneLine) {
    ofFbo fbo;
    struct Bad {
        int w, h;
    };
    // The limit depends on the driver, so it is asked for; one more than it is the smallest width
    // that must be refused for its size.
    const int maxSide = [] {
        GLint m = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m);
        return static_cast<int>(m);
    }();
    for (const Bad& b : {Bad{0, 0}, Bad{-5, 10}, Bad{10, 0}, Bad{maxSide + 1, 1}}) {
        const std::vector<std::string> lines = logged([&] { EXPECT_FALSE(fbo.allocate(b.w, b.h)); });
        ASSERT_EQ(lines.size(), 1u) << b.w << " x " << b.h;
        // rfind() from position 0 tests for a prefix, so the message may go on after the size.
        EXPECT_EQ(lines[0].rfind("OF_ERROR: ofFbo::allocate: cannot make a " + std::to_string(b.w) + " x " +
                                     std::to_string(b.h) + " buffer",
                                 0),
                  0u)
            << lines[0];
        EXPECT_FALSE(fbo.isAllocated());
        EXPECT_EQ(fbo.getWidth(), 0);
    }
    const std::vector<std::string> unallocated = logged([&] {
        fbo.begin();
        fbo.end();
    });
    EXPECT_EQ(unallocated.size(), 2u) << "begin on nothing, end without begin";

    ofFbo a, b;
    ASSERT_TRUE(a.allocate(8, 8));
    ASSERT_TRUE(b.allocate(8, 8));
    a.begin();
    // The refused begin() must leave a as the current buffer, so only a.end() follows; b gets no
    // end() of its own.
    const std::vector<std::string> nested = logged([&] { b.begin(); });
    a.end();
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0], "OF_WARNING: ofFbo::begin: another buffer is being drawn into: end() it first");
    ofSetColor(255, 255, 255);
    ofRect(300, 300, 2, 2);
    EXPECT_EQ(pixelAt(300, 300), (Rgb{255, 255, 255})) << "drawing came back to the window";
}

// --- Meshes ---
// Each mode as the same GL primitive drawn by hand, pixel for pixel.
TEST_F(FboMesh, EachMeshModeDrawsAsGlsPrimitive) {
    // Six points make three whole lines or two whole triangles, so no mode has vertices left over,
    // and they stay within the 100 x 100 pixels compared.
    const float pts[][2] = {{20, 20}, {70, 25}, {60, 70}, {25, 60}, {45, 90}, {90, 80}};
    const struct {
        ofPrimitiveMode mode;
        GLenum gl;
    } modes[] = {{OF_PRIMITIVE_POINTS, GL_POINTS},          {OF_PRIMITIVE_LINES, GL_LINES},
                 {OF_PRIMITIVE_LINE_STRIP, GL_LINE_STRIP},  {OF_PRIMITIVE_LINE_LOOP, GL_LINE_LOOP},
                 {OF_PRIMITIVE_TRIANGLES, GL_TRIANGLES},    {OF_PRIMITIVE_TRIANGLE_STRIP, GL_TRIANGLE_STRIP},
                 {OF_PRIMITIVE_TRIANGLE_FAN, GL_TRIANGLE_FAN}};
    for (const auto& m : modes) {
        ofMesh mesh(m.mode);
        for (const auto& p : pts) mesh.addVertex(p[0], p[1]);
        clearWindow(0);
        ofSetColor(250, 200, 100);
        mesh.draw();
        const std::vector<unsigned char> got = region(0, 0, 100, 100);
        clearWindow(0);
        glColor4f(250 / 255.0f, 200 / 255.0f, 100 / 255.0f, 1);
        glBegin(m.gl);
        for (const auto& p : pts) glVertex2f(p[0], p[1]);
        glEnd();
        const std::vector<unsigned char> want = region(0, 0, 100, 100);
        long lit = 0;
        // Two empty pictures would also be equal, so the reference must have lit something.
        for (size_t i = 0; i < want.size(); i++) lit += want[i] != 0;
        EXPECT_GT(lit, 0) << m.mode;
        EXPECT_TRUE(got == want) << "mode " << m.mode;
    }
}

TEST_F(FboMesh, ColoursPerVertexThroughIndices) {
    ofMesh mesh(OF_PRIMITIVE_TRIANGLES);
    mesh.addVertex(10, 10);
    mesh.addVertex(90, 10);
    mesh.addVertex(90, 90);
    mesh.addVertex(10, 90);
    const ofColor colours[] = {ofColor(255, 0, 0), ofColor(0, 255, 0), ofColor(0, 0, 255), ofColor(255, 255, 0)};
    for (const ofColor& c : colours) mesh.addColor(c);
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(0, 2, 3);
    clearWindow(0);
    // A colour found in no vertex: if it tinted or replaced the mesh's own colours, the comparison
    // would fail.
    ofSetColor(17, 34, 51);
    mesh.draw();
    const std::vector<unsigned char> got = region(0, 0, 100, 100);
    clearWindow(0);
    glBegin(GL_TRIANGLES);
    // The same split along the diagonal from vertex 0 to vertex 2 as the mesh's triangles. Colours
    // are blended within each triangle, so the other diagonal would give different pixels inside
    // the square.
    const int order[] = {0, 1, 2, 0, 2, 3};
    const float xy[][2] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    for (int i : order) {
        glColor4f(colours[i].red / 255, colours[i].green / 255, colours[i].blue / 255, 1);
        glVertex2f(xy[i][0], xy[i][1]);
    }
    glEnd();
    EXPECT_TRUE(got == region(0, 0, 100, 100)) << "the colours, through the indices";
}

TEST_F(FboMesh, TexturedMeshDrawsTheImagesPixels) {
    ofImage image;
    image.allocate(4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) image.setColor(x, y, ofColor(60 * x, 60 * y, 200, 255));
    image.update();
    ofMesh quad(OF_PRIMITIVE_TRIANGLE_FAN);
    // Window x and y, then texture coordinates from 0 to 1 across the image, with 0, 0 at its top
    // left.
    const float corners[][4] = {{200, 100, 0, 0}, {240, 100, 1, 0}, {240, 140, 1, 1}, {200, 140, 0, 1}};
    for (const auto& c : corners) {
        quad.addVertex(c[0], c[1]);
        quad.addTexCoord(c[2], c[3]);
    }
    clearWindow(0);
    ofSetColor(255, 255, 255);
    quad.draw(image);
    const std::vector<unsigned char> got = region(200, 100, 40, 40);
    clearWindow(0);
    image.draw(200, 100, 40, 40);
    EXPECT_TRUE(got == region(200, 100, 40, 40)) << "as the image draws itself stretched";
    // Each image pixel covers 10 x 10 window pixels, so offset 35, 35 falls in image pixel (3, 3),
    // whose red and green are 60 * 3 = 180. This catches a fault that both drawings share.
    EXPECT_EQ(pixelAt(235, 135), (Rgb{180, 180, 200}));
}

TEST_F(FboMesh, BrokenMeshesDrawNothingAndSayItOnce) {
    ofMesh badIndex(OF_PRIMITIVE_TRIANGLES);
    badIndex.addVertex(10, 10);
    badIndex.addVertex(50, 10);
    badIndex.addVertex(30, 50);
    // Three vertices allow indices 0 to 2; the 3 stands at position 2 of the index list, which is
    // the "index 2" of the message.
    badIndex.addTriangle(0, 1, 3);
    clearWindow(0);
    ofSetColor(255, 255, 255);
    const std::vector<std::string> lines = logged([&] {
        badIndex.draw();
        badIndex.draw();  // the next frame: nothing more said
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "OF_ERROR: ofMesh::draw: cannot draw triangles: index 2 is 3, past its 3 vertices; nothing drawn");
    // Inside the triangle the three vertices would make, so a partly drawn or patched-up mesh
    // would show here.
    EXPECT_EQ(pixelAt(30, 20), (Rgb{0, 0, 0}));

    ofMesh badColours(OF_PRIMITIVE_POINTS);
    badColours.addVertex(5, 5);
    badColours.addVertex(6, 6);
    badColours.addColor(ofColor(255, 0, 0));
    const std::vector<std::string> colourLines = logged([&] { badColours.draw(); });
    ASSERT_EQ(colourLines.size(), 1u);
    EXPECT_EQ(colourLines[0],
              "OF_ERROR: ofMesh::draw: cannot draw points: 1 colours for 2 vertices (none or one each); nothing drawn");
    badColours.addColor(ofColor(0, 255, 0));  // mended: it draws, and says nothing
    EXPECT_TRUE(logged([&] { badColours.draw(); }).empty());

    ofImage image;
    image.allocate(2, 2);
    // The mesh has just drawn without complaint, its colours now matching its vertices; given a
    // texture, it lacks the coordinates and has to speak up again.
    const std::vector<std::string> texLines = logged([&] { badColours.draw(image); });
    ASSERT_EQ(texLines.size(), 1u) << "texture coordinates missing";
}

}  // namespace
