#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include "rend/States.h"
#include <string>
#include <vector>

namespace Rend {

class Renderer;

// A named, ordered set of states. Several states of one kind are applied
// in list order.
class Shader : public Core::Streamable {
public:
    static constexpr const char* kTypeName = "Rend::Shader";

    explicit Shader(const std::string& name = "") : name(name) {}
    void fields(Core::FieldVisitor& v) override;

    // Applies every state through the renderer's per-kind operation.
    void apply(Renderer& renderer);
    // Returns each kind to its default: textures are unbound, a bound GPU
    // program stays bound (the default program state is empty).
    void restore(Renderer& renderer);
    bool hasStateKind(int32_t kind) const;
    void add(const Ref<State>& state) { states.push_back(state); }

    std::string name;
    std::vector<Ref<State>> states;
};

ZORVO_CREATOR(Shader);

} // namespace Rend
