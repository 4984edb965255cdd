/*
 * Checks the resources that carry renderer data through a package: images, fonts, GLSL and ARB
 * programs, and the renderer resource that stores the texture and shader lists. fillRendererLists
 * builds those lists as an authoring tool would; the tests write them out and read them back
 * through the class registry or a whole QXC package, then check what was kept, what each state
 * resolves to and what it draws. The fixture rebuilds the class registry and empties every
 * registry before and after each test, so a test sees only what its own reads create.
 */
#include "GLTestContext.h"
#include "ShowFiles.h"
#include "ImageFiles.h"
#include "TestFiles.h"
#include "anim/CoreClasses.h"
#include "core/QXCFormat.h"
#include "img/ImageRegistry.h"
#include "img/ImageResource.h"
#include "rend/ARBPrograms.h"
#include "rend/GLSLProgram.h"
#include "rend/Registries.h"
#include "rend/RendClasses.h"
#include "rend/RendResources.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <filesystem>
#include <fstream>
#include <sstream>

using GLTestContext::readPixel;
using namespace Rend;

namespace {

using ShowFiles::fileResource;

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Samples the image sampler at the quad's texture coordinates, so a drawn quad shows the bound
// texture itself.
const char* kTintProgram =
    "#vertexprogram\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n"
    "#fragmentprogram\nuniform sampler2D image;\n"
    "void main() { gl_FragColor = texture2D(image, gl_TexCoord[0].xy); }\n";
// Colours every fragment opaque green.
const char* kGreenProgram = "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
// Passes vertex positions through unchanged.
const char* kPassProgram = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";

// Empties the font, texture, shader and image registries and, when a renderer exists, its own
// objects; the image registry is created again at once so findImage can be called on it.
void resetRegistries()
{
    FontRegistry::destroyInstance();
    TextureRegistry::destroyInstance();
    ShaderRegistry::destroyInstance();
    Img::ImageRegistry::destroyInstance();
    Img::ImageRegistry::instance();
    if (currentRenderer)
        currentRenderer->releaseShowObjects();
}

struct RendResources : GLTestContext::Fixture {
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        // When the base setup skipped the test, nothing else is prepared.
        if (IsSkipped())
            return;
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        registerRendClasses();
        resetRegistries();
        // Byte-aligned unpacking, needed for image rows whose length is not a multiple of four,
        // such as a 2x2 RGB image with 6-byte rows.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    void TearDown() override
    {
        resetRegistries();
        Img::ImageRegistry::destroyInstance();
        CreatorRegistry::destroyInstance();
        glUseProgramObjectARB(0);
    }
};

// Serialises through the class registry, so reading the bytes back goes through readObject and the
// class's own reader.
std::string written(Core::Streamable& object)
{
    std::stringstream stream;
    CreatorRegistry::instance().writeObject(stream, &object);
    return stream.str();
}

// Fills the texture and shader registries the way an authoring tool would.
void fillRendererLists()
{
    // wall ends up holding the loaded image aliased wall when there is one; missing holds an image
    // under a name nothing loads, so reading the lists back drops it.
    Ref<Img::Image2D> named(new Img::Image2D(1, 1, Img::kRGBA));
    named->setName("wall"); // the alias of the packaged image
    Ref<TextureImage> wall(new TextureImage);
    wall->filter = 0;
    wall->setImage(named);
    wall->setImage(Img::ImageRegistry::instance().findImage("wall")); // when loaded
    Ref<Img::Image2D> absent(new Img::Image2D(1, 1, Img::kRGBA));
    absent->setName("missing.png");
    Ref<TextureImage> missing(new TextureImage);
    missing->setImage(absent);
    Ref<InternalTexture> copy(new InternalTexture);
    copy->setName("copy");
    copy->width = copy->height = 16;
    // A 32x32 render target, which must be recreated on reading, as pbuffer() is checked later.
    Ref<PBufferTexture> target(new PBufferTexture);
    target->setPBuffer(currentRenderer->createRenderTarget("target", 32, 32, 0));
    TextureRegistry& textures = TextureRegistry::instance();
    textures.add(wall);
    textures.add(missing);
    textures.add(copy);
    textures.add(target);

    // The states name tint.glsl and wall, and point at the objects only when those are already
    // loaded; after a read the tests expect both to resolve.
    Ref<Shader> shader(new Shader("wall-shader"));
    Ref<ProgramState> program(new ProgramState);
    program->enabled = true;
    program->programName = "tint.glsl";
    program->program = currentRenderer->findGLSLProgram("tint.glsl");
    Ref<TextureState> texture(new TextureState);
    texture->enabled = true;
    texture->sampler = "image";
    texture->textureName = "wall";
    if (Img::ImageRegistry::instance().findImage("wall"))
        texture->texture = wall;
    shader->add(program);
    shader->add(texture);
    ShaderRegistry::instance().add(shader);
}

} // namespace

