/*
 * Runs the packing and dumping command-line tools on small shows written into temporary folders,
 * and checks what their check mode prints and the status it returns. kShow is a JSON show with
 * @key@ placeholders. showWith fills them from kGoodNames, with at most one name swapped for a bad
 * one, and ShowFolder writes the result beside the picture and mesh it loads. Each test checks the
 * JSON with --check, packs it with -o, and checks the package with the dump tool, expecting the
 * same report from the JSON and from the package. A missing reference fails the check with status
 * 1 but is only a warning when packing; limit and reading warnings keep status 0.
 */
#include "ImageFiles.h"
#include "RunTool.h"
#include "TestFiles.h"
#include "sg/MeshGeometry.h"
#include "sg/MshFile.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// A small show that holds one of everything its parts refer to. Each @key@
// is a name that refers to something (or, for the resources, a name that
// something answers to); kGoodNames fills them so that nothing is missing.
const char* const kShow = R"({"resources": [
  {"class": "ImageResource", "name": "sky.png", "data": {"file": "sky.png"}, "properties": [
    {"class": "StringProperty", "name": "Type", "value": "2D"}, {"class": "IntegerProperty", "name": "Format", "value": 8},
    {"class": "StringProperty", "name": "Alias", "value": "sky"}]},
  {"class": "ImageResource", "name": "sun.png", "data": {"file": "sky.png"}, "properties": [
    {"class": "StringProperty", "name": "Type", "value": "2D"}, {"class": "IntegerProperty", "name": "Format", "value": 8},
    {"class": "StringProperty", "name": "Alias", "value": "sun"}]},
  {"class": "FontResource", "name": "sans.ttf"},
  {"class": "GLSLResource", "name": "edges.glsl"},
  {"class": "FragmentProgramResource", "name": "@blur program@"},
  {"class": "MeshResource", "name": "cube.msh", "data": {"file": "cube.msh"}},
  {"class": "RendResource",
   "textures": [
     {"class": "TextureImage", "image": "sky"},
     {"class": "TextureImage", "image": "@image@"},
     {"class": "InternalTexture", "name": "blurred", "width": 64, "height": 64},
     {"class": "PBufferTexture", "renderTarget": "offscreen", "width": 64, "height": 64}],
   "shaders": [
     {"class": "Shader", "name": "steel"},
     {"class": "Shader", "name": "flare", "states": [
       {"class": "TextureState", "texture": "@shader texture@"},
       {"class": "ProgramState", "program": "@shader program@"}]}]},
  {"class": "SceneResource", "scenes": [{"class": "Scene", "name": "stage",
    "root": {"class": "Group", "name": "root", "children": [
      {"class": "Model", "name": "cube", "mesh": "@mesh@"},
      {"class": "Billboard", "name": "glint", "shader": "@billboard shader@"},
      {"class": "PerspectiveCamera", "name": "cam"},
      {"class": "FireEmitter", "name": "torch"},
      {"class": "Force", "name": "wind"},
      {"class": "Particles", "name": "flames", "shader": "flare", "instanceMesh": "@instance mesh@",
       "emitters": [{"name": "@emitter@"}], "operators": [{"name": "@operator@"}]},
      {"class": "Group", "name": "arm", "children": [
        {"class": "IKJoint", "name": "elbow"},
        {"class": "IKGoal", "name": "reach", "target": "@goal target@", "effector": "cube"},
        {"class": "IKController", "name": "solver", "joints": ["@joint@"], "goals": ["@goal@"]}]}]},
    "cameras": [{"camera": "@camera@", "start": 0}]}]},
  {"class": "TrackResource", "track": {"class": "Track", "name": "track", "endTime": 10, "children": [
    {"class": "Sequence", "name": "Main", "endTime": 10, "children": [
      {"class": "ImageEffect", "name": "Sky", "variables": {"Texture": "@texture@"}},
      {"class": "TextEffect", "name": "Title", "variables": {"Font": "@font@", "Text": "hello"}},
      {"class": "SceneEffect", "name": "Stage", "variables": {"Scene": "@scene@"}},
      {"class": "RenderTargetEffect", "name": "Into", "variables": {"RenderTarget": "@render target@"}},
      {"class": "RenderTargetEffect", "name": "Back", "variables": {"RenderTarget": "screen"}},
      {"class": "CopyTextureEffect", "name": "Keep", "variables": {"Destination": "@copy destination@"}},
      {"class": "FilterEffect", "name": "Edges", "variables": {"Texture": "offscreen", "Filter": "@filter@"}},
      {"class": "BlurEffect", "name": "Soften", "variables": {"Source": "sky", "Destination": "blurred"}}]}]}}
]})";

