/*
 * Fuzzes show-package loading: it builds one small package in memory, overwrites a few of its
 * bytes and sometimes truncates it, then reads each damaged copy and draws its track if one
 * loaded. A seeded generator makes every run damage the bytes the same way. The fixture destroys
 * the texture, shader, font and image registries after each round and at teardown, so resources
 * loaded from one package never carry over to the next.
 */
#include "GLTestContext.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "core/QXCFormat.h"
#include "efx/EFXClasses.h"
#include "efx/ImageEffect.h"
#include "efx/TrackResource.h"
#include "img/ImageRegistry.h"
#include "rend/Registries.h"
#include "rend/RendResources.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace ShowFiles;

namespace {

class DamagedPackage : public GLTestContext::Fixture {
protected:
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        // Runs after the base fixture's teardown, so the next test starts with empty registries.
        forgetLoaded();
    }
    static void forgetLoaded()
    {
        Rend::TextureRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
        Rend::FontRegistry::destroyInstance();
        Img::ImageRegistry::destroyInstance();
    }
};

Ref<Core::Resource> programResource(const std::string& name)
{
    const std::string text = TestFiles::readFile(std::string(ZORVO_SOURCE_DIR) + "/examples/programs/" + name);
    // A name containing ".glsl" becomes a GLSL resource; any other name, such as "posterize.fp",
    // becomes a fragment program resource.
    if (name.find(".glsl") != std::string::npos)
        return fileResource<Rend::GLSLResource>(name, text);
    return fileResource<Rend::FragmentProgramResource>(name, text);
}

// A show touching every kind of resource the player decodes, but the font
// (FreeType's own robustness is not ours to test, and it would take most bytes).
std::string showBytes()
{
    registerClasses();
    // A 4 x 4 RGBA image with every byte set to 200.
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 1);
    Ref<EFX::ImageEffect> image = node<EFX::ImageEffect>("image", 0, 1);
    set<Core::StringVariable>(*image, "Texture", std::string("wall"));
    track->addChild(image);
    return packageBytes({imageResource("wall.png", "wall", 4, 4, pixels), programResource("posterize.glsl"),
                         programResource("posterize.fp"), rendererResource({"wall"}), trackResource(track)});
}

} // namespace

// Damaged packages end in an error or load; they never crash the player.
TEST_F(DamagedPackage, LoadsOrFailsCleanly)
{
    const std::string good = showBytes();
    uint32_t state = 2024;
    // Linear congruential step seeded with 2024.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    int failures = 0;
    for (int round = 0; round < 60; ++round) {
        std::string damaged = good;
        // Overwrites 1 to 4 bytes, each with the top byte of a draw.
        const int flips = 1 + next() % 4;
        for (int i = 0; i < flips; ++i)
            damaged[next() % damaged.size()] = static_cast<char>(next() >> 24);
        // In rounds 0, 5, …, 55 (twelve of sixty), the copy is also cut to a random length shorter
        // than the whole.
        if (round % 5 == 0)
            damaged.resize(next() % damaged.size());

        registerClasses();
        Ref<Core::QXCFormat> package(new Core::QXCFormat);
        std::istringstream in(damaged);
        try {
            package->read(in);
            // A package that reads may still lack "track.efx".
            if (Ref<EFX::TrackResource> track = refCast<EFX::TrackResource>(package->find("track.efx")))
                track->track->drawTree(&renderer(), 0.5f);
        } catch (const std::exception&) {
            ++failures;
        }
        forgetLoaded();
    }
    EXPECT_GT(failures, 0) << "the damage should be noticed at least sometimes";
}
