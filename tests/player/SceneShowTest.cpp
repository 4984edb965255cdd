/*
 * Plays a scene show through the zorvo tools, then checks its frames and its JSON round trip.
 * writeSceneShow builds the scene, its mesh and a track of one SceneEffect into a package, and
 * clears the scene registry around it. zorvo --capture writes PNG frames, which Frame reads for
 * colour tests by pixel. zorvo-dump and zorvo-pack then turn the package into JSON and back, and
 * the bytes must match.
 */
#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "SceneFixtures.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "core/Property.h"
#include "efx/SceneEffect.h"
#include "sg/Containers.h"
#include "sg/Light.h"
#include "sg/MeshResource.h"
#include "sg/MshFile.h"
#include "sg/SceneRegistry.h"
#include "sg/SceneResource.h"
#include <gtest/gtest.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Makes a default T and gives it a name and a position.
template <class T>
Ref<T> named(const std::string& name, const Math::Vector3& position)
{
    Ref<T> made(new T);
    made->setName(name);
    made->setPosition(position);
    return made;
}

// Half a second of a lit quad, a row of three more and a billboard above
// them, seen through an orthographic camera "front" and, from 0.25 s on,
// through a perspective camera "side" twice as far away; then an entry
// naming no camera, which keeps "side".
std::string writeSceneShow(const TestFiles::TempDir& dir)
{
    registerClasses();
    Ref<SG::Mesh> quad = SceneFixtures::quadMesh("quad.msh", 16, 16);
    const std::vector<uint8_t> file = SG::MshFile::write(*quad);
    Ref<SG::MeshResource> meshResource =
        fileResource<SG::MeshResource>("quad.msh", std::string(file.begin(), file.end()));
    // The mesh resource's Flags property carries the mesh's own flags.
    dynamic_cast<Core::IntegerProperty*>(meshResource->find("Flags").get())->value = quad->flags();

    Ref<SG::Array> row = named<SG::Array>("row", {0, -20, 0});
    row->setMesh(quad);
    // Three copies 20 units apart; the test finds them at pixels 12, 32 and 52 of row 44, that is
    // at x -20, 0 and 20 and y -20.
    row->counts[0] = 3;
    row->spacing = {20, 1, 1};
    Ref<SG::Billboard> flare = named<SG::Billboard>("flare", {0, 20, 0});
    flare->mode = 2;
    flare->width = flare->height = 4;
    flare->lit = false;
    // A shader named missing shader, whose name the JSON must keep.
    flare->setShader(Ref<Rend::Shader>(new Rend::Shader("missing shader")));
    Ref<SG::OrthographicCamera> front = SceneFixtures::orthoCamera("front", 64, 48, {0, 0, 10});
    Ref<SG::PerspectiveCamera> side = named<SG::PerspectiveCamera>("side", {0, 0, 80});
    side->fieldOfView = 60;
    Ref<SG::DirectionalLight> sun = named<SG::DirectionalLight>("sun", {0, 0, 0});
    // A sun that is red only and a lamp that is green only, which is what Frame::lit tests for.
    sun->diffuse[1] = sun->diffuse[2] = 0;
    Ref<SG::PointLight> lamp = named<SG::PointLight>("lamp", {0, 0, 5});
    lamp->range = 100;
    lamp->diffuse[0] = lamp->diffuse[2] = 0;
    lamp->diffuse[1] = 0.3f;
    Ref<SG::Scene> stage = SceneFixtures::scene(
        "stage", {SceneFixtures::model("quad", quad, {0, 0, 0}), row, flare, front, side, sun, lamp});
    stage->addCamera("front", 0);
    stage->addCamera("side", 0.25f);
    // nowhere is not a camera of the scene.
    stage->addCamera("nowhere", 0.45f);
    // The registry holds only stage while the package, with its SceneResource, is written.
    SG::SceneRegistry::instance().clear();
    SG::SceneRegistry::instance().add(stage);

    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.5f);
    Ref<EFX::SceneEffect> effect = node<EFX::SceneEffect>("stage", 0, 0.5f);
    set<Core::StringVariable>(*effect, "Scene", std::string("stage"));
    track->addChild(effect);

    const std::string path = dir.file("show.qxc");
    writePackage(path, {musicResource("music.ogg", 1.0, 440), meshResource,
                        Ref<Core::Resource>(new SG::SceneResource), trackResource(track)});
    SG::SceneRegistry::instance().clear();
    CreatorRegistry::destroyInstance();
    return path;
}

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // (x, y) from the top left.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool lit(int x, int y) const { return at(x, y)[0] > 150 && at(x, y)[1] > 40; } // red sun, green lamp
    bool black(int x, int y) const { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0; }
};

Frame readFrame(const std::string& path)
{
    Frame frame;
    EXPECT_TRUE(ImageFiles::readPngFile(path, frame.width, frame.height, frame.rgba)) << path;
    return frame;
}

class SceneShow : public PlayerRunTest {};

} // namespace

TEST_F(SceneShow, PlaysThroughASceneEffectAndRoundTripsThroughJson)
{
    const std::string show = writeSceneShow(dir);
    // At 10 frames a second the 0.5 s track gives five frames, at 0, 0.1, 0.2, 0.3 and 0.4 s.
    auto capture = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) + " --fps 10 --size 64x48 " +
                                        shellQuote(show));
    ASSERT_EQ(capture.status, 0) << capture.err;
    EXPECT_NE(capture.err.find("captured 5 frames"), std::string::npos) << capture.err;

    // t = 0: the orthographic camera shows 64 x 48 units, one per pixel.
    const Frame front = readFrame(dir.file("frames/frame-000000.png"));
    ASSERT_EQ(front.width, 64);
    EXPECT_TRUE(front.lit(32, 24)) << "the quad, lit by the sun and the lamp";
    // Pixel 38 is 6 right of centre, inside 16 units; 42 is 10 right, outside.
    EXPECT_TRUE(front.lit(38, 24)) << "16 units wide";
    EXPECT_TRUE(front.black(42, 24));
    for (int x : {12, 32, 52})
        EXPECT_TRUE(front.lit(x, 44)) << "the row's copy at " << x;
    // The billboard at y 20 lands on row 4 and is 4 units tall, covering rows 2 to 6.
    EXPECT_EQ(front.at(32, 2)[0], 204) << "the unlit billboard in the current colour";
    EXPECT_TRUE(front.black(32, 10));

    // t = 0.4: the perspective camera, farther away, shows the quad smaller.
    const Frame side = readFrame(dir.file("frames/frame-000004.png"));
    // Frame 4 is at t = 0.4: the side camera has been in use since 0.25 s, and the nowhere entry
    // only comes at 0.45.
    EXPECT_TRUE(side.lit(32, 24));
    EXPECT_TRUE(side.black(38, 24));

    // The package survives the JSON form byte for byte, names of things it
    // lacks included.
    auto dump = runTool("zorvo-dump", shellQuote(show) + " --json " + shellQuote(dir.file("json")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string text = TestFiles::readFile(dir.file("json/show.json"));
    EXPECT_NE(text.find("missing shader"), std::string::npos);
    EXPECT_NE(text.find("nowhere"), std::string::npos);
    auto pack = runTool("zorvo-pack", shellQuote(dir.file("json/show.json")) + " -o " + shellQuote(dir.file("again.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Compared as whole strings, so a single differing byte fails.
    EXPECT_TRUE(TestFiles::readFile(dir.file("again.qxc")) == TestFiles::readFile(show));
}
