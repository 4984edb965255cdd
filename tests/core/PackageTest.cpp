/*
 * Tests QXC packages: a 10-byte header ("QXFS", a version byte, a properties byte and a U32
 * resource count) followed by resources written through the creator registry. Packages are written
 * into a TempDir and loaded back to check load errors, progress reports, duplicate names and
 * write-order sorting. The gzip-compressed QXZ form is checked the same way. OrderedResource lets
 * a test set the write order the writer sorts by, and Recorder collects each progress fraction
 * reported.
 */
#include "TestFiles.h"
#include "anim/CoreClasses.h"
#include "core/QXCFormat.h"
#include "core/ResourceReader.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using TestFiles::TempDir;

namespace {

// A resource class that sorts like the later resource kinds of a package.
class OrderedResource : public Core::Resource {
public:
    // writeOrder_ is the inherited field the package writer sorts resources by.
    explicit OrderedResource(int32_t order = 0) { writeOrder_ = order; }
};
ZORVO_CREATOR(OrderedResource);

struct Recorder : Core::ProgressCallback {
    // Keeps a reference to the caller's vector, which must outlive the Recorder.
    explicit Recorder(std::vector<float>& into) : fractions(into) {}
    void report(float fraction) override { fractions.push_back(fraction); }
    std::vector<float>& fractions;
};

Ref<Core::Resource> makeResource(const std::string& name, int32_t order = 0, std::vector<uint8_t> data = {})
{
    Ref<Core::Resource> resource(new OrderedResource(order));
    resource->setName(name);
    resource->setData(std::move(data));
    return resource;
}

// Packs the resources through QXCFormat and returns the bytes a file would hold.
std::string packageBytes(const std::vector<Ref<Core::Resource>>& resources)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    for (const auto& r : resources)
        format->add(r);
    std::ostringstream out;
    format->write(out);
    return out.str();
}

// Version byte 0x10 is major 1, minor 0, the only version these cases accept; the count is
// little-endian.
std::string header(uint8_t version, uint8_t properties, uint32_t count)
{
    std::ostringstream out;
    out.write("QXFS", 4);
    Core::Binary::writeU8(out, version);
    Core::Binary::writeU8(out, properties);
    Core::Binary::writeU32(out, count);
    return out.str();
}

// Returns the load error's text, or an empty string when loading succeeds.
std::string loadError(const std::string& path)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    try {
        format->load(path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

struct Package : ::testing::Test {
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        CreatorRegistry::instance().registerClass<OrderedResource, OrderedResourceCreator>("OrderedResource");
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
    TempDir dir;
};

} // namespace

TEST_F(Package, HeaderErrors)
{
    struct Case { const char* what; std::string bytes; const char* error; };
    const Case cases[] = {
        {"three bytes", "QXF", "Unknown file type"},
        {"empty file", "", "Unknown file type"},
        {"wrong magic", "QXFT" + header(0x10, 0, 0).substr(4), "Unknown file type"},
        {"minor version 1", header(0x11, 0, 0), "Unsupported file version"},
        {"major version 2", header(0x20, 0, 0), "Unsupported file version"},
        {"properties set", header(0x10, 1, 0), "Unsupported file properties"},
        {"resource cut short", packageBytes({makeResource("a", 0, {1, 2, 3, 4})}).substr(0, 30),
         "Unexpected end of file (reading resource 1 of 1)"},
        {"second resource cut short",
         [] {
             const std::string whole = packageBytes({makeResource("first", 0, {1}), makeResource("second", 0, {1, 2, 3, 4})});
             // Dropping the last two bytes cuts into the second resource after its name was read,
             // so the name appears in the message.
             return whole.substr(0, whole.size() - 2);
         }(),
         "Unexpected end of file (reading resource 2 of 2, \"second\")"},
        {"count beyond the resources", header(0x10, 0, 1000000),
         "unable to read class Core::Resource but found class Core::Streamable * (reading resource 1 of 1000000)"},
        {"not a resource", header(0x10, 0, 1) + std::string("StringProperty\0n\0v\0", 19),
         "unable to read class Core::Resource but found class Core::Streamable *"},
    };
    for (const Case& c : cases) {
        // One path is rewritten for each case.
        const std::string path = dir.file("case.qxc");
        TestFiles::writeFile(path, c.bytes);
        EXPECT_EQ(loadError(path), c.error) << c.what;
    }
}

TEST_F(Package, MissingFilesNameTheirForm)
{
    const std::string folder = std::filesystem::path(dir.file("absent.qxc")).parent_path().string();
    // The message names the form from the extension, .qxc as QXC and .qxz as QXZ, and gives the
    // file name and its folder.
    EXPECT_EQ(loadError(dir.file("absent.qxc")), "Unable to open QXC file (no absent.qxc in " + folder + ")");
    EXPECT_EQ(loadError(dir.file("absent.qxz")), "Unable to open QXZ file (no absent.qxz in " + folder + ")");
}

TEST_F(Package, EmptyPackageLoadsWithNoProgress)
{
    TestFiles::writeFile(dir.file("empty.qxc"), header(0x10, 0, 0));
    std::vector<float> fractions;
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new Recorder(fractions), nullptr);
    format->load(dir.file("empty.qxc"));
    EXPECT_TRUE(format->entries().empty());
    // With no resources nothing is reported, not even 0.
    EXPECT_TRUE(fractions.empty());
    EXPECT_EQ(format->fileName(), dir.file("empty.qxc"));
}

