#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "TestFiles.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using TestFiles::runTool;
using TestFiles::shellQuote;
namespace fs = std::filesystem;

namespace {

const std::string kShows = std::string(ZORVO_SOURCE_DIR) + "/examples/shows";

// Every folder of examples/shows that holds a show.json: a new example is
// tested without being listed here.
std::vector<std::string> families()
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kShows, error))
        if (fs::exists(entry.path() / "show.json"))
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Each small example packs from its own folder without a warning (every name
// it refers to is there, every SEL compiles, every envelope is whole), is what
// the schema allows, and draws a picture at 4 s, the time docs/examples shows.
class ExampleShows : public PlayerRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExampleShows, PackCleanlyValidateAndDraw)
{
    const std::string show = kShows + "/" + GetParam() + "/show.json";
    // The one system file an example may name is Debian's DejaVu font.
    const bool namesSystemFile = TestFiles::readFile(show).find("\"file\": \"/") != std::string::npos;
    const auto pack = runTool("zorvo-pack", std::string(namesSystemFile ? "--allow-outside " : "") + shellQuote(show) +
                                                " -o " + shellQuote(dir.file("show.qxz")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err, "") << "the example packs without warnings";

    if (!TestFiles::pythonWithJsonschema().empty()) {
        const auto schema = runTool("zorvo-pack", "--schema");
        ASSERT_EQ(schema.status, 0) << schema.err;
        TestFiles::writeFile(dir.file("show.schema.json"), schema.out);
        const std::string command = shellQuote(TestFiles::pythonWithJsonschema()) + " " +
                                    shellQuote(std::string(ZORVO_SOURCE_DIR) + "/scripts/validate-show") + " " +
                                    shellQuote(dir.file("show.schema.json")) + " " + shellQuote(show) + " >" +
                                    shellQuote(dir.file("validate.out")) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << TestFiles::readFile(dir.file("validate.out"));
    }

    const auto capture = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) +
                                              " --start 4 --end 5 --fps 1 --size 160x120 --seed 1 " +
                                              shellQuote(dir.file("show.qxz")));
    ASSERT_EQ(capture.status, 0) << capture.err;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageFiles::readPngFile(dir.file("frames/frame-000000.png"), width, height, rgba));
    long lit = 0;
    bool varied = false;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 96;
        varied = varied || !std::equal(rgba.begin() + i, rgba.begin() + i + 3, rgba.begin());
    }
    EXPECT_GT(static_cast<double>(lit) / (width * height), 0.05) << "the frame is nearly black";
    EXPECT_TRUE(varied) << "the frame is one flat colour";
}

INSTANTIATE_TEST_SUITE_P(Families, ExampleShows, ::testing::ValuesIn(families()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
