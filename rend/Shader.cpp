/*
 * Streams a shader's name and state list, and applies or undoes its states in list order through
 * the renderer, which carries out each state kind.
 */
#include "rend/Shader.h"
#include "rend/Renderer.h"

namespace Rend {

void Shader::fields(Core::FieldVisitor& v)
{
    v.string("name", name);
    // Reading clears the list first, so the loaded states replace the old ones; the callback
    // appends each state as it is read.
    if (v.reading())
        states.clear();
    Core::objectListField<State>(v, "states", states, [this](const Ref<State>& state) { states.push_back(state); });
}

void Shader::apply(Renderer& renderer)
{
    for (const Ref<State>& state : states)
        renderer.applyState(state.get());
}

void Shader::restore(Renderer& renderer)
{
    for (const Ref<State>& state : states) {
        // Each state is undone on its own, so two states of one kind reset that kind twice;
        // texture states are passed whole to the renderer.
        switch (state->kind()) {
        case kTextureState:
            renderer.restoreTextureState(static_cast<TextureState*>(state.get()));
            break;
        case kProgramState:
            // The default program state is empty: a bound program stays
            // bound until resetStates or an explicit unbind.
            break;
        default:
            renderer.applyDefaultState(state->kind());
            break;
        }
    }
}

bool Shader::hasStateKind(int32_t kind) const
{
    for (const Ref<State>& state : states)
        if (state->kind() == kind)
            return true;
    return false;
}

} // namespace Rend