TEST_F(RendResources, PackageFillsTheRegistriesAndWhatItNamesDraws)
{
    if (!std::filesystem::exists(kFontPath))
        GTEST_SKIP() << "no " << kFontPath;
    Core::QXCFormat package;
    // Four RGB pixels in row order: red, green, then blue, white; the reads below expect red at
    // (8,8), green at (56,8) and blue at (8,56).
    const std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    Ref<Img::ImageResource> image =
        fileResource<Img::ImageResource>("bricks.png", ImageFiles::encodePng(2, 2, 3, pixels));
    // The alias is the name the texture and shader lists use, so they resolve to this image after
    // loading.
    static_cast<Core::StringProperty*>(image->find("Alias").get())->value = "wall";
    static_cast<Core::IntegerProperty*>(image->find("Format").get())->value = Img::kRGBA;
    Ref<FontResource> font = fileResource<FontResource>("sans.ttf", TestFiles::readFile(kFontPath));
    static_cast<Core::IntegerProperty*>(font->find("Height").get())->value = 16;
    fillRendererLists();
    Ref<RendResource> rend(new RendResource);
    EXPECT_EQ(rend->name(), "renderer.rend");
    // Added first, written last: the lists refer to everything else.
    package.add(rend);
    package.add(image);
    package.add(font);
    package.add(fileResource<GLSLResource>("tint.glsl", kTintProgram));
    package.add(fileResource<FragmentProgramResource>("green.fp", kGreenProgram));
    package.add(fileResource<VertexProgramResource>("pass.vp", kPassProgram));
    TestFiles::TempDir dir;
    const std::string path = dir.file("demo.qxc");
    {
        std::ofstream out(path, std::ios::binary);
        package.write(out);
    }

    // Everything in memory is dropped, so the checks below see only what loading the file
    // recreated.
    resetRegistries();
    Ref<Core::QXCFormat> loaded(new Core::QXCFormat);
    loaded->load(path);

    ASSERT_TRUE(Img::ImageRegistry::instance().findImage("wall"));
    Ref<Font> loadedFont = FontRegistry::instance().find("sans.ttf");
    ASSERT_TRUE(loadedFont);
    EXPECT_EQ(loadedFont->size(), 16.0f);
    ASSERT_TRUE(renderer().findGLSLProgram("tint.glsl"));
    ASSERT_TRUE(renderer().findFragmentProgram("green.fp"));
    ASSERT_TRUE(renderer().findVertexProgram("pass.vp"));

    // The image texture whose image is missing was dropped.
    const std::vector<Ref<Texture>>& textures = TextureRegistry::instance().textures();
    // The first texture now reports bricks.png, the image resource's name, rather than the alias
    // wall.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0]->name(), "bricks.png");
    EXPECT_EQ(textures[1]->name(), "copy");
    EXPECT_EQ(textures[2]->name(), "target");
    EXPECT_TRUE(refCast<PBufferTexture>(textures[2])->pbuffer());

    Ref<Shader> shader = ShaderRegistry::instance().find("wall-shader");
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->states.size(), 2u);
    // The texture state resolves to the same object as the first listed texture, not a copy.
    EXPECT_EQ(refCast<TextureState>(shader->states[1])->texture, textures[0]);

    // The shader binds the GLSL program and the image on its sampler's unit.
    shader->apply(renderer());
    GLTestContext::drawViewportQuad();
    shader->restore(renderer());
    // resetStates after each draw so the next one starts without the shader's program or texture.
    renderer().resetStates();
    EXPECT_EQ(readPixel(8, 8).r, 255);
    EXPECT_EQ(readPixel(8, 8).g, 0);
    EXPECT_EQ(readPixel(56, 8).g, 255);
    EXPECT_EQ(readPixel(8, 56).b, 255);

    renderer().clearBuffers(3);
    renderer().bindFragmentProgram(renderer().findFragmentProgram("green.fp").get());
    GLTestContext::drawViewportQuad();
    renderer().resetStates();
    EXPECT_EQ(readPixel(30, 30).g, 255);
    EXPECT_EQ(readPixel(30, 30).r, 0);

    renderer().clearBuffers(1);
    glMatrixMode(GL_PROJECTION);
    // Pixel coordinates with y growing downward, so text drawn at y 40 lights the rows from 24 to
    // 43 counted below.
    glOrtho(0, GLTestContext::kWidth, GLTestContext::kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1, 1, 1, 1);
    loadedFont->beginText();
    loadedFont->drawText(4, 40, "Hello");
    loadedFont->endText();
    int lit = 0;
    for (int x = 0; x < GLTestContext::kWidth; ++x)
        for (int y = 24; y < 44; ++y)
            lit += readPixel(x, y).r > 128;
    // More than 20 bright pixels in that band counts as text drawn.
    EXPECT_GT(lit, 20);
}