// Maps each placeholder key in kShow to a name the show does define, so filling every key from
// here gives a show with nothing missing. Keys must match the @...@ spellings in kShow exactly. A
// key with no placeholder is never used, and a placeholder with no key stays in the text as
// written.
const std::map<std::string, std::string> kGoodNames = {
    {"blur program", "blur.fp"},
    {"image", "sun"},               // an image is found by its alias too
    {"shader texture", "sky.png"},  // and its texture answers to both names
    {"shader program", "edges.glsl"},
    {"mesh", "cube.msh"},
    {"billboard shader", "steel"},
    {"instance mesh", "cube.msh"},
    {"emitter", "torch"},
    {"operator", "wind"},
    {"goal target", "cam"},
    {"joint", "elbow"},
    {"goal", "reach"},
    {"camera", "cam"},
    {"texture", "sky"},
    {"font", "sans.ttf"},
    {"scene", "stage"},
    {"render target", "offscreen"},
    {"copy destination", "blurred"},
    {"filter", "edges.glsl"},
};

// Returns kShow with every placeholder filled from kGoodNames, except the one whose key equals
// key, which gets name instead. An empty key matches no entry, so every placeholder gets its good
// name. A real key with an empty name blanks only that reference. For example, showWith("font",
// "sans.otf") leaves everything good but puts sans.otf in the TextEffect's Font.
std::string showWith(const std::string& key, const std::string& name)
{
    std::string text = kShow;
    for (const auto& entry : kGoodNames) {
        const std::string placeholder = "@" + entry.first + "@";
        const std::string value = entry.first == key ? name : entry.second;
        // Every occurrence of the placeholder is replaced, so a key used in more than one place in
        // kShow gets the same value in each.
        for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

// A show folder holding show.json and the mesh and picture it names.
struct ShowFolder {
    // The temporary folder that the constructor writes into; json() and package() give quoted
    // paths inside it.
    TestFiles::TempDir dir;

    // Writes the two data files that kShow's resources name by file, sky.png and cube.msh, then
    // the show text itself, so both the JSON check and the packer can load every resource. Both
    // image resources read sky.png, so one picture serves both.
    explicit ShowFolder(const std::string& show)
    {
        // A 1x1 picture with three channels; it only has to be a readable PNG.
        TestFiles::writeFile(dir.file("sky.png"), ImageFiles::encodePng(1, 1, 3, {0, 0, 255}));
        SG::MeshGeometry grid = SG::makeGrid(1, 1, 1.0f, 1.0f);
        // The grid's only surface is named steel, a shader that kShow's renderer defines. A
        // surface naming no shader draws a warning in the last test, and that warning must not
        // appear here.
        grid.surfaces[0].name = "steel";
        // The mesh is built under the name cube.msh to match the MeshResource and the mesh
        // references in kShow.
        const std::vector<uint8_t> mesh = SG::MshFile::write(*SG::meshFromGeometry(grid, "cube.msh"));
        TestFiles::writeFile(dir.file("cube.msh"), std::string(mesh.begin(), mesh.end()));
        TestFiles::writeFile(dir.file("show.json"), show);
    }
    // Both paths are shell-quoted because runTool takes one command-line string. The package path
    // is where -o writes and where the tests look to make sure --check wrote nothing.
    std::string json() const { return shellQuote(dir.file("show.json")); }
    std::string package() const { return shellQuote(dir.file("show.qxc")); }
};

// One broken reference. key is a kGoodNames key, name replaces its good name, and line is the
// exact report line expected for it: file part, node path, class, field, the bad name and what
// kind of thing was looked for. Some names exist but are of the wrong kind: sky is an image alias
// but not an internal texture, cube is a Model and not a camera, and wind is a Force and not an
// emitter.
struct MissingCase {
    const char* key;
    const char* name;
    // Held without a trailing newline; the test adds it when building the expected output.
    const char* line;
};

// One missing name of each kind, and names that are there but are not what
// the player takes: the wrong case, a node of another class, a texture
// that effects cannot draw into.
const MissingCase kMissingCases[] = {
    {"texture", "Sky", R"(track.efx: Main/Sky ImageEffect "Texture" -> "Sky": no such texture)"},
    {"font", "sans.otf", R"(track.efx: Main/Title TextEffect "Font" -> "sans.otf": no such font)"},
    {"scene", "stage2", R"(track.efx: Main/Stage SceneEffect "Scene" -> "stage2": no such scene)"},
    {"render target", "offscren",
     R"(track.efx: Main/Into RenderTargetEffect "RenderTarget" -> "offscren": no such render target)"},
    {"copy destination", "sky",
     R"(track.efx: Main/Keep CopyTextureEffect "Destination" -> "sky": no such internal texture)"},
    {"filter", "edges.fp", R"(track.efx: Main/Edges FilterEffect "Filter" -> "edges.fp": no such GLSL program)"},
    {"blur program", "soft.fp", R"(track.efx: Main/Soften BlurEffect -> "blur.glsl" or "blur.fp": no such program)"},
    {"image", "sun.jpg", R"(renderer.rend: textures[1] TextureImage "image" -> "sun.jpg": no such image)"},
    {"shader texture", "cloud.png",
     R"(renderer.rend: flare/states[0] TextureState "texture" -> "cloud.png": no such texture)"},
    {"shader program", "edge.glsl",
     R"(renderer.rend: flare/states[1] ProgramState "program" -> "edge.glsl": no such program)"},
    {"mesh", "cube.lwo", R"(scenes.sg: stage/cube Model "mesh" -> "cube.lwo": no such mesh)"},
    {"instance mesh", "sphere.msh", R"(scenes.sg: stage/flames Particles "instanceMesh" -> "sphere.msh": no such mesh)"},
    {"billboard shader", "gold", R"(scenes.sg: stage/glint Billboard "shader" -> "gold": no such shader)"},
    {"camera", "cube", R"(scenes.sg: stage Scene "cameras" -> "cube": no such camera)"},
    {"emitter", "wind", R"(scenes.sg: stage/flames Particles "emitters" -> "wind": no such emitter)"},
    {"operator", "gravity", R"(scenes.sg: stage/flames Particles "operators" -> "gravity": no such operator)"},
    {"joint", "wrist", R"(scenes.sg: stage/arm/solver IKController "joints" -> "wrist": no such IK joint)"},
    {"goal", "grab", R"(scenes.sg: stage/arm/solver IKController "goals" -> "grab": no such IK goal)"},
    {"goal target", "hand", R"(scenes.sg: stage/arm/reach IKGoal "target" -> "hand": no such node)"},
};

} // namespace

// With every placeholder good, the check counts 26 references and finds none missing. It must not
// write a package. The package built afterwards must give the dump tool the same report.
TEST(PackageCheck, ShowHoldingEverythingItNamesPasses)
{
    // An empty key matches no kGoodNames entry, so this is the complete show.
    ShowFolder show(showWith("", ""));
    auto checked = runTool("zorvo-pack", show.json() + " --check");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "check: 26 references, none missing\n");
    // --check only reports and must leave no package beside the show.
    EXPECT_FALSE(std::filesystem::exists(show.dir.file("show.qxc")));

    // Packing a complete show must succeed with nothing on stderr, not even a warning.
    auto packed = runTool("zorvo-pack", show.json() + " -o " + show.package());
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    auto dumped = runTool("zorvo-dump", show.package() + " --check");
    EXPECT_EQ(dumped.status, 0) << dumped.out << dumped.err;
    // The dump tool reads the package rather than the JSON and must print the very same report,
    // reference count included.
    EXPECT_EQ(dumped.out, checked.out);
}

