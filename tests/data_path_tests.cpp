// The data path: where ofToDataPath finds a name (the data folder beside the
// program, then the working folder, absolute names as they are), the root
// ofSetDataPathRoot sets, images loaded through it and the error line that
// names the full path tried; and a sketch run from another folder that finds
// its DATA files in data/ beside it (tests/sketches/data_path.cpp, through
// its recorder).
#include "ImageFiles.h"
#include "Files.h"
#include "Process.h"
#include "ofImage.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <limits.h>    // PATH_MAX
#include <sys/stat.h>  // mkdir
#include <sys/wait.h>
#include <unistd.h>    // chdir, getcwd

#include <string>
#include <vector>

namespace {

using harness::executableDir;  // the folder of this test program, as the kernel names it

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// Runs with the working folder a fresh one of its own, and back after.
class DataPathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(cwd.path.c_str()), 0);
        ASSERT_EQ(executableDir()[0], '/') << "no path of this program: " << executableDir();
    }
    void TearDown() override { EXPECT_EQ(chdir(previous), 0); }

    imagefiles::TempDir cwd;   // the working folder
    imagefiles::TempDir root;  // a data folder of the test's own
    char previous[PATH_MAX] = {};
};

TEST_F(DataPathTest, RelativeNamesAreFoundInTheDataFolderThenTheWorkingFolder) {
    const std::string data = executableDir() + "/data/";
    EXPECT_EQ(ofToDataPath("badge.png"), data + "badge.png") << "by default, data/ beside the program";
    EXPECT_EQ(ofToDataPath("images/badge.png"), data + "images/badge.png");
    EXPECT_EQ(ofToDataPath(""), data) << "the empty name is the root";
    EXPECT_EQ(ofToDataPath("/etc/hostname"), "/etc/hostname") << "an absolute name is itself";
    EXPECT_EQ(ofToDataPath(ofToDataPath("badge.png")), data + "badge.png") << "twice is once";

    ofSetDataPathRoot(root.path);
    imagefiles::writeBytes(root.file("both.png"), "x");
    imagefiles::writeBytes(cwd.file("both.png"), "x");
    imagefiles::writeBytes(cwd.file("here.png"), "x");
    mkdir(cwd.file("sub").c_str(), 0700);
    imagefiles::writeBytes(cwd.file("sub/deeper.png"), "x");
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"both.png", root.file("both.png")},  // the data folder's file first
        {"here.png", "here.png"},             // only in the working folder: as it is
        {"sub/deeper.png", "sub/deeper.png"},
        {"./here.png", "./here.png"},
        {"nowhere.png", root.file("nowhere.png")},  // in neither: the data folder's path, for the error line
        {"", root.path + "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToDataPath(c.name), c.expected) << '"' << c.name << '"';
}

TEST_F(DataPathTest, TheRootIsAbsoluteOrBelowTheProgramsFolder) {
    const std::string program = executableDir();
    struct Case {
        std::string root;
        std::string expected;  // ofToDataPath("a.png") after ofSetDataPathRoot(root)
    };
    const Case cases[] = {
        {"assets", program + "/assets/a.png"},
        {"assets/", program + "/assets/a.png"},
        {"../shared/data", program + "/../shared/data/a.png"},
        {"", program + "/a.png"},
        {"/opt/sketch/files", "/opt/sketch/files/a.png"},
        {"/opt/sketch/files/", "/opt/sketch/files/a.png"},
        {"data/", program + "/data/a.png"},  // the default again
    };
    for (const Case& c : cases) {
        ofSetDataPathRoot(c.root);
        EXPECT_EQ(ofToDataPath("a.png"), c.expected) << "root \"" << c.root << '"';
    }
}

// loadImage opens through the data path, and a file that is nowhere is
// named by its full path in the data folder.
TEST_F(DataPathTest, ImagesLoadThroughItAndAMissingOneNamesTheFullPathTried) {
    const std::string png = imagefiles::pngBytes(3, 2, [](int x, int y) { return imagefiles::Rgba{x * 80, y * 90, 7, 255}; });
    imagefiles::writeBytes(root.file("in-root.png"), png);
    imagefiles::writeBytes(cwd.file("in-cwd.png"), png);
    ofSetDataPathRoot(root.path);
    ofImage image;
    EXPECT_TRUE(image.loadImage("in-root.png"));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_TRUE(image.loadImage("in-cwd.png")) << "a name that opens from the working folder still does";

    ofSetDataPathRoot("data");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(image.loadImage("missing.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OF_ERROR: ofImage::loadImage: cannot read \"" + executableDir() +
                                                          "/data/missing.png\": No such file or directory\n");
}

// The test sketch, run from a folder of the test's own: its files are found
// in data/ beside it (the recorder beside the sketch shares it), a missing
// one names that folder, and after ofSetDataPathRoot("assets") assets/.
TEST_F(DataPathTest, ASketchRunFromAnotherFolderFindsItsFilesBesideIt) {
    const std::string recorder = MOUSESKETCH_DATA_PATH_RECORDER;
    const std::string folder = recorder.substr(0, recorder.rfind('/'));
    char real[PATH_MAX];
    ASSERT_NE(realpath(folder.c_str(), real), nullptr);
    ASSERT_NE(folder, std::string(previous));
    harness::Process p;
    ASSERT_TRUE(p.start(recorder, {"--seconds", "0.1", "--fps", "10", "--out", cwd.path}, {})) << p.error();
    ASSERT_TRUE(p.wait(60) && WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.errorOutput();
    const std::vector<std::string> expected = {
        "badge.png loaded 8 x 6",
        "OF_ERROR: ofImage::loadImage: cannot read \"" + std::string(real) + "/data/missing.png\": No such file or directory",
        "missing.png failed 0 x 0",
        "mark.png loaded 5 x 4",
    };
    EXPECT_EQ(splitLines(harness::readFile(cwd.file("mousesketch-test-data-path.stdout"))), expected);
}

}  // namespace