TEST_F(RendResources, RendererListsSurviveWritingAndReading)
{
    // What the lists name must exist: the image and the program.
    const std::vector<uint8_t> pixels = {1, 2, 3};
    // The image and the program are read first, as a package would load them, so the lists have
    // something to resolve.
    Ref<Img::ImageResource> image = fileResource<Img::ImageResource>("bricks.png", ImageFiles::encodePng(1, 1, 3, pixels));
    static_cast<Core::StringProperty*>(image->find("Alias").get())->value = "wall";
    std::istringstream imageIn(written(*image));
    CreatorRegistry::instance().readObject(imageIn);
    std::istringstream programIn(written(*fileResource<GLSLResource>("tint.glsl", kTintProgram)));
    CreatorRegistry::instance().readObject(programIn);
    fillRendererLists();
    // The shader list's bytes before the round trip, compared with the bytes after it.
    std::stringstream shadersBefore;
    ShaderRegistry::instance().writeList(shadersBefore);

    std::istringstream in(written(*Ref<RendResource>(new RendResource)));
    Ref<RendResource> read = refCast<RendResource>(CreatorRegistry::instance().readObject(in));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->writeOrder(), 100);
    // The image texture whose image is not loaded is dropped.
    const std::vector<Ref<Texture>>& textures = TextureRegistry::instance().textures();
    // The texture whose image is not loaded is gone, and the first texture reports the image
    // resource's name.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0]->name(), "bricks.png");
    EXPECT_EQ(textures[1]->name(), "copy");
    EXPECT_EQ(textures[2]->name(), "target");
    Ref<Shader> shader = ShaderRegistry::instance().find("wall-shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ(refCast<TextureState>(shader->states[1])->texture, textures[0]);
    EXPECT_EQ(refCast<ProgramState>(shader->states[0])->program, renderer().findGLSLProgram("tint.glsl"));

    std::stringstream shadersAfter;
    ShaderRegistry::instance().writeList(shadersAfter);
    EXPECT_EQ(shadersAfter.str(), shadersBefore.str());
}