// Each missing name gives its one line, from the JSON text and from the
// package alike; packing warns about it but writes the package.
TEST(PackageCheck, EachMissingNameGivesItsLine)
{
    // A new ShowFolder is built for each case, with only that case's name swapped.
    for (const MissingCase& c : kMissingCases) {
        // Tags every failure in this iteration with the key, since all cases share one loop body.
        SCOPED_TRACE(c.key);
        ShowFolder show(showWith(c.key, c.name));
        // The count stays at 26 because a bad name is still a reference; only the missing tally
        // becomes 1.
        const std::string expected = std::string(c.line) + "\ncheck: 26 references, 1 missing\n";

        auto checked = runTool("zorvo-pack", show.json() + " --check");
        // A missing reference makes the check fail with status 1.
        EXPECT_EQ(checked.status, 1) << checked.err;
        EXPECT_EQ(checked.out, expected);
        EXPECT_FALSE(std::filesystem::exists(show.dir.file("show.qxc")));

        // Packing the same show still returns 0: the missing name is repeated on stderr with the
        // warning prefix and the package is written anyway.
        auto packed = runTool("zorvo-pack", show.json() + " -o " + show.package());
        EXPECT_EQ(packed.status, 0) << packed.err;
        EXPECT_EQ(packed.err, "zorvo-pack: warning: " + std::string(c.line) + "\n");
        // ASSERT rather than EXPECT, because the dump step needs the package. A failure here
        // returns from the whole test and ends the loop.
        ASSERT_TRUE(std::filesystem::exists(show.dir.file("show.qxc")));

        // The package keeps the bad name, so the dump tool reports the same line and fails with
        // the same status.
        auto dumped = runTool("zorvo-dump", show.package() + " --check");
        EXPECT_EQ(dumped.status, 1) << dumped.err;
        EXPECT_EQ(dumped.out, expected);
    }
}

