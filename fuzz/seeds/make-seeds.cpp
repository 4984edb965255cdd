// Writes the fuzzers' seed corpus (fuzz/corpus/<target>/) from the same
// fixtures the tests use: small shows, pictures, meshes and expressions.
// Run again only to change the seeds; the files are kept in the repository.
//   fuzz-seeds CORPUS_DIR [EXAMPLE_PACKAGE]
// With the example show's package (build/examples/first-show/demo.qxz) the
// package targets also get a seed cut from it.
#include "ImageFiles.h"
#include "SceneFixtures.h"
#include "ShowFiles.h"
#include "core/QXCFormat.h"
#include "efx/ImageEffect.h"
#include "efx/SceneEffect.h"
#include "img/Image.h"
#include "img/ImageResource.h"
#include "rend/RendResources.h"
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include "sg/MeshResource.h"
#include "sg/MshFile.h"
#include "sg/SceneRegistry.h"
#include "sg/SceneResource.h"
#include "tools/JsonFields.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zlib.h>

using namespace ShowFiles;
namespace fs = std::filesystem;

namespace {

// Root of the seed folders, set from the first argument in main before any save; each seed lands
// in corpus/target/name.
fs::path corpus;

// Creates the target's folder on every call, which does nothing once it exists, and writes in
// binary mode so every byte value, newlines included, reaches the file unchanged; a seed of the
// same name is replaced.
void save(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies a writer's byte vector unchanged into the string form that save takes.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string gzip(const std::string& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Fills count pixels of channels bytes each with byte i = i * 37 modulo 256 (0, 37, 74, 111, 148,
// 185, 222, then 3 at i = 7), so every run writes the same seeds; pixels(4, 4) gives 16 bytes.
std::vector<uint8_t> pixels(int count, int channels)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * channels);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    return bytes;
}

// Reads an example program from the source tree; a name containing .glsl becomes a GLSL resource,
// any other a fragment program resource.
Ref<Core::Resource> programResource(const std::string& name)
{
    std::ifstream in(std::string(ZORVO_SOURCE_DIR) + "/examples/programs/" + name);
    std::ostringstream body;
    body << in.rdbuf();
    if (name.find(".glsl") != std::string::npos)
        return fileResource<Rend::GLSLResource>(name, body.str());
    return fileResource<Rend::FragmentProgramResource>(name, body.str());
}

Ref<Core::Resource> meshResource(const std::string& name, const std::vector<uint8_t>& file)
{
    return fileResource<SG::MeshResource>(name, text(file));
}

// An image, a program pair, the textures, a mesh, a scene that shows it and
// a track with an image effect and a scene effect.
std::string sceneShow()
{
    registerClasses();
    Ref<SG::Mesh> quad = SceneFixtures::quadMesh("quad.msh", 2, 2);
    Ref<Core::Resource> mesh = meshResource("quad.msh", SG::MshFile::write(*quad));
    Ref<SG::Scene> stage = SceneFixtures::scene(
        "stage", {SceneFixtures::model("quad", quad, {0, 0, 0}),
                  SceneFixtures::orthoCamera("front", 4, 3, {0, 0, 10})});
    stage->addCamera("front", 0);
    // The registry is emptied and given only the stage before packageBytes runs; the SceneResource
    // passed below is made with no contents of its own.
    SG::SceneRegistry::instance().clear();
    SG::SceneRegistry::instance().add(stage);

    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 1);
    Ref<EFX::ImageEffect> image = node<EFX::ImageEffect>("image", 0, 1);
    // The Texture value, the image alias and the name listed for rendererResource are all wall,
    // and the Scene value below is the stage's name.
    set<Core::StringVariable>(*image, "Texture", std::string("wall"));
    track->addChild(image);
    Ref<EFX::SceneEffect> scene = node<EFX::SceneEffect>("stage", 0, 1);
    set<Core::StringVariable>(*scene, "Scene", std::string("stage"));
    track->addChild(scene);
    const std::string bytes = packageBytes(
        {imageResource("wall.png", "wall", 2, 2, pixels(4, 4)), programResource("posterize.glsl"),
         programResource("posterize.fp"), rendererResource({"wall"}), mesh,
         Ref<Core::Resource>(new SG::SceneResource), trackResource(track)});
    // Once the bytes are taken the tree is released and the scene registry destroyed, so the stage
    // stays registered into neither pictureShow nor the seeds made after it.
    track->releaseTree();
    SG::SceneRegistry::destroyInstance();
    return bytes;
}

