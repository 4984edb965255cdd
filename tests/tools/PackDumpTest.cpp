/*
 * Tests the zorvo-dump and zorvo-pack programs, which turn a QXC package into a folder of JSON and
 * resource files and back again. A package holding every registered class is dumped and repacked
 * and must come back byte for byte, also through the gzip .qxz form. Hand-written JSON shows must
 * pack with class defaults filled in, and a key with a NaN time must survive both tools. Malformed
 * shows and command lines must fail with one line naming the place, and odd resource names must
 * not let the dump write outside its folder. Tests that build or load packages in-process reset
 * CreatorRegistry around that work.
 */
#include "RunTool.h"
#include "ShowBuilder.h"
#include "TestFiles.h"
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "core/GzStream.h"
#include "core/QXCFormat.h"
#include "anim/Variable.h"
#include "efx/ImageEffect.h"
#include "efx/TrackResource.h"
#include "efx/AllClasses.h"
#include "tools/JsonFields.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Reads a gzip file to its end through Core::gzifstream and returns the decompressed bytes.
std::string gunzip(const std::string& path)
{
    Core::gzifstream in(path.c_str());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lists every entry under a folder, directories included, as paths relative to it, sorted so the
// result does not depend on listing order.
std::vector<std::string> filesUnder(const std::string& directory)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        files.push_back(std::filesystem::relative(entry.path(), directory).string());
    std::sort(files.begin(), files.end());
    return files;
}

// A package of plain resources with the given names, 3 bytes each.
std::string namedResources(const std::vector<std::string>& names)
{
    // Starts from an empty registry and registers every class so the package can be written, then
    // destroys the registry again so the next test starts clean.
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    uint8_t fill = 0;
    for (const std::string& name : names) {
        Ref<Core::Resource> resource(new Core::Resource);
        resource->setName(name);
        // Each resource's three bytes are the next fill value: 0,0,0 for the first, 1,1,1 for the
        // second, and so on, so even duplicate names carry distinct data.
        resource->setData({fill, fill, fill});
        ++fill;
        format->add(resource);
    }
    std::ostringstream out;
    format->write(out);
    CreatorRegistry::destroyInstance();
    return out.str();
}

// A show with one image effect, its JSON text given by `effect`.
std::string showWith(const std::string& effect)
{
    // Makes the effect the only child of the Track inside one TrackResource; that nesting is why
    // the error paths below start at resources[0].track.children[0].
    return R"({"resources": [{"class": "TrackResource", "track": {"class": "Track", "children": [)" + effect +
           "]}}]}";
}

} // namespace

