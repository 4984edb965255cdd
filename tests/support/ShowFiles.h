#pragma once
// Small show packages written the way the system writes them: every object
// through its own write(). For tests that play, load or inspect shows.
#include "Tree.h"
#include "core/Resource.h"
#include "anim/Variable.h"
#include "efx/Node.h"
#include "efx/Track.h"
#include <string>
#include <vector>

namespace ShowFiles {

// Registers the classes of every namespace (a fresh registry).
void registerClasses();

const char* fontPath(); // DejaVu Sans from fonts-dejavu-core
bool haveFont();

// A resource of class R named `name` holding `bytes`.
template <class R>
Ref<R> fileResource(const std::string& name, const std::string& bytes)
{
    Ref<R> resource(new R);
    resource->setName(name);
    resource->setData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return resource;
}

Ref<Core::Resource> musicResource(const std::string& name, double seconds, double hertz);
// An RGBA PNG image resource known to textures by `alias`.
Ref<Core::Resource> imageResource(const std::string& name, const std::string& alias, int width, int height,
                                  const std::vector<uint8_t>& rgba);
// "renderer.rend" with one image texture per image alias given. The
// textures wait in the texture registry until the package is written.
Ref<Core::Resource> rendererResource(const std::vector<std::string>& textureAliases);
Ref<Core::Resource> fontResource(const std::string& name, int height);
Ref<Core::Resource> trackResource(const Ref<EFX::Track>& track);

// The package bytes (plain form). Empties the texture and shader registries.
std::string packageBytes(const std::vector<Ref<Core::Resource>>& resources);
// Writes the package; a name containing ".qxz" is written as gzip.
void writePackage(const std::string& path, const std::vector<Ref<Core::Resource>>& resources);

template <class T>
Tree<T> node(const std::string& name, float start, float end)
{
    Ref<T> made(new T);
    made->setName(name);
    made->startTime = start;
    made->endTime = end;
    return made;
}

// Sets the stored value of a declared variable.
template <class VariableT, class ValueT>
void set(EFX::Node& node, const std::string& name, const ValueT& value)
{
    auto* variable = dynamic_cast<VariableT*>(node.getVariable(name).get());
    if (variable)
        variable->setValue(value);
}

} // namespace ShowFiles
