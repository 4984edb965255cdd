// The engine's own mesh file reader.
#include "rend/Registries.h"
#include "sg/MshFile.h"
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    {
        Ref<SG::Mesh> mesh = SG::MshFile::read(data, size, "fuzz.msh", error);
    }
    // Faces add the shaders they name: start every input from none.
    Rend::ShaderRegistry::destroyInstance();
    return 0;
}