TEST_F(Package, ProgressReportsEachResourceBeforeItCounts)
{
    TestFiles::writeFile(dir.file("four.qxc"),
                         packageBytes({makeResource("a"), makeResource("b"), makeResource("c"), makeResource("d")}));
    std::vector<float> fractions;
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new Recorder(fractions), nullptr);
    format->load(dir.file("four.qxc"));
    // Each resource reports i / count before it is read, so four give 0, 0.25, 0.5 and 0.75, and
    // no 1.0 is reported.
    EXPECT_EQ(fractions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST_F(Package, DuplicateNamesKeepBothAndFindTheFirst)
{
    Ref<Core::Resource> first = makeResource("track.efx", 0, {1});
    Ref<Core::Resource> second = makeResource("track.efx", 0, {2});
    TestFiles::writeFile(dir.file("dup.qxc"), packageBytes({first, second}));
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    Ref<Core::ResourceReaderQXC> reader(new Core::ResourceReaderQXC(format));
    reader->open(dir.file("dup.qxc"));
    // Both entries are kept; get returns the first and matches names case-sensitively.
    EXPECT_EQ(format->entries().size(), 2u);
    ASSERT_TRUE(reader->get("track.efx"));
    EXPECT_EQ(reader->get("track.efx")->dataBlock(), std::vector<uint8_t>{1});
    EXPECT_FALSE(reader->get("Track.efx"));
}

TEST_F(Package, AddIgnoresNullAndRepeats)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    Ref<Core::Resource> a = makeResource("a");
    format->add(a);
    // A repeated add and a null add are both ignored; contains checks object identity, not names.
    format->add(a);
    format->add(Ref<Core::Resource>());
    EXPECT_EQ(format->entries().size(), 1u);
    EXPECT_TRUE(format->contains(a.get()));
    EXPECT_FALSE(format->contains(makeResource("a").get()));
}

TEST_F(Package, WriterSortsByWriteOrderStably)
{
    // Orders 100000, 10000, 0 and 0 are written in ascending order, and the two with order 0 keep
    // the order they were added in.
    const std::string bytes = packageBytes({makeResource("track", 100000), makeResource("scene", 10000),
                                            makeResource("image1", 0), makeResource("image2", 0)});
    std::istringstream in(bytes);
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->read(in);
    std::vector<std::string> names;
    for (const auto& entry : format->entries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"image1", "image2", "scene", "track"}));
    // The header reads "QXFS", version 0x10, properties 0 and a count of 4, little-endian.
    EXPECT_EQ(TestFiles::hex(bytes.substr(0, 10)), "51 58 46 53 10 00 04 00 00 00");
}

TEST_F(Package, CompressedFormIsChosenByName)
{
    const std::string bytes = packageBytes({makeResource("music.ogg", 0, {9, 8, 7})});
    // Both names load the gzip file, including the one whose last extension is ".backup".
    for (const char* name : {"demo.qxz", "demo.qxz.backup"}) {
        TestFiles::writeGzipFile(dir.file(name), bytes);
        Ref<Core::QXCFormat> format(new Core::QXCFormat);
        format->load(dir.file(name));
        ASSERT_EQ(format->entries().size(), 1u) << name;
        EXPECT_EQ(format->find("music.ogg")->dataBlock(), (std::vector<uint8_t>{9, 8, 7}));
    }
    // A plain file under a compressed name is still readable: zlib passes it through.
    TestFiles::writeFile(dir.file("plain.qxc"), bytes);
    Ref<Core::QXCFormat> plain(new Core::QXCFormat);
    plain->load(dir.file("plain.qxc"));
    EXPECT_EQ(plain->entries().size(), 1u);
}

TEST_F(Package, CorruptGzipEndsInAnError)
{
    std::vector<uint8_t> noise(200000);
    uint32_t state = 1;
    // A fixed linear congruential sequence gives 200000 bytes that gzip can hardly shrink, so
    // cutting the file in half cuts into the resource data.
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    std::string bytes = packageBytes({makeResource("a", 0, noise)});
    TestFiles::writeGzipFile(dir.file("bad.qxz"), bytes);
    std::string gz = TestFiles::readFile(dir.file("bad.qxz"));
    TestFiles::writeFile(dir.file("bad.qxz"), gz.substr(0, gz.size() / 2));
    // rfind with position 0 checks only that the message starts with this prefix; what follows it
    // is not checked.
    EXPECT_EQ(loadError(dir.file("bad.qxz")).rfind("Unexpected end of file (reading resource 1 of 1", 0), 0u);
}

TEST_F(Package, TrailingBytesAreIgnored)
{
    // Bytes after the last announced resource are never read.
    TestFiles::writeFile(dir.file("tail.qxc"), packageBytes({makeResource("a")}) + "garbage");
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->load(dir.file("tail.qxc"));
    EXPECT_EQ(format->entries().size(), 1u);
}
