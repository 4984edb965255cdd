// The package read live, as the player loads a show: images decode, fonts
// rasterise, programs compile, textures, meshes and scenes are made and
// uploaded. The GL context is one hidden window made once (it needs a
// display: scripts/fuzz runs the targets under a virtual X server).
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include "img/ImageRegistry.h"
#include "math/Perlin.h"
#include "platform/ApplicationAdapter.h"
#include "rend/Registries.h"
#include "sg/MeshRegistry.h"
#include "sg/SceneRegistry.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

class HiddenWindow : public Rend::ApplicationAdapter {
public:
    void update(float) override {}
};

HiddenWindow* window = nullptr;

// What the player lets go of when it unloads a show, so that every input
// starts from an empty set of registries and a renderer that holds none of
// the last input's programs or render targets (kept, they would pile up in
// the GL driver from one input to the next).
void forgetShow()
{
    window->releaseShowObjects();
    SG::SceneRegistry::destroyInstance();
    SG::MeshRegistry::destroyInstance();
    Rend::ShaderRegistry::destroyInstance();
    Rend::TextureRegistry::destroyInstance();
    Rend::FontRegistry::destroyInstance();
    Img::ImageRegistry::destroyInstance();
    Math::Perlin::destroyInstance();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    window = new HiddenWindow;
    window->displaySettings.width = 64;
    window->displaySettings.height = 64;
    window->displaySettings.hidden = true;
    try {
        window->init();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_package_live: no GL context: %s\n", error.what());
        std::exit(1);
    }
    registerAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    window->makeCurrent();
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        Ref<Core::QXCFormat> package(new Core::QXCFormat);
        try {
            package->read(in);
        } catch (const std::exception&) {
        }
    }
    forgetShow();
    return 0;
}
