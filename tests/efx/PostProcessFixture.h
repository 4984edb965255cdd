#pragma once
// A GL fixture for the effects that process textures: loads the example GPU
// programs and registers them with the renderer, registers internal
// textures with given texels, reads textures back, and undoes all of it
// after each test (programs and textures stop answering to their names).
#include "GLTestContext.h"
#include "anim/VariableMap.h"
#include "rend/Program.h"
#include "rend/Textures.h"
#include <cstdint>
#include <string>
#include <vector>

namespace PostProcess {

using Texels = std::vector<uint8_t>; // RGBA rows, bottom row first

struct RGBA {
    uint8_t r, g, b, a;
};

Texels solid(int width, int height, RGBA colour);
RGBA texel(const Texels& texels, int width, int x, int y);
void setTexel(Texels& texels, int width, int x, int y, RGBA colour);

// Sets a declared variable of the matching kind (fails the test otherwise).
void setVariable(Core::VariableMap& map, const char* name, int value);
void setVariable(Core::VariableMap& map, const char* name, float value);
void setVariable(Core::VariableMap& map, const char* name, const std::string& value);
void setVariable(Core::VariableMap& map, const char* name, const Core::Vector2Value& value);
void setVariable(Core::VariableMap& map, const char* name, const Core::Vector4Value& value);

class Fixture : public GLTestContext::Fixture {
protected:
    // Starts from an empty texture registry: other tests may leave theirs.
    void SetUp() override;
    void TearDown() override;

    // Loads examples/programs/<file> (".glsl" as a GLSL program, ".fp" as an
    // ARB fragment program) and registers it under the file name.
    Ref<Rend::Program> addProgram(const std::string& file);
    // An internal texture of that name and size holding `texels`.
    Ref<Rend::InternalTexture> addTexture(const std::string& name, int width, int height, const Texels& texels);
    // The texture's texels as stored in the GL.
    Texels readTexture(Rend::Texture& texture, int width, int height) { return readTexture(texture.glName, width, height); }
    Texels readTexture(uint32_t glName, int width, int height);
    // Writes texels into the colour buffer from the bottom-left corner, with
    // nothing (texturing, programs, blending) between them and the pixels.
    void fillScreen(const Texels& texels, int width = GLTestContext::kWidth, int height = GLTestContext::kHeight);
    // The colour buffer, width x height from the bottom-left corner.
    Texels readScreen(int width = GLTestContext::kWidth, int height = GLTestContext::kHeight);
};

} // namespace PostProcess