// An empty name means "none": nothing is referred to.
TEST(PackageCheck, EmptyNamesAreNoReferences)
{
    // Blanking the texture reference removes it from the count, 26 down to 25, and nothing is
    // reported missing.
    ShowFolder show(showWith("texture", ""));
    auto checked = runTool("zorvo-pack", show.json() + " --check");
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "check: 25 references, none missing\n");
}

// The show the build packs from examples/ (its JSON beside the files made
// for it, and the package made from them) refers only to what it holds.
TEST(PackageCheck, ExampleShowHasNothingMissing)
{
    // ZORVO_BINARY_DIR points at the build tree, where the example show's JSON and its built
    // package sit under examples/first-show.
    const std::string folder = std::string(ZORVO_BINARY_DIR) + "/examples/first-show";
    // The test skips rather than fails when the package has not been built.
    if (!std::filesystem::exists(folder + "/demo.qxz"))
        GTEST_SKIP() << "the example show is not built";
    auto checked = runTool("zorvo-pack", shellQuote(folder + "/show.json") + " --check");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // Only the tail of the report is matched, because the number of references depends on what the
    // example show contains.
    EXPECT_NE(checked.out.find(" references, none missing\n"), std::string::npos) << checked.out;
    auto dumped = runTool("zorvo-dump", shellQuote(folder + "/demo.qxz") + " --check");
    EXPECT_EQ(dumped.status, 0) << dumped.out << dumped.err;
    EXPECT_EQ(dumped.out, checked.out);
}

