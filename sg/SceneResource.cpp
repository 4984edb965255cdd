/*
 * Reads and writes the scene resource body: the header fields are set before writing and checked
 * after reading, and then the SceneRegistry's list follows.
 */
#include "sg/SceneResource.h"
#include "sg/SceneRegistry.h"
#include <cstring>
#include <stdexcept>

namespace SG {

namespace {
const char* const kName = "scenes.sg";
}

SceneResource::SceneResource()
{
    setName(kName);
    writeOrder_ = 10000;
}

void SceneResource::fields(Core::FieldVisitor& v)
{
    if (!v.reading()) {
        // The name is forced to kName on both paths, whatever name the base fields read.
        setName(kName);
        std::memcpy(magic, "SCEN", 4);
        version = kVersion;
        flags = 0;
    }
    Core::Resource::fields(v);
    if (v.reading())
        setName(kName);
    v.tag("magic", magic);
    v.u8("version", version);
    v.u8("flags", flags);
    if (v.reading()) {
        if (std::memcmp(magic, "SCEN", 4) != 0)
            throw std::runtime_error("unable to read scene resource");
        if (version != kVersion)
            throw std::runtime_error("unsupported scene resource version");
        if (flags != 0)
            throw std::runtime_error("unsupported scene resource flags");
    }
    // A bad header throws before this point, so the registry keeps its scenes.
    SceneRegistry::instance().listField(v);
}

} // namespace SG