// A JPEG picture and a LightWave mesh, and an empty track.
std::string pictureShow()
{
    registerClasses();
    // The pixel count passed to pixels is the product of the first two sizes, 16 = 4 x 4, at 3
    // bytes each.
    Ref<Img::ImageResource> photo =
        fileResource<Img::ImageResource>("photo.jpg", ImageFiles::encodeJpeg(4, 4, pixels(16, 3), 80));
    Ref<Core::Resource> box = meshResource("box.lwo", SG::writeLightWave(SG::makeBox({1, 1, 1})));
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 1);
    const std::string bytes = packageBytes({photo, rendererResource({}), box, trackResource(track)});
    track->releaseTree();
    return bytes;
}

// The example show without its music, its font and its larger meshes:
// every effect class, program, picture and scene it has, in a seed small
// enough to mutate quickly.
std::string exampleShowSeed(const std::string& path)
{
    registerClasses();
    Ref<Core::QXCFormat> example(new Core::QXCFormat);
    // Read in data mode, as the package_data target reads, so nothing decodes and no GL context is
    // needed.
    example->setDataOnly(true);
    example->load(path);
    Ref<Core::QXCFormat> seed(new Core::QXCFormat);
    // A block of exactly 20000 bytes is kept and one of 20001 dropped; fonts are dropped whatever
    // their size.
    const size_t largestBlock = 20000;
    for (const Core::QXCFormat::Entry& entry : example->entries()) {
        if (dynamic_cast<Rend::FontResource*>(entry.resource.get()) ||
            entry.resource->dataBlock().size() > largestBlock)
            continue;
        // Kept resources go in the example's order.
        seed->add(entry.resource);
    }
    std::ostringstream out;
    seed->write(out);
    return out.str();
}

// Reads the package bytes back in data mode and writes the package's fields as JSON text, so each
// json seed holds the same show as its package seed.
std::string showJson(const std::string& packageBytes)
{
    Ref<Core::QXCFormat> package(new Core::QXCFormat);
    package->setDataOnly(true);
    std::istringstream in(packageBytes);
    package->read(in);
    Core::JsonWriter writer;
    return Core::jsonText(writer.writeFields(*package));
}