// Effects whose work a bound of the player would cut short give a warning
// each, with the text the player prints when it draws them, from the JSON
// text, from the package and on every pack; the show still passes. A count
// the player evaluates as it draws is looked at at the node's start, at its
// envelope's keys within the node's span and at its end, and the first
// value that a bound cuts short is told, once.
TEST(PackageCheck, BoundsThatWouldActAreWarnedAbout)
{
    // Five effects are pushed past a bound and one, calm, stays under its bounds and must give no
    // line. The soft blur runs from 1 to 4 with stepped keys. It holds 4 at its start, reaches
    // 9000 at the key at 2, drops to 4 at 2.5, and reaches 20000 at 3. The key at 5 lies past the
    // end. Only 9000, the first value cut short, is reported.
    const char* const show = R"({"resources": [
  {"class": "ImageResource", "name": "big.png", "data": {"file": "big.png"}, "properties": [
    {"class": "StringProperty", "name": "Type", "value": "2D"}, {"class": "IntegerProperty", "name": "Format", "value": 4},
    {"class": "StringProperty", "name": "Alias", "value": "big"}]},
  {"class": "FragmentProgramResource", "name": "blur.fp"},
  {"class": "RendResource", "textures": [
    {"class": "TextureImage", "image": "big"},
    {"class": "InternalTexture", "name": "blurred", "width": 64, "height": 64}]},
  {"class": "TrackResource", "track": {"class": "Track", "name": "track", "endTime": 10, "children": [
    {"class": "Sequence", "name": "Main", "endTime": 10, "children": [
      {"class": "BitmapExplosionEffect", "name": "dust", "endTime": 10, "variables": {"Texture": "big"}},
      {"class": "KnifeExplosionEffect", "name": "shards", "endTime": 10, "variables": {"Texture": "big", "Knives": 1000}},
      {"class": "TentacleEffect", "name": "arm", "endTime": 10,
       "variables": {"Num. Joints": 3000, "Num. Iterations": 1000}},
      {"class": "BlurEffect", "name": "soft", "startTime": 1, "endTime": 4, "variables": {
        "Source": "big", "Destination": "blurred", "Iterations": {"envelope": {"class": "Envelope", "keys": [
          {"time": 0, "value": 4, "shape": "stepped"}, {"time": 2, "value": 9000, "shape": "stepped"},
          {"time": 2.5, "value": 4, "shape": "stepped"}, {"time": 3, "value": 20000, "shape": "stepped"},
          {"time": 5, "value": 30000, "shape": "stepped"}]}}}},
      {"class": "CreationQuadsEffect", "name": "burst", "endTime": 10,
       "variables": {"Texture": "big", "Frequency": 1000000}},
      {"class": "TentacleEffect", "name": "calm", "endTime": 10,
       "variables": {"Num. Joints": 300, "Num. Iterations": 400}}]}]}}
]})";
    TestFiles::TempDir dir;
    ImageFiles::PngPicture grey;
    // 4097 by 4096 is 16781312 pixels, just 4096 more than the 16777216 in the dust line, so a
    // single extra column is enough to trigger the warning.
    grey.width = 4097;
    grey.height = 4096;
    // Colour type 0 is greyscale in PNG; rows holds one byte per pixel, width times height bytes
    // of zero.
    grey.colorType = 0;
    grey.rows.assign(size_t(4097) * 4096, 0);
    TestFiles::writeFile(dir.file("big.png"), ImageFiles::encodePng(grey));
    TestFiles::writeFile(dir.file("show.json"), show);
    const std::string json = shellQuote(dir.file("show.json")), package = shellQuote(dir.file("show.qxz"));
    // Expected lines in the order the effects appear in the sequence. Knives 1000 is reported as
    // cut to 512. The burst's Frequency of 1e6 over its 10 s span makes 1e7 elements, which is
    // more than 4194304.
    const std::vector<std::string> lines = {
        "track.efx: Main/dust BitmapExplosionEffect: picture 4097x4096 has more pixels than 16777216; no particles",
        "track.efx: Main/shards KnifeExplosionEffect: Knives 1000 is more than 512; 512 cuts",
        "track.efx: Main/arm TentacleEffect: Num. Iterations 1000 of 3000 joints is more than 134217728 joint "
        "moves a frame; 29 iterations",
        "track.efx: Main/soft BlurEffect: Iterations 9000 of a 64x64 destination is more than 1073741824 pixels "
        "of passes a frame; 8192 iterations",
        "track.efx: Main/burst CreationQuadsEffect: Frequency 1e+06 over 10 s makes 1e+07 elements, more than "
        "4194304; 4194304 spread over the span",
    };
    std::string listed, warned;
    for (const std::string& line : lines) {
        listed += line + "\n";
        warned += "zorvo-pack: warning: " + line + "\n";
    }

    auto checked = runTool("zorvo-pack", json + " --check");
    EXPECT_EQ(checked.status, 0) << checked.err;
    // Limit warnings are counted apart from missing references, and the check still returns 0.
    EXPECT_EQ(checked.out, listed + "check: 7 references, none missing; 5 limit warnings\n");

    auto packed = runTool("zorvo-pack", json + " -o " + package);
    EXPECT_EQ(packed.status, 0) << packed.err;
    // Packing repeats each limit warning on stderr with the warning prefix, in the same order, and
    // still succeeds.
    EXPECT_EQ(packed.err, warned);

    auto dumped = runTool("zorvo-dump", package + " --check");
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    // The dump tool reports the same warnings from the package, so the values the limits are
    // checked against survive packing.
    EXPECT_EQ(dumped.out, checked.out);
}

