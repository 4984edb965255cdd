// The LightWave LWO2 object reader.
#include "rend/Registries.h"
#include "sg/LightWaveFile.h"
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    {
        Ref<SG::Mesh> mesh = SG::LightWaveFile::read(data, size, "fuzz.lwo", error);
    }
    // Surfaces add the shaders they name: start every input from none.
    Rend::ShaderRegistry::destroyInstance();
    return 0;
}
