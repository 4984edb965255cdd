/*
 * Implements the post-process test helpers: RGBA byte buffers addressed by texel, typed setters
 * for an effect's variables, and the fixture that loads programs, uploads and reads back textures,
 * and writes or reads the window's colour buffer. Texels hold four bytes per texel and width
 * texels per row with no padding, so every helper uses the offset (y * width + x) * 4 and sizes
 * buffers as width * height * 4. Each GL transfer sets pack or unpack alignment to 1 to match
 * those rows. SetUp and TearDown both clear the texture registry, so a test sees no texture
 * registered by another.
 */
#include "PostProcessFixture.h"
#include "TestFiles.h"
#include "rend/ARBPrograms.h"
#include "rend/GLSLProgram.h"
#include "anim/Variable.h"
#include "rend/Registries.h"
#include <GL/glew.h>

namespace PostProcess {

Texels solid(int width, int height, RGBA colour)
{
    // The size is computed in size_t so width * height * 4 is not limited by int; the vector
    // starts zeroed and every texel is then written.
    Texels texels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setTexel(texels, width, x, y, colour);
    return texels;
}

RGBA texel(const Texels& texels, int width, int x, int y)
{
    // Example: width 64, x 5, y 7 gives (7 * 64 + 5) * 4 = 1812, the red byte. No bounds check is
    // made, so x and y must lie inside the buffer.
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
}

void setTexel(Texels& texels, int width, int x, int y, RGBA colour)
{
    // Uses the same offset as texel(), so writing a colour here and reading the same x, y there
    // returns that colour.
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    texels[at] = colour.r;
    texels[at + 1] = colour.g;
    texels[at + 2] = colour.b;
    texels[at + 3] = colour.a;
}

namespace {

template <class VariableT, class ValueT>
void setAs(Core::VariableMap& map, const char* name, const ValueT& value)
{
    // Looks the variable up by name and casts it to the expected kind; a missing name and a
    // variable of another kind both give null.
    auto* variable = dynamic_cast<VariableT*>(map.getVariable(name).get());
    // On failure ASSERT_NE returns from setAs only, so setValue is never reached with null, while
    // the calling test goes on.
    ASSERT_NE(variable, nullptr) << name;
    variable->setValue(value);
}

} // namespace

void setVariable(Core::VariableMap& map, const char* name, int value)
{
    // The explicit int32_t fixes the value type passed to setAs for integer variables.
    setAs<Core::IntegerVariable>(map, name, int32_t(value));
}
void setVariable(Core::VariableMap& map, const char* name, float value)
{
    setAs<Core::FloatVariable>(map, name, value);
}
void setVariable(Core::VariableMap& map, const char* name, const std::string& value)
{
    setAs<Core::StringVariable>(map, name, value);
}
void setVariable(Core::VariableMap& map, const char* name, const Core::Vector2Value& value)
{
    setAs<Core::Vector2Variable>(map, name, value);
}
void setVariable(Core::VariableMap& map, const char* name, const Core::Vector4Value& value)
{
    setAs<Core::Vector4Variable>(map, name, value);
}

void Fixture::SetUp()
{
    GLTestContext::Fixture::SetUp();
    // Cleared after the base context is up, so textures left by earlier tests are not found by
    // name here.
    Rend::TextureRegistry::instance().clear();
}

void Fixture::TearDown()
{
    // Without a renderer there is no GL state to undo, so the registry clear, state reset and base
    // TearDown are all skipped.
    if (!GLTestContext::renderer())
        return;
    Rend::TextureRegistry::instance().clear();
    // Resetting the renderer's states and unbinding any GLSL program keeps one test's state and
    // program from reaching the next.
    renderer().resetStates();
    glUseProgramObjectARB(0);
    GLTestContext::Fixture::TearDown();
}

Ref<Rend::Program> Fixture::addProgram(const std::string& file)
{
    // Reads from the source tree's examples/programs directory; load receives the text's bytes and
    // their exact count.
    const std::string text = TestFiles::readFile(std::string(ZORVO_SOURCE_DIR) + "/examples/programs/" + file);
    // Only a name longer than five characters and ending in .glsl picks GLSL; every other name,
    // .fp included, is loaded as an ARB fragment program.
    const bool glsl = file.size() > 5 && file.compare(file.size() - 5, 5, ".glsl") == 0;
    Ref<Rend::Program> program;
    if (glsl)
        program = Ref<Rend::Program>(new Rend::GLSLProgram);
    else
        program = Ref<Rend::Program>(new Rend::FragmentProgram);
    program->load(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // Named after the file, so effects can find the program by that name once the renderer holds
    // it.
    program->name = file;
    if (glsl)
        renderer().addGLSLProgram(program);
    else
        renderer().addFragmentProgram(program);
    return program;
}

Ref<Rend::InternalTexture> Fixture::addTexture(const std::string& name, int width, int height, const Texels& texels)
{
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName(name);
    texture->width = width;
    texture->height = height;
    // createGL runs after width and height are set; the glTexSubImage2D below fills all of level 0
    // and so relies on storage of that size existing.
    texture->createGL();
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // Matches the tightly packed rows of Texels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Registered only after its texels are uploaded, so a lookup by name sees the filled texture.
    Rend::TextureRegistry::instance().add(texture);
    return texture;
}

Texels Fixture::readTexture(uint32_t glName, int width, int height)
{
    Texels texels(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads level 0 into a buffer sized from the caller's width and height, which are expected to
    // match the texture's own size.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

void Fixture::fillScreen(const Texels& texels, int width, int height)
{
    // Only the enable bits changed below are saved and restored by glPopAttrib; the program
    // binding, pixel store settings, zoom and raster position stay as set here.
    glPushAttrib(GL_ENABLE_BIT);
    // Texturing is switched off on every unit so no bound texture modulates the drawn pixels.
    for (int unit = 0; unit < Rend::kMaxTextureUnits; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_BLEND);
    // The pixels' depth would be written too, hiding what tests depth.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_SCISSOR_TEST);
    glUseProgramObjectARB(0);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length 0 means each row is exactly width texels long, as in Texels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A window position puts the image's bottom-left at pixel 0, 0 whatever the current projection
    // and modelview.
    glWindowPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPopAttrib();
}

Texels Fixture::readScreen(int width, int height)
{
    Texels texels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads from the window's bottom-left, so row 0 of the result is the bottom row, matching
    // fillScreen and the Texels layout.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

} // namespace PostProcess
