/*
 * Tests zorvo-dump --list on packages written in-process by Core::QXCFormat. twoResourcePackage
 * serializes two resources, which are written to disk both plain and gzip-compressed and then
 * listed by the tool. The error test damages that package in specific ways and expects one exact
 * message on standard error with status 1 and nothing on standard output. The last test writes
 * bytes at pseudo-random positions and only requires that the tool exits with 0 or 1.
 */
#include "RunTool.h"
#include "TestFiles.h"
#include "anim/CoreClasses.h"
#include "core/QXCFormat.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// A package holding "music.ogg" with 1234 bytes of data and "empty" with none; the registry is
// created for the write and destroyed afterwards.
std::string twoResourcePackage()
{
    CreatorRegistry::destroyInstance();
    Core::registerCoreClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    Ref<Core::Resource> music(new Core::Resource);
    music->setName("music.ogg");
    music->setData(std::vector<uint8_t>(1234, 1));
    Ref<Core::Resource> empty(new Core::Resource);
    empty->setName("empty");
    format->add(music);
    format->add(empty);
    std::ostringstream out;
    format->write(out);
    CreatorRegistry::destroyInstance();
    return out.str();
}

} // namespace

TEST(DumpList, ListsPlainAndCompressedPackages)
{
    TestFiles::TempDir dir;
    const std::string bytes = twoResourcePackage();
    TestFiles::writeFile(dir.file("show.qxc"), bytes);
    TestFiles::writeGzipFile(dir.file("show.qxz"), bytes);
    for (const char* name : {"show.qxc", "show.qxz"}) {
        auto result = runTool("zorvo-dump", shellQuote(dir.file(name)) + " --list");
        EXPECT_EQ(result.status, 0) << name << result.err;
        // Each listed line is index, class, name and data size, separated by tabs.
        EXPECT_EQ(result.out, "0\tResource\tmusic.ogg\t1234\n1\tResource\tempty\t0\n") << name;
    }
}

TEST(DumpList, ErrorsGoToStandardErrorWithStatusOne)
{
    TestFiles::TempDir dir;
    const std::string good = twoResourcePackage();
    std::string badVersion = good;
    // Only the byte at offset 4 is changed; the rest of the package is left intact.
    badVersion[4] = 0x11;
    struct Case { const char* what; std::string bytes; const char* err; };
    const Case cases[] = {
        {"bad version", badVersion, "zorvo-dump: Unsupported file version\n"},
        {"truncated", good.substr(0, good.size() - 100), "zorvo-dump: Unexpected end of file (reading resource 1 of 2, \"music.ogg\")\n"},
        {"garbage", "not a package at all", "zorvo-dump: Unknown file type\n"},
        {"absurd count", good.substr(0, 6) + std::string("\xff\xff\xff\x7f", 4),
         "zorvo-dump: unable to read class Core::Resource but found class Core::Streamable * (reading resource 1 of "
         "2147483647)\n"},
    };
    for (const Case& c : cases) {
        TestFiles::writeFile(dir.file("bad.qxc"), c.bytes);
        auto result = runTool("zorvo-dump", shellQuote(dir.file("bad.qxc")) + " --list");
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
    }
    auto missing = runTool("zorvo-dump", shellQuote(dir.file("none.qxz")) + " --list");
    EXPECT_EQ(missing.status, 1);
    // A missing file's message names the file and the directory it was looked for in.
    EXPECT_EQ(missing.err, "zorvo-dump: Unable to open QXZ file (no none.qxz in " +
                               std::filesystem::path(dir.file("none.qxz")).parent_path().string() + ")\n");
}

TEST(DumpList, SurvivesRandomDamage)
{
    // Flip bytes all over a valid package: every run must end with 0 or 1, never a signal.
    TestFiles::TempDir dir;
    const std::string good = twoResourcePackage();
    // A linear congruential generator with fixed seed 7, so every run damages the same bytes.
    uint32_t state = 7;
    for (int round = 0; round < 40; ++round) {
        std::string damaged = good;
        for (int flips = 0; flips < 4; ++flips) {
            state = state * 1664525u + 1013904223u;
            // The position is the state modulo the package size and the new byte is the state's
            // top 8 bits; 40 rounds of 4 writes each.
            damaged[state % damaged.size()] = static_cast<char>(state >> 24);
        }
        TestFiles::writeFile(dir.file("damaged.qxc"), damaged);
        auto result = runTool("zorvo-dump", shellQuote(dir.file("damaged.qxc")) + " --list");
        EXPECT_TRUE(result.status == 0 || result.status == 1) << "round " << round << ": " << result.err;
    }
}
