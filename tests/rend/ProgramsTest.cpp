/*
 * Exercises GLSL and ARB assembly programs against a live GL context: sampler unit assignment,
 * setting uniforms by name, cached uniform locations, error text for bad sources, vertex shaders
 * shared between programs by name, and ARB local parameters. GLSL sources are built by glsl() and
 * withFragment() as one text with #vertexprogram and #fragmentprogram sections, and loaded through
 * GLSLProgram::load. errorOf turns a thrown std::runtime_error into its message so tests can
 * compare texts. UniformLookupCounter swaps GLEW's uniform lookup pointer to count the calls that
 * reach the driver.
 */
#include "GLTestContext.h"
#include "rend/ARBPrograms.h"
#include "rend/GLSLProgram.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <functional>
#include <stdexcept>

using GLTestContext::readPixel;
using namespace Rend;

namespace {

struct Programs : GLTestContext::Fixture {
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        // Runs after the base teardown so a test that fails between bind and unbind leaves no
        // program object current for the next test.
        glUseProgramObjectARB(0);
    }
};

// Copies texture unit 0 coordinates through and uses vertex positions unchanged as clip
// coordinates; the leading newline puts the code on the line after the #vertexprogram marker.
const char* kPassVertex = "\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";

// Hands load the raw bytes and their size, so the text need not end in a null; a faulty text
// throws out of load, which errorOf relies on.
Ref<GLSLProgram> glsl(const std::string& text, const std::string& name = "")
{
    Ref<GLSLProgram> program(new GLSLProgram);
    program->name = name; // as the resource names it, before compiling
    program->load(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return program;
}

std::string withFragment(const std::string& fragment)
{
    // For example, withFragment("void main() {}") gives "#vertexprogram", a newline, the
    // pass-through main and a newline, then "#fragmentprogram", a newline and the body.
    return std::string("#vertexprogram") + kPassVertex + "#fragmentprogram\n" + fragment;
}

// Counts the uniform lookups that reach the GL while it exists, by standing
// in for GLEW's entry point.
class UniformLookupCounter {
public:
    // Saves the GLEW pointer, zeroes the shared count and points the global entry at counting,
    // which forwards to the saved function; the destructor puts the saved pointer back.
    UniformLookupCounter() : real_(glGetUniformLocationARB)
    {
        count = 0;
        forward = real_;
        glGetUniformLocationARB = &counting;
    }
    ~UniformLookupCounter() { glGetUniformLocationARB = real_; }
    static inline int count = 0;

private:
    // Declared GLAPIENTRY so its calling convention matches the PFNGLGETUNIFORMLOCATIONARBPROC
    // type it is stored as.
    static GLint GLAPIENTRY counting(GLhandleARB program, const GLcharARB* name)
    {
        ++count;
        return forward(program, name);
    }
    // Static because counting is a plain function pointer and has no object through which to reach
    // real_; count and forward are therefore shared by every live counter.
    static inline PFNGLGETUNIFORMLOCATIONARBPROC forward = nullptr;
    PFNGLGETUNIFORMLOCATIONARBPROC real_;
};

// Returns the message of a std::runtime_error thrown by action, or the text "(no error)" when
// action returns normally; other exception types pass through to the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(Programs, SamplersGetUnitsInActiveUniformOrder)
{
    // The samplers are declared zeta, alpha, mid; the loop below does not assume that order, only
    // that the i-th entry of samplers() holds unit i, and the vec4 stays the sole entry of
    // uniforms().
    Ref<GLSLProgram> program = glsl(withFragment(
        "uniform sampler2D zeta;\nuniform sampler2D alpha;\nuniform sampler2D mid;\nuniform vec4 tint;\n"
        "void main() { vec2 t = gl_TexCoord[0].xy;\n"
        "  gl_FragColor = tint * (texture2D(zeta, t) + texture2D(alpha, t) + texture2D(mid, t)); }\n"));
    ASSERT_NE(program->handle, 0u);
    ASSERT_EQ(program->samplers().size(), 3u);
    ASSERT_EQ(program->uniforms().size(), 1u);
    EXPECT_EQ(program->uniforms()[0].name, "tint");
    program->bind();
    for (size_t i = 0; i < 3; ++i) {
        const GLSLProgram::Entry& sampler = program->samplers()[i];
        EXPECT_EQ(sampler.value, int32_t(i));
        EXPECT_EQ(program->samplerUnit(sampler.name.c_str()), int32_t(i));
        GLint unit = -1;
        // Reads the value the GL itself holds for the sampler while the program is bound, so the
        // cached Entry value is checked against the driver.
        glGetUniformivARB(program->handle, glGetUniformLocationARB(program->handle, sampler.name.c_str()), &unit);
        EXPECT_EQ(unit, int32_t(i)) << sampler.name;
    }
    // A uniform that is not a sampler and a name that is not declared both answer 0, the same as
    // the first sampler's unit.
    EXPECT_EQ(program->samplerUnit("tint"), 0);
    EXPECT_EQ(program->samplerUnit("nothing"), 0);
    program->unbind();

    // Binding by sampler name goes to the sampler's unit while the GLSL
    // program is bound.
    Ref<InternalTexture> texture(new InternalTexture);
    texture->width = texture->height = 4;
    // The sampler name is resolved through the bound GLSL program, so the program is bound first;
    // samplers()[2] holds unit 2, which boundTexture(2) must then report.
    renderer().bindGLSLProgram(program.get());
    renderer().bindTextureToSampler(program->samplers()[2].name, texture.get());
    EXPECT_EQ(renderer().boundTexture(2), texture.get());
    renderer().unbindTextureFromSampler(program->samplers()[2].name, texture.get());
    renderer().unbindGLSLProgram(program.get());
}

TEST_F(Programs, SamplersOfDifferentKindsValidate)
{
    Ref<GLSLProgram> program = glsl(withFragment(
        "uniform sampler2D flat;\nuniform samplerCube sky;\n"
        "void main() { gl_FragColor = texture2D(flat, gl_TexCoord[0].xy) + textureCube(sky, vec3(1.0)); }\n"));
    EXPECT_NE(program->handle, 0u);
    // A sampler2D and a samplerCube sharing one unit would be invalid when drawing, so the two
    // must get different units.
    EXPECT_NE(program->samplerUnit("flat"), program->samplerUnit("sky"));
}

TEST_F(Programs, UniformsAreSetByNameAndUnknownNamesChangeNothing)
{
    Ref<GLSLProgram> program = glsl(withFragment(
        "uniform vec4 colour;\nuniform float gain;\nvoid main() { gl_FragColor = colour * gain; }\n"));
    ASSERT_NE(program->handle, 0u);
    program->bind();
    // uniformLocation gives -1 for a name the program lacks, the GL's own convention.
    EXPECT_GE(program->uniformLocation("colour"), 0);
    EXPECT_EQ(program->uniformLocation("missing"), -1);
    program->setUniform("gain", 1.0f);
    program->setUniform("colour", 1, 0, 0, 1);
    // Unknown names, in both vector and float form, must raise no GL error and leave colour
    // (1,0,0,1) times gain 1, so the drawn pixel stays pure red.
    program->setUniform("missing", 0, 1, 0, 1);
    program->setUniform("missing", 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLTestContext::drawViewportQuad();
    program->unbind();
    GLTestContext::Pixel pixel = readPixel(10, 10);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 0);
}

TEST_F(Programs, UniformLocationsAreLookedUpOnceAfterLinking)
{
    // Installed before the program is created, so lookups made while linking count too; being
    // declared first, it is destroyed after program.
    UniformLookupCounter lookups;
    Ref<GLSLProgram> program = glsl(withFragment(
        "uniform vec4 colour;\nuniform float gain;\nvoid main() { gl_FragColor = colour * gain; }\n"));
    ASSERT_NE(program->handle, 0u);
    // Whatever linking used is the baseline; three frames of setUniform must add nothing to it, so
    // locations come from a cache filled at link time.
    const int atLink = UniformLookupCounter::count;
    program->bind();
    for (int frame = 0; frame < 3; ++frame) {
        program->setUniform("gain", 1.0f);
        program->setUniform("colour", 1, 0, 0, 1);
    }
    program->unbind();
    EXPECT_EQ(UniformLookupCounter::count, atLink);
}

TEST_F(Programs, FaultyOrIncompleteTextsAreReported)
{
    // oops is undeclared, so the compile fails and the message must start with the log header and
    // hold a tab-indented vertex shader part.
    const std::string log = errorOf([] {
        glsl("#vertexprogram\nvoid main() { gl_Position = oops; }\n#fragmentprogram\n"
             "void main() { gl_FragColor = vec4(1.0); }\n");
    });
    EXPECT_EQ(log.rfind("GLSL LOG:\n", 0), 0u) << log;
    EXPECT_NE(log.find("\nVertex Shader:\n\t"), std::string::npos) << log;

    // Without both sections nothing is compiled.
    Ref<GLSLProgram> vertexOnly = glsl(std::string("#vertexprogram") + kPassVertex);
    EXPECT_EQ(vertexOnly->handle, 0u);
    EXPECT_EQ(vertexOnly->vertexSource(), "");
    // "( base)" after the marker borrows the vertex shader of a program named base; with none
    // added to the renderer, load throws naming it.
    EXPECT_EQ(errorOf([] { glsl("#vertexprogram( base)\n#fragmentprogram\nvoid main() {}"); }),
              "GLSL shader refers to an unknown program: base");
}

TEST_F(Programs, ReferencedShadersAreShared)
{
    // base is named before loading and added to the renderer, so derived can find it by name and
    // reuse its vertex shader object while compiling only its own fragment shader.
    Ref<GLSLProgram> base = glsl(withFragment("void main() { gl_FragColor = vec4(1.0); }\n"), "base");
    renderer().addGLSLProgram(base);
    Ref<GLSLProgram> derived =
        glsl("#vertexprogram( base)\n#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.5); }\n");
    ASSERT_NE(derived->handle, 0u);
    EXPECT_EQ(derived->vertexShader(), base->vertexShader());
    EXPECT_NE(derived->fragmentShader(), base->fragmentShader());
    // deleteGL on derived zeroes both its handle and its reference to the borrowed vertex shader.
    derived->deleteGL();
    EXPECT_EQ(derived->handle, 0u);
    EXPECT_EQ(derived->vertexShader(), 0u);
}

TEST_F(Programs, ShadersGoWithTheProgramsThatUseThem)
{
    Ref<GLSLProgram> base = glsl(withFragment("void main() { gl_FragColor = vec4(1.0); }\n"), "base");
    renderer().addGLSLProgram(base);
    Ref<GLSLProgram> derived =
        glsl("#vertexprogram( base)\n#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.5); }\n");
    const GLuint shared = base->vertexShader();
    const GLuint baseFragment = base->fragmentShader();
    const GLuint derivedFragment = derived->fragmentShader();
    ASSERT_TRUE(glIsShader(shared) && glIsShader(baseFragment) && glIsShader(derivedFragment));

    // Clears the renderer's references so the local Refs are the last owners and each reset below
    // decides which shader objects go.
    renderer().releaseShowObjects();
    base.reset();
    // Dropping base deletes only its own fragment shader; the vertex shader it lent out must
    // survive while derived still holds it.
    EXPECT_FALSE(glIsShader(baseFragment));
    EXPECT_TRUE(glIsShader(shared)) << "still in use by the program that borrowed it";
    derived.reset();
    EXPECT_FALSE(glIsShader(shared));
    EXPECT_FALSE(glIsShader(derivedFragment));
}

TEST_F(Programs, ArbFragmentProgramTakesLocalParameters)
{
    // Both ARB extensions are required; without them the rest of the test would fail on missing
    // entry points.
    ASSERT_TRUE(GLEW_ARB_fragment_program && GLEW_ARB_vertex_program);
    // The fragment colour is local parameter 0, so setting it to (0,1,0) must draw green.
    const std::string fragmentText = "!!ARBfp1.0\nPARAM c = program.local[0];\nMOV result.color, c;\nEND\n";
    Ref<FragmentProgram> fragment(new FragmentProgram);
    fragment->load(reinterpret_cast<const uint8_t*>(fragmentText.data()), fragmentText.size());
    ASSERT_TRUE(glIsProgramARB(fragment->handle));
    const std::string vertexText =
        "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n";
    Ref<VertexProgram> vertex(new VertexProgram);
    vertex->load(reinterpret_cast<const uint8_t*>(vertexText.data()), vertexText.size());

    renderer().bindVertexProgram(vertex.get());
    renderer().bindFragmentProgram(fragment.get());
    // Binding through the renderer switches the fragment program target on, and unbinding must
    // switch it off again.
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    fragment->setLocalParameter(0, 0, 1, 0);
    GLTestContext::drawViewportQuad();
    renderer().unbindFragmentProgram(fragment.get());
    renderer().unbindVertexProgram(vertex.get());
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    GLTestContext::Pixel pixel = readPixel(30, 30);
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.g, 255);

    // FROB is not an ARBfp instruction, so load must throw with a nonempty message.
    const std::string broken = "!!ARBfp1.0\nFROB result.color;\nEND\n";
    const std::string message = errorOf([&] {
        Ref<FragmentProgram> bad(new FragmentProgram);
        bad->load(reinterpret_cast<const uint8_t*>(broken.data()), broken.size());
    });
    EXPECT_NE(message, "(no error)");
    EXPECT_NE(message, "");

    fragment->deleteGL();
    EXPECT_EQ(fragment->handle, 0u);
}