TEST_F(RendResources, HeaderChecksFailBeforeAnyListIsRead)
{
    Ref<InternalTexture> kept(new InternalTexture);
    kept->setName("kept");
    TextureRegistry::instance().add(kept);
    const std::string good = written(*Ref<RendResource>(new RendResource));
    // Located by search, so the offsets below count from the magic, not from the start of the
    // stream.
    const size_t magic = good.find("REND");
    ASSERT_NE(magic, std::string::npos);
    struct Case { size_t offset; char value; const char* message; };
    const Case cases[] = {
        {0, 'X', "unable to read rend resource"},
        {4, 15, "unsupported rend resource version"},
        {5, 1, "unsupported rend resource flags"},
    };
    // Corrupts the magic, then the bytes at offsets 4 and 5; each read must throw its message
    // before touching the texture list, which still holds only kept.
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[magic + c.offset] = c.value;
        std::istringstream in(bytes);
        try {
            CreatorRegistry::instance().readObject(in);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        ASSERT_EQ(TextureRegistry::instance().textures().size(), 1u) << c.message;
    }
}

TEST_F(RendResources, ProgramAndFontResourcesRegisterWhatTheyCarry)
{
    Ref<FontResource> font(new FontResource);
    // A new FontResource has one property, Height, defaulting to 12.
    ASSERT_EQ(font->properties().size(), 1u);
    EXPECT_EQ(font->properties()[0]->name, "Height");
    EXPECT_EQ(static_cast<Core::IntegerProperty*>(font->properties()[0].get())->value, 12);

    std::istringstream in(written(*fileResource<GLSLResource>("tint.glsl", kTintProgram)));
    // Reading a GLSL resource registers a linked program under the resource's name, with its one
    // sampler on unit 0.
    CreatorRegistry::instance().readObject(in);
    Ref<Program> program = renderer().findGLSLProgram("tint.glsl");
    ASSERT_TRUE(program);
    EXPECT_NE(program->handle, 0u);
    EXPECT_EQ(program->samplerUnit("image"), 0);

    // nope is undeclared, so linking fails; the read must throw the GLSL log and register nothing
    // under bad.glsl.
    const std::string broken = "#vertexprogram\nvoid main() { nope(); }\n#fragmentprogram\nvoid main() {}\n";
    std::istringstream bad(written(*fileResource<GLSLResource>("bad.glsl", broken)));
    try {
        CreatorRegistry::instance().readObject(bad);
        ADD_FAILURE() << "a broken program was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("GLSL LOG:\n", 0), 0u);
    }
    EXPECT_FALSE(renderer().findGLSLProgram("bad.glsl"));
}

// A compile error names the program's file and the line in it, counted as
// its author counts them, not from the start of the section.
TEST_F(RendResources, CompileErrorsGiveTheLineInTheProgramsFile)
{
    // Skipped where GLSL programs cannot be used at all.
    if (!GLSLProgram::available())
        GTEST_SKIP() << "no GLSL";
    struct Case {
        const char* what;
        std::string text;
        std::string place; // in the log
    };
    const Case cases[] = {
        {"the vertex section",
         "// water\n#vertexprogram\nvoid main() {\n  gl_Position = oops;\n}\n"
         "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "Vertex Shader:\n\twater.glsl:4("},
        {"the fragment section",
         "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n#fragmentprogram\n"
         "// tint\n\nvoid main() {\n  gl_FragColor = nope;\n}\n",
         "Fragment Shader:\n\twater.glsl:7("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(written(*fileResource<GLSLResource>("water.glsl", c.text)));
        try {
            CreatorRegistry::instance().readObject(in);
            ADD_FAILURE() << "a broken program was accepted";
        } catch (const std::runtime_error& error) {
            const std::string log = error.what();
            EXPECT_EQ(log.rfind("GLSL LOG:\n", 0), 0u) << log;
            EXPECT_NE(log.find(c.place), std::string::npos) << log;
        }
    }
}