// What plays otherwise than it looks, without a word from the player: each
// gives its line, from the JSON text, from the package and on every pack,
// and the show still passes. A good PNG and JPEG, a mesh-made shader that
// a node names, a fully keyed envelope and a plain expression give none.
TEST(PackageCheck, WhatPlaysOtherwiseThanItLooksIsWarnedAbout)
{
    // Gathers one ImageResource per kind of picture that ImageFiles supplies.
    std::string resources;
    TestFiles::TempDir dir;
    // Each kind carries a reason. An empty reason marks a picture that must give no warning; the
    // rest must give name: reason.
    const std::vector<ImageFiles::KindOfPicture> pictures = ImageFiles::kindsOfPicture();
    for (const ImageFiles::KindOfPicture& picture : pictures) {
        TestFiles::writeFile(dir.file(picture.name), picture.bytes);
        // Each image resource is named after its file, with an empty Alias.
        resources += R"(  {"class": "ImageResource", "name": ")" + picture.name +
                     R"(", "data": {"file": ")" + picture.name + R"("}, "properties": [
    {"class": "StringProperty", "name": "Type", "value": "2D"}, {"class": "IntegerProperty", "name": "Format", "value": 8},
    {"class": "StringProperty", "name": "Alias", "value": ""}]},
)";
    }
    // The same steel-surface mesh as in ShowFolder. Here the renderer defines only flare, so the
    // surface names no shader and draws a warning. The Billboard naming steel still resolves
    // through the mesh, so it is not reported missing.
    SG::MeshGeometry grid = SG::makeGrid(1, 1, 1.0f, 1.0f);
    grid.surfaces[0].name = "steel";
    const std::vector<uint8_t> mesh = SG::MshFile::write(*SG::meshFromGeometry(grid, "cube.msh"));
    TestFiles::writeFile(dir.file("cube.msh"), std::string(mesh.begin(), mesh.end()));

    // Builds one ImageEffect whose Angle is driven by an SEL function over source. The trailing
    // comma and newline let these pieces be chained into the children list ahead of Last.
    auto sel = [](const char* name, const char* source) {
        return std::string(R"(      {"class": "ImageEffect", "name": ")") + name +
               R"(", "variables": {"Angle": {"value": 0, "function": {"class": "SEL", "source": ")" + source +
               R"(", "combineMode": 0}}}},
)";
    };
    // Drift keys only x of Position and x, y and z of Color, so each of these gets a line. Scale
    // keys both of its components and gets none. Wave is a plain expression and gets none. Last
    // has no trailing comma and closes the list. The 2 references are the Model's mesh and the
    // Billboard's shader.
    const std::string show = "{\"resources\": [\n" + resources + R"(  {"class": "MeshResource", "name": "cube.msh", "data": {"file": "cube.msh"}},
  {"class": "RendResource", "shaders": [{"class": "Shader", "name": "flare"}]},
  {"class": "SceneResource", "scenes": [{"class": "Scene", "name": "stage",
    "root": {"class": "Group", "name": "root", "children": [
      {"class": "Model", "name": "cube", "mesh": "cube.msh"},
      {"class": "Billboard", "name": "glint", "shader": "steel"}]}}]},
  {"class": "TrackResource", "track": {"class": "Track", "name": "track", "endTime": 10, "children": [
    {"class": "Sequence", "name": "Main", "endTime": 10, "children": [
      {"class": "ImageEffect", "name": "Drift", "variables": {
        "Position": {"envelope": {"class": "Vector2Envelope",
          "x": {"class": "Envelope", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 640}]}}},
        "Color": {"envelope": {"class": "Vector4Envelope",
          "x": {"class": "Envelope", "keys": [{"time": 0, "value": 1}]},
          "y": {"class": "Envelope", "keys": [{"time": 0, "value": 1}]},
          "z": {"class": "Envelope", "keys": [{"time": 0, "value": 1}]}}},
        "Scale": {"envelope": {"class": "Vector2Envelope",
          "x": {"class": "Envelope", "keys": [{"time": 0, "value": 1}]},
          "y": {"class": "Envelope", "keys": [{"time": 0, "value": 2}]}}}}},
)" + sel("Fall", "10-time-1") +
                             sel("Half", "time/2*4") + sel("Rise", "-time+1") + sel("Grow", "(time+1)*2") +
                             sel("Wave", "sin(time*2)*0.5+0.5+2*3^2") + R"(      {"class": "ImageEffect", "name": "Last"}]}]}}
]})";
    TestFiles::writeFile(dir.file("show.json"), show);

    // Picture lines come first, in kindsOfPicture order, followed by the mesh line and the track
    // lines in the order the tool prints them.
    std::vector<std::string> lines;
    for (const ImageFiles::KindOfPicture& picture : pictures)
        if (!picture.reason.empty())
            lines.push_back(picture.name + ": " + picture.reason);
    lines.insert(lines.end(), {
        R"(cube.msh: part 0 surface "steel" names no shader in renderer.rend; it draws with no state of its own)",
        R"(track.efx: Main/Drift ImageEffect "Color": Vector4Envelope has keys on x, y and z and none on w, so w is 0 at all times)",
        R"(track.efx: Main/Drift ImageEffect "Position": Vector2Envelope has keys on x and none on y, so y is 0 at all times)",
        R"(track.efx: Main/Fall ImageEffect "Angle": SEL "10-time-1": "10-time-1" is read 10-(time-1), not (10-time)-1)",
        R"(track.efx: Main/Half ImageEffect "Angle": SEL "time/2*4": "time/2*4" is read time/(2*4), not (time/2)*4)",
        R"(track.efx: Main/Rise ImageEffect "Angle": SEL "-time+1": "-" is read as a name, of value 0; "time+1" after the expression is not read)",
        R"(track.efx: Main/Grow ImageEffect "Angle": SEL "(time+1)*2": "(" is read as a name, of value 0; "time+1)*2" after the expression is not read)",
    });
    const std::string json = shellQuote(dir.file("show.json")), package = shellQuote(dir.file("show.qxz"));

    auto checked = runTool("zorvo-pack", json + " --check");
    EXPECT_EQ(checked.status, 0) << checked.err;
    std::string listed, warned;
    for (const std::string& line : lines) {
        listed += line + "\n";
        warned += "zorvo-pack: warning: " + line + "\n";
    }
    // Here the summary says warnings, not limit warnings as in the bounds test. The count comes
    // from lines.size(), so it follows however many pictures carry a reason.
    EXPECT_EQ(checked.out, listed + "check: 2 references, none missing; " + std::to_string(lines.size()) + " warnings\n");

    auto packed = runTool("zorvo-pack", json + " -o " + package);
    EXPECT_EQ(packed.status, 0) << packed.err;
    // Every line is repeated on stderr with the warning prefix while the pack still succeeds.
    EXPECT_EQ(packed.err, warned);

    auto dumped = runTool("zorvo-dump", package + " --check");
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    // The package must give the dump tool the identical report, so what the warnings depend on
    // survives packing.
    EXPECT_EQ(dumped.out, checked.out);
}