// A compile answers for the errors of its own calls only: an error raised
// before it neither fails a good program nor gets lost, it stays the
// frame's first error; a bad program still fails with the driver's text.
TEST_F(Programs, ArbCompilesKeepAnEarlierErrorForTheErrorLine)
{
    ASSERT_TRUE(GLEW_ARB_fragment_program && GLEW_ARB_vertex_program);
    const std::string broken = "!!ARBfp1.0\nFROB result.color;\nEND\n";
    // Takes Ref<Program> so vertex and fragment programs go through one lambda.
    auto compile = [](Ref<Program> program, const std::string& text) {
        return errorOf([&] { program->load(reinterpret_cast<const uint8_t*>(text.data()), text.size()); });
    };
    // Taken with no error pending, so the broken case below can compare against the driver's own
    // text.
    const std::string brokenText = compile(Ref<Program>(new FragmentProgram), broken);
    ASSERT_NE(brokenText, "(no error)");
    ASSERT_NE(brokenText, "");

    const struct {
        const char* what;
        Ref<Program> program;
        std::string text;
        std::string outcome;
    } cases[] = {
        {"vertex program", Ref<Program>(new VertexProgram),
         "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n", "(no error)"},
        {"fragment program", Ref<Program>(new FragmentProgram), "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n",
         "(no error)"},
        {"broken fragment program", Ref<Program>(new FragmentProgram), broken, brokenText},
    };
    // Each case raises GL_INVALID_ENUM before compiling; the compile must give its usual outcome,
    // the renderer's error record must still report that enum first, and nothing may remain
    // pending in the GL.
    for (const auto& c : cases) {
        glEnable(0xFFFF); // GL_INVALID_ENUM, raised before the compile
        EXPECT_EQ(compile(c.program, c.text), c.outcome) << c.what;
        EXPECT_EQ(renderer().glErrors().takeFirst(), GLenum(GL_INVALID_ENUM)) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}
