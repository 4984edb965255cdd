#pragma once
#include <cstdint>

// Scopes over texture-unit state, in the manner of GLScopes.h: each reads
// what it is about to change and puts exactly that back when it ends.
namespace Rend {

class Renderer;
class Texture;

// One texture unit: which textures are bound on it, which targets and
// coordinate generations are enabled, its texture environment (mode,
// colour, combiner); and which unit is active.
class TextureUnitScope {
public:
    explicit TextureUnitScope(int unit);
    ~TextureUnitScope();
    TextureUnitScope(const TextureUnitScope&) = delete;
    TextureUnitScope& operator=(const TextureUnitScope&) = delete;

private:
    static constexpr int kTargetCount = 4;
    static constexpr int kGenerationCount = 4;
    static constexpr int kCombinerCount = 14;

    int unit_;
    bool valid_ = false; // a fixed-function unit of this GL
    int activeUnit_ = 0;
    int bindings_[kTargetCount] = {};
    bool targetsEnabled_[kTargetCount] = {};
    bool generationEnabled_[kGenerationCount] = {};
    int mode_ = 0;
    float color_[4] = {};
    int combiner_[kCombinerCount] = {};
    float scales_[2] = {1, 1};
};

// A texture drawn from `unit` for the lifetime: bound there through the
// renderer, unbound through it at the end, and the unit then put back as it
// was (see TextureUnitScope), as are the wrap modes modulate() changes.
// The unit is active after construction, so environment settings made
// then apply to it.
class TextureInput {
public:
    TextureInput(Renderer& renderer, int unit, Texture* texture);
    ~TextureInput();
    TextureInput(const TextureInput&) = delete;
    TextureInput& operator=(const TextureInput&) = delete;

    // What a drawn input needs on its unit: wrap S and T of the bound 2D
    // texture (0 keeps them), environment GL_MODULATE and no texture-
    // coordinate generation.
    void modulate(uint32_t wrap);

private:
    Renderer& renderer_;
    int unit_;
    Texture* texture_;
    TextureUnitScope unitState_;
    unsigned wrappedTexture_ = 0;
    bool wrapChanged_ = false;
    int wrap_[2] = {0, 0};
};

// The 2D texture bound on the active unit and whether its target is
// enabled, for code that binds a texture only to work on it.
class TextureBindingScope {
public:
    TextureBindingScope();
    ~TextureBindingScope();
    TextureBindingScope(const TextureBindingScope&) = delete;
    TextureBindingScope& operator=(const TextureBindingScope&) = delete;

private:
    int binding_ = 0;
    bool enabled_ = false;
};

} // namespace Rend