TEST(PackDump, DumpThenPackReproducesEveryClassByteForByte)
{
    TestFiles::TempDir dir;
    // Building the package fills the registry. Its registration order, captured before the
    // registry is destroyed, names every class the dump must contain.
    CreatorRegistry::destroyInstance();
    const std::string package = ShowBuilder::everyClassPackage();
    const std::vector<std::string> classes = CreatorRegistry::instance().registrationOrder();
    CreatorRegistry::destroyInstance();
    TestFiles::writeFile(dir.file("show.qxc"), package);
    TestFiles::writeGzipFile(dir.file("show.qxz"), package);

    // The dump writes the show text as show.json inside the given folder.
    auto dump = runTool("zorvo-dump", shellQuote(dir.file("show.qxc")) + " --json " + shellQuote(dir.file("json")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string text = TestFiles::readFile(dir.file("json/show.json"));
    // Every class must appear at least once as a "class" value in the dumped text.
    for (const std::string& name : classes) {
        if (name == "VariableMap" || name == "Mesh")
            continue; // no field of any class holds a bare variable map or a mesh (meshes come from files)
        EXPECT_NE(text.find("\"class\": \"" + name + "\""), std::string::npos) << name;
    }

    auto pack = runTool("zorvo-pack", shellQuote(dir.file("json/show.json")) + " -o " + shellQuote(dir.file("again.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Compared with == inside EXPECT_TRUE, so a mismatch is reported without printing both
    // packages.
    EXPECT_TRUE(TestFiles::readFile(dir.file("again.qxc")) == package);

    // The gzip forms: dumped from .qxz, packed to .qxz.
    auto zdump = runTool("zorvo-dump", shellQuote(dir.file("show.qxz")) + " --json " + shellQuote(dir.file("zjson")));
    ASSERT_EQ(zdump.status, 0) << zdump.err;
    // The dumped text must not depend on whether the input was compressed.
    EXPECT_EQ(TestFiles::readFile(dir.file("zjson/show.json")), text);
    auto zpack = runTool("zorvo-pack", shellQuote(dir.file("zjson/show.json")) + " -o " + shellQuote(dir.file("again.qxz")));
    ASSERT_EQ(zpack.status, 0) << zpack.err;
    // The .qxz output is decompressed first and then compared with the uncompressed package.
    EXPECT_TRUE(gunzip(dir.file("again.qxz")) == package);
}

TEST(PackDump, HandWrittenShowPacksWithClassDefaults)
{
    TestFiles::TempDir dir;
    TestFiles::writeFile(dir.file("logo.png"), "not really a png");
    TestFiles::writeFile(dir.file("show.json"), R"({"resources": [
        {"class": "ImageResource", "name": "logo.png", "data": {"file": "logo.png"}},
        {"class": "TrackResource", "track": {"class": "Track", "endTime": 10, "children": [
            {"class": "ImageEffect", "name": "logo", "endTime": 10,
             "variables": {"Color": [1, 0, 0, 1], "Texture": "logo.png",
                           "Angle": {"envelope": {"class": "Envelope", "keys": [
                               {"time": 0, "value": 0, "shape": "linear"},
                               {"time": 10, "value": 6.25, "shape": "linear"}]}}}}]}}]})");
    auto pack = runTool("zorvo-pack", shellQuote(dir.file("show.json")) + " -o " + shellQuote(dir.file("show.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;

    CreatorRegistry::destroyInstance();
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setDataOnly(true);
    format->load(dir.file("show.qxc"));
    // Two entries: the image, and the track resource, which is stored under the name track.efx.
    ASSERT_EQ(format->entries().size(), 2u);
    Ref<Core::Resource> image = format->find("logo.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(image->dataBlock().begin(), image->dataBlock().end()), "not really a png");
    // None of these properties appear in the JSON, so pack filled them in.
    EXPECT_TRUE(image->find("Type") && image->find("Format") && image->find("Alias")); // default properties

    auto track = refCast<EFX::TrackResource>(format->find("track.efx"));
    ASSERT_TRUE(track && track->track);
    EXPECT_EQ(track->track->endTime, 10.0f);
    ASSERT_EQ(track->track->children().size(), 1u);
    auto effect = refCast<EFX::ImageEffect>(track->track->children()[0]);
    ASSERT_TRUE(effect);
    // A fresh ImageEffect supplies the defaults. The packed Color must carry the same description
    // as the default one, while its value comes from the JSON [1, 0, 0, 1], so y is 0.
    Tree<EFX::ImageEffect> defaults(new EFX::ImageEffect);
    auto color = refCast<Core::Vector4Variable>(effect->getVariable("Color"));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->description(), defaults->getVariable("Color")->description());
    EXPECT_EQ(color->value().y, 0.0f);
    auto angle = refCast<Core::FloatVariable>(effect->getVariable("Angle"));
    ASSERT_TRUE(angle && angle->envelope());
    // Linear from 0 at time 0 to 6.25 at time 10, so at time 5 the value is 3.125.
    EXPECT_EQ(angle->envelope()->evaluate(5.0f), 3.125f);
    CreatorRegistry::destroyInstance();
}

// A key whose time is not a number is kept where insertion puts it; the
// show still packs, loads and plays its curve from the other keys.
TEST(PackDump, AShowWithAKeyWithoutATimeLoadsAndKeepsTheKey)
{
    // The keys are given out of order: 0, 10, a NaN time, then 5.
    TestFiles::TempDir dir;
    TestFiles::writeFile(dir.file("show.json"), showWith(R"({"class": "ImageEffect", "endTime": 10,
        "variables": {"Angle": {"envelope": {"class": "Envelope", "keys": [
            {"time": 0, "value": 0, "shape": "linear"},
            {"time": 10, "value": 6.25, "shape": "linear"},
            {"time": "nan", "value": 99, "shape": "linear"},
            {"time": 5, "value": 1, "shape": "linear"}]}}}})"));
    auto pack = runTool("zorvo-pack", shellQuote(dir.file("show.json")) + " -o " + shellQuote(dir.file("show.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;

    CreatorRegistry::destroyInstance();
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->load(dir.file("show.qxc"));
    auto track = refCast<EFX::TrackResource>(format->find("track.efx"));
    ASSERT_TRUE(track && track->track && track->track->children().size() == 1);
    auto effect = refCast<EFX::ImageEffect>(track->track->children()[0]);
    ASSERT_TRUE(effect);
    auto angle = refCast<Core::FloatVariable>(effect->getVariable("Angle"));
    ASSERT_TRUE(angle && angle->envelope());
    const Math::Envelope& envelope = *angle->envelope();
    // All four keys are kept, including the one whose time is "nan".
    ASSERT_EQ(envelope.keyCount(), 4);
    EXPECT_EQ(envelope.key(0).time, 0.0f);
    EXPECT_EQ(envelope.key(1).time, 5.0f); // in front of the first later key, the NaN one passed over
    EXPECT_EQ(envelope.key(2).time, 10.0f);
    EXPECT_TRUE(std::isnan(envelope.key(3).time));
    // With keys 0→0, 5→1 and 10→6.25, the curve holds 0 before the first key, is 0.5 at 2.5
    // (halfway to 1), is 1 + 0.5 × 5.25 = 3.625 at 7.5, and holds 6.25 from 10 onward; the NaN key
    // plays no part.
    const std::pair<float, float> expected[] = {{-1.0f, 0.0f}, {2.5f, 0.5f}, {7.5f, 3.625f}, {10.0f, 6.25f}, {20.0f, 6.25f}};
    for (const auto& [time, value] : expected)
        EXPECT_EQ(envelope.evaluate(time), value) << time;
    CreatorRegistry::destroyInstance();

    // Dumping the packed show must write the NaN time back as the text "nan", keeping its value of
    // 99.
    auto dump = runTool("zorvo-dump", shellQuote(dir.file("show.qxc")) + " --json " + shellQuote(dir.file("json")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const Core::Json text = Core::Json::parse(TestFiles::readFile(dir.file("json/show.json")));
    const Core::Json& keys =
        text["resources"][0]["track"]["children"][0]["variables"]["Angle"]["envelope"]["keys"];
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[3]["time"], "nan");
    EXPECT_EQ(keys[3]["value"], 99);
}

TEST(PackDump, ErrorsInHandWrittenShowsNameThePlace)
{
    TestFiles::TempDir dir;
    // The path of the single effect that showWith places.
    const std::string effect = "resources[0].track.children[0]";
    struct Case { std::string json; std::string err; };
    // Each case is a whole show text and the exact message expected after "zorvo-pack: ". Paths
    // name fields with dots and list items with [n], reaching down to the field that failed.
    const Case cases[] = {
        {"[]", "show: expected an object"},
        {R"({"resources": 5})", "resources: expected a list"},
        {R"({"resources": [], "extra": 1})", "extra: unknown field"},
        {R"({"resources": [{"name": "x"}]})", "resources[0]: missing \"class\""},
        {R"({"resources": [{"class": "Nope"}]})", "resources[0].class: unknown class \"Nope\""},
        {R"({"resources": [{"class": "Track"}]})", "resources[0].class: class \"Track\" is not a Core::Resource"},
        {R"({"resources": [{"class": "TrackResource"}]})", "resources[0].track: expected an object of class EFX::Track"},
        {R"({"resources": [{"class": "Resource", "name": "a\u0000b"}]})",
         "resources[0].name: a text cannot hold a zero character"},
        {R"({"resources": [{"class": "Resource", "data": {"file": "missing.png"}}]})",
         "resources[0].data: cannot read file \"missing.png\""},
        {R"({"resources": [{"class": "Resource", "data": "logo.png"}]})",
         "resources[0].data: expected null, {\"file\": name}, {\"text\": text} or {\"hex\": digits}"},
        {R"({"resources": [{"class": "Resource", "properties": [{"class": "IntegerProperty", "value": 2147483648}]}]})",
         "resources[0].properties[0].value: expected an integer from -2147483648 to 2147483647"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Color": [1, 0]}})"),
         effect + ".variables.Color: expected 4 numbers"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Color": {"value": [1, 0, "x", 1]}}})"),
         effect + ".variables.Color.value: expected 4 numbers"},
        {showWith(R"({"class": "ImageEffect", "variables": {"DrawMode": 1.5}})"),
         effect + ".variables.DrawMode: expected an integer from -2147483648 to 2147483647"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Colour": [1, 0, 0, 1]}})"),
         effect + ".variables.Colour: no variable of this name is declared by ImageEffect; give its \"class\""},
        {showWith(R"({"class": "ImageEffect", "variables": {"Angle": {"class": "Envelope"}}})"),
         effect + ".variables.Angle.class: class \"Envelope\" is not a Core::Variable"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Angle": {"valu": 1}}})"),
         effect + ".variables.Angle.valu: unknown field"},
        {showWith(R"({"class": "ImageEffect", "startTme": 1})"), effect + ".startTme: unknown field"},
        {showWith(R"({"class": "ImageEffect", "endTime": "soon"})"), effect + ".endTime: expected a number"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Angle": {"envelope": {"class": "Envelope",
                     "keys": [{"time": 0}, {"time": 1, "shape": "cubic"}]}}}})"),
         effect + ".variables.Angle.envelope.keys[1].shape: unknown name \"cubic\" (expected tcb, hermite, linear, "
                  "stepped, bezier or a number)"},
        {showWith(R"({"class": "ImageEffect", "variables": {"Angle": {"envelope": {"class": "Vector2Envelope"}}}})"),
         effect + ".variables.Angle.envelope.class: class \"Vector2Envelope\" is not a Math::Envelope"},
        {showWith(R"({"class": "ImageEffect", "children": [{"class": "Sequence", "endTime": null}]})"),
         effect + ".children[0].endTime: expected a number"},
    };
    for (const Case& c : cases) {
        TestFiles::writeFile(dir.file("bad.json"), c.json);
        auto result = runTool("zorvo-pack", shellQuote(dir.file("bad.json")) + " -o " + shellQuote(dir.file("out.qxc")));
        // Every case exits with status 1, and standard error holds exactly that one message line.
        EXPECT_EQ(result.status, 1) << c.json;
        EXPECT_EQ(result.err, "zorvo-pack: " + c.err + "\n") << c.json;
    }

    // Unterminated JSON: the message must start with the file's path and "parse error"; only that
    // prefix is checked.
    TestFiles::writeFile(dir.file("broken.json"), "{\"resources\": [");
    auto broken = runTool("zorvo-pack", shellQuote(dir.file("broken.json")) + " -o " + shellQuote(dir.file("out.qxc")));
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err.rfind("zorvo-pack: " + dir.file("broken.json") + ": parse error", 0), 0u) << broken.err;
}