// Prepends the byte the image targets take modulo 12 as the format: Img::kRGBA (8) gives byte 8,
// and the picture starts at the second byte.
std::string withFormat(int32_t format, const std::string& file)
{
    return std::string(1, static_cast<char>(format)) + file;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one or two arguments; otherwise usage is printed and the exit status is 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz-seeds CORPUS_DIR [EXAMPLE_PACKAGE]\n");
        return 2;
    }
    corpus = argv[1];

    // Each show is built once and its bytes reused for every target that takes it.
    const std::string scenes = sceneShow();
    const std::string pictures = pictureShow();
    // Both plain package targets read these bytes as an uncompressed stream, so they share the
    // same seeds.
    for (const char* target : {"package_data", "package_live"}) {
        save(target, "scene-show.qxc", scenes);
        save(target, "picture-show.qxc", pictures);
    }
    // The gzip target opens its input as a .qxz file, so it gets the same shows compressed.
    save("package_gzip", "scene-show.qxz", gzip(scenes));
    save("package_gzip", "picture-show.qxz", gzip(pictures));
    // Only when the example package is given as the second argument.
    if (argc == 3) {
        const std::string example = exampleShowSeed(argv[2]);
        save("package_data", "example-show.qxc", example);
        save("package_live", "example-show.qxc", example);
        save("package_gzip", "example-show.qxz", gzip(example));
    }
    save("json", "scene-show.json", showJson(scenes));
    save("json", "picture-show.json", showJson(pictures));

    // 6 pixels of 4 bytes, the product of the 3 and 2 passed before them.
    save("png", "rgba.png", withFormat(Img::kRGBA, ImageFiles::encodePng(3, 2, 4, pixels(6, 4))));
    save("png", "rgb.png", withFormat(Img::kRGB, ImageFiles::encodePng(2, 2, 3, pixels(4, 3))));
    ImageFiles::PngPicture palette;
    palette.width = 4;
    palette.height = 2;
    palette.colorType = 3; // palette
    // At 2 bits per pixel the 4 pixels of a row fill one byte, so the two rows are the two bytes
    // below; the palette's 12 bytes are four RGB entries, and alpha is listed for the first three.
    palette.bitDepth = 2;
    palette.rows = {0x1b, 0xe4};
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    palette.paletteAlpha = {255, 128, 0};
    save("png", "palette.png", withFormat(Img::kBGRA, ImageFiles::encodePng(palette)));
    ImageFiles::PngPicture grey;
    grey.width = 2;
    grey.height = 2;
    grey.colorType = 0; // grey
    // At 16 bits each row of 2 pixels is 4 bytes, 8 bytes for both rows.
    grey.bitDepth = 16;
    grey.rows = {0, 0, 255, 255, 18, 52, 171, 205};
    grey.hasTransparentColour = true;
    save("png", "grey16.png", withFormat(Img::kLuminance, ImageFiles::encodePng(grey)));
    // 20 pixels of 4 bytes for the 5 by 4 size, with the trailing true that the other RGBA seed
    // lacks.
    save("png", "interlaced.png", withFormat(Img::kRGBA, ImageFiles::encodePng(5, 4, 4, pixels(20, 4), true)));
    // A header claiming far more than the data holds.
    save("png", "claims-8192.png",
         withFormat(Img::kRGB, ImageFiles::withPngSize(ImageFiles::encodePng(2, 2, 3, pixels(4, 3)), 8192, 8192)));

    // 64 pixels of 3 bytes for 8 by 8; the next seed's 3 by 5 has sides that are not multiples of
    // the 8-pixel JPEG block.
    save("jpeg", "rgb.jpg", withFormat(Img::kRGB, ImageFiles::encodeJpeg(8, 8, pixels(64, 3), 90)));
    save("jpeg", "small.jpg", withFormat(Img::kBGRA, ImageFiles::encodeJpeg(3, 5, pixels(15, 3), 50)));

    registerClasses();
    // The msh and lightwave seeds are the writers' output saved as text of their bytes.
    save("msh", "quad.msh", text(SG::MshFile::write(*SceneFixtures::quadMesh("quad.msh", 2, 2))));
    save("msh", "box.msh", text(SG::MshFile::write(*SG::meshFromGeometry(SG::makeBox({1, 2, 3}), "box.msh"))));
    save("lightwave", "box.lwo", text(SG::writeLightWave(SG::makeBox({1, 2, 3}))));
    // Only the projection field is set, to 1; the other placement fields keep their defaults.
    SG::LwoTexturePlacement cylinder;
    cylinder.projection = 1;
    save("lightwave", "grid-cylinder.lwo", text(SG::writeLightWave(SG::makeGrid(2, 2, 1, 1), cylinder)));

    // Operators, functions and if-then-else; the pre-increment below names the files
    // expression-1.sel to expression-6.sel.
    const char* expressions[] = {"1+2*3", "sin(pi/2)+time", "if time <= 2 then 1 else 5 endif",
                                 "2^3^2-7%3/e", "sqrt(16)+abs(0-3)*floor(2.7)", "deg(rad(log(exp(zero))))"};
    int index = 0;
    for (const char* expression : expressions)
        save("sel", "expression-" + std::to_string(++index) + ".sel", expression);
    return 0;
}