// A mistake on the command line is one line that names it, not the usage.
TEST(PackDump, CommandLineMistakesAreOneLine)
{
    // An empty resource list is a valid show, so only the arguments can be at fault.
    TestFiles::TempDir dir;
    TestFiles::writeFile(dir.file("show.json"), R"({"resources": []})");
    const std::string show = shellQuote(dir.file("show.json"));
    // Each case pairs arguments with the exact full text of standard error.
    const struct {
        std::string arguments;
        const char* err;
    } cases[] = {
        {show, "zorvo-pack: no output: give -o OUT.qxc (or OUT.qxz), or --check to write nothing\n"},
        {show + " -o", "zorvo-pack: -o needs a file name\n"},
        {show + " " + show, "zorvo-pack: more than one JSON file given\n"},
    };
    for (const auto& c : cases) {
        auto result = runTool("zorvo-pack", c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_EQ(result.err, c.err) << c.arguments;
    }
}

TEST(PackDump, ResourceNamesNeverLeaveTheDumpDirectory)
{
    TestFiles::TempDir dir;
    // The names include ones that would climb out of the folder or be absolute ("../x",
    // "/etc/passwd", "a/../../b", ".."), an empty name, bytes that are not valid text, a
    // duplicate, one equal to the show file's name, a hidden name, and one 304 characters long,
    // beyond common file-name limits.
    const std::vector<std::string> names = {"../x", "/etc/passwd", "", "a/../../b", "odd\xff\x01 name", "dup", "dup",
                                            "show.json", ".hidden", "..", std::string(300, 'n') + ".png", "x"};
    const std::string package = namedResources(names);
    TestFiles::writeFile(dir.file("odd.qxc"), package);
    // A link left in the output directory must not carry a block elsewhere.
    std::filesystem::create_directory(dir.file("out"));
    // out/dup is a link to a path that does not exist yet; writing the duplicate name through it
    // would create "outside".
    std::filesystem::create_symlink(dir.file("outside"), dir.file("out/dup"));

    auto dump = runTool("zorvo-dump", shellQuote(dir.file("odd.qxc")) + " --json " + shellQuote(dir.file("out")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    // Expected entries in the temporary folder: odd.qxc and out/, plus one file inside out for
    // each of the 12 resources and show.json, so 2 + 12 + 1 = 15.
    EXPECT_EQ(filesUnder(dir.path()).size(), 2u + names.size() + 1) << "only odd.qxc, out/ and its files";
    EXPECT_FALSE(std::filesystem::exists(dir.file("outside")));
    const std::vector<std::string> files = filesUnder(dir.file("out"));
    EXPECT_EQ(files.size(), names.size() + 1);
    // No entry inside out contains '/', so nothing was written into a subfolder.
    for (const std::string& file : files)
        EXPECT_EQ(file.find('/'), std::string::npos) << file;

    auto pack = runTool("zorvo-pack", shellQuote(dir.file("out/show.json")) + " -o " + shellQuote(dir.file("again.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Packing the dump must give back the original bytes; comparing hex text makes any difference
    // readable on failure.
    EXPECT_EQ(TestFiles::hex(TestFiles::readFile(dir.file("again.qxc"))), TestFiles::hex(package));
}
