// Every registered effect class leaves the GL as the frame set it up: its
// state after drawing is the state before. New effect classes are drawn
// here with their defaults the day they are registered; a row below gives
// an effect the textures, font, programs or render target it needs to
// draw for real.
#include "Tree.h"
#include "GLState.h"
#include "PostProcessFixture.h"
#include "ShowFiles.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "platform/PBufferFBO.h"
#include "rend/Font.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <functional>
#include <set>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

// Also the size of the render target and the size at which pictures() reads back every texture.
constexpr int kTextureSize = 32; // blur destinations must fit in the 64 x 64 window
// Shared name of the render target and of the PBufferTexture that wraps it; rows either switch to
// it or draw it as a texture.
const char* kTarget = "target";

// What a row needs beyond textures and programs; rows whose need the
// machine cannot meet are skipped.
enum class Needs { Nothing, Font, RenderTarget };

// An effect drawn with the resources it needs.
struct Row {
    // Matched against the registry's class names; a row naming an unregistered class fails the
    // test's final check.
    const char* className;
    // Only shown in the failure trace, to tell rows of one class apart.
    const char* variant;
    // Checked against ShowFiles::haveFont() and the fixture's target before the row is drawn.
    Needs needs;
    std::vector<std::string> programs; // example program files, registered first
    // Runs on the created effect before createResources; some rows also set an end time or call
    // update here.
    std::function<void(EFX::Effect&)> prepare;
    // Run right after the draw, e.g. the track returning to the screen
    // after a render-target switch.
    std::function<void(Rend::Renderer&)> afterDraw = nullptr;
};

// Both names are checker-filled kTextureSize squares registered in SetUp.
void sourceAndDestination(EFX::Effect& effect)
{
    setVariable(effect, "Source", std::string("source"));
    setVariable(effect, "Destination", std::string("destination"));
}

// A row's afterDraw runs before the state snapshot is compared, so a render target left bound by
// the draw counts as the frame switching back, not as leaked state.
void returnToScreen(Rend::Renderer& renderer) { renderer.setRenderTarget("screen"); }

// An image texture of a small picture (what the bitmap explosion breaks
// into particles), registered on first use in each test.
const char* pictureTexture()
{
    const char* name = "picture";
    // Checked first, so the second bitmap-explosion row reuses the texture made for the first
    // instead of adding another named picture.
    if (!Rend::TextureRegistry::instance().find(name)) {
        Ref<Img::Image2D> picture(new Img::Image2D(8, 8, Img::kRGB));
        picture->setName(name);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture->setPixel(x, y, (x + y) % 2 ? 0xF0C020u : 0x2040F0u);
        Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(picture);
        Rend::TextureRegistry::instance().add(texture);
    }
    return name;
}

const std::vector<Row>& rows()
{
    // Built once and kept. Rows are checked in table order within their class, each after that
    // class's check with defaults.
    static const std::vector<Row> table = {
        {"ImageEffect", "textured", Needs::Nothing, {}, [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"ImageEffect", "textured, two-pass screen mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "DrawMode", 6);
         }},
        {"ImageEffect", "render-target texture", Needs::RenderTarget, {},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string(kTarget)); }},
        {"TextEffect", "with a font", Needs::Font, {},
         [](EFX::Effect& e) {
             setVariable(e, "Font", std::string("sans.ttf"));
             setVariable(e, "Text", std::string("Hi\nthere"));
         }},
        {"TextEffect", "with a font, inherited blending", Needs::Font, {},
         [](EFX::Effect& e) {
             setVariable(e, "Font", std::string("sans.ttf"));
             setVariable(e, "Text", std::string("Hi"));
             // Mode 23 sets no blending of its own and keeps what came before it; this row checks
             // that inheriting still leaves the state unchanged.
             setVariable(e, "DrawMode", 23);
         }},
        {"RenderTargetEffect", "into a render target and back", Needs::RenderTarget, {},
         [](EFX::Effect& e) {
             setVariable(e, "RenderTarget", std::string(kTarget));
             setVariable(e, "ClearMask", 3);
         },
         returnToScreen},
        {"CopyTextureEffect", "into a texture", Needs::Nothing, {},
         [](EFX::Effect& e) { setVariable(e, "Destination", std::string("destination")); }},
        {"BoxBlurEffect", "radius 4", Needs::Nothing, {}, [](EFX::Effect& e) {
             sourceAndDestination(e);
             setVariable(e, "Radius", 4);
         }},
        {"RadialBlurEffect", "radius 4", Needs::Nothing, {}, [](EFX::Effect& e) {
             sourceAndDestination(e);
             setVariable(e, "Radius", 4);
         }},
        {"SpiralBlurEffect", "radius 4, twisted", Needs::Nothing, {}, [](EFX::Effect& e) {
             sourceAndDestination(e);
             setVariable(e, "Radius", 4);
             setVariable(e, "Twist", 30.0f);
         }},
        {"CreationRaysEffect", "textured, wide lines", Needs::Nothing, {},
         [](EFX::Effect& e) {
             e.endTime = 1;
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "LineSize", 4.0f);
         }},
        {"CreationQuadsEffect", "textured, two-pass screen mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             e.endTime = 1;
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Size", 0.5f);
             setVariable(e, "DrawMode", 6);
         }},
        {"TunnelEffect", "textured", Needs::Nothing, {},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"TunnelEffect", "textured, additive without depth test", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "DrawMode", 9);
         }},
        {"BitmapExplosionEffect", "picture and sprite", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string(pictureTexture()));
             setVariable(e, "Particle", std::string("image"));
             // The 8 x 8 picture is the image that breaks into particles; the shared "image"
             // checker is each particle's sprite.
             setVariable(e, "Explode", 0.5f);
         }},
        {"BitmapExplosionEffect", "picture and sprite, two-pass screen mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string(pictureTexture()));
             setVariable(e, "Particle", std::string("image"));
             setVariable(e, "DrawMode", 6);
         }},
        {"KnifeExplosionEffect", "textured, outlined", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Explode", 0.3f);
         }},
        {"KnifeExplosionEffect", "textured, no outline, two-pass mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Outline", 0.0f);
             setVariable(e, "DrawMode", 20);
         }},
        {"DiffusionEffect", "textured, swirled", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Type", 5);
         }},
        {"DiffusionEffect", "textured, two-pass screen mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "DrawMode", 6);
         }},
        {"DistortEffect", "textured, jittered", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Distort", 0.2f);
             // Updated once, at time 1, after the variables are set and before resources are made.
             e.update(1);
         }},
        {"DeformerEffect", "textured, swirling stamps", Needs::Nothing, {},
         [](EFX::Effect& e) {
             e.endTime = 1;
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Operator", 1);
             setVariable(e, "Radius", 0.3f);
             e.update(0.5f);
         }},
        {"BlocksEffect", "textured, outlined, half open", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Closure", 0.5f);
         }},
        {"BlocksEffect", "textured, no outline, two-pass mode", Needs::Nothing, {},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Outline", 0.0f);
             setVariable(e, "DrawMode", 20);
         }},
        {"SplineBrushEffect", "picture and brush", Needs::Nothing, {},
         [](EFX::Effect& e) {
             e.endTime = 1;
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Brush", std::string("map"));
             setVariable(e, "Dissolve", 1.0f);
         }},
        {"TentacleEffect", "textured", Needs::Nothing, {},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"TentacleEffect", "untextured, two-pass screen mode", Needs::Nothing, {},
         [](EFX::Effect& e) { setVariable(e, "DrawMode", 6); }},
        {"BlurEffect", "GLSL", Needs::Nothing, {"blur.glsl"}, sourceAndDestination},
        {"BlurEffect", "ARB, three units", Needs::Nothing, {"blur.fp"}, sourceAndDestination},
        {"GlowEffect", "GLSL", Needs::Nothing, {"glow.glsl"}, sourceAndDestination},
        {"GlowEffect", "ARB", Needs::Nothing, {"glow.fp"}, sourceAndDestination},
        {"DisplacementEffect", "GLSL", Needs::Nothing, {"displacement.glsl"},
         [](EFX::Effect& e) {
             setVariable(e, "Displacement Map", std::string("map"));
             setVariable(e, "Texture", std::string("image"));
         }},
        {"DisplacementEffect", "ARB", Needs::Nothing, {"displacement.fp"},
         [](EFX::Effect& e) {
             setVariable(e, "Displacement Map", std::string("map"));
             setVariable(e, "Texture", std::string("image"));
         }},
        {"TonemappingEffect", "GLSL", Needs::Nothing, {"tonemapping.glsl"},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"TonemappingEffect", "ARB", Needs::Nothing, {"tonemapping.fp"},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"PixelateEffect", "GLSL", Needs::Nothing, {"pixelate.glsl"},
         [](EFX::Effect& e) { setVariable(e, "Texture", std::string("image")); }},
        {"PosterizeEffect", "ARB, two-pass mode", Needs::Nothing, {"posterize.fp"},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "DrawMode", 20);
         }},
        {"FilterEffect", "GLSL", Needs::Nothing, {"filter-edges.glsl"},
         [](EFX::Effect& e) {
             setVariable(e, "Texture", std::string("image"));
             setVariable(e, "Filter", std::string("filter-edges.glsl"));
         }},
        {"BlendEffect", "GLSL", Needs::Nothing, {"blend-screen.glsl"},
         [](EFX::Effect& e) {
             setVariable(e, "Base", std::string("image"));
             setVariable(e, "Decal", std::string("map"));
             setVariable(e, "Blender", std::string("blend-screen.glsl"));
         }},
    };
    return table;
}

// A pattern that no effect leaves unchanged when it draws it.
Texels checker(int size)
{
    // Opaque 4-texel squares: e.g. (0, 0) takes the coloured texel, (4, 0) stays black, (4, 4) is
    // coloured again.
    Texels texels = solid(size, size, {0, 0, 0, 255});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x / 4 + y / 4) % 2 == 0)
                setTexel(texels, size, x, y, {250, 200, 40, 255});
    return texels;
}

// Fixture that makes the textures, render target and font the rows refer to by name.
struct EffectState : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        // Lets CreatorRegistry create each effect class by name.
        ShowFiles::registerClasses();
        Rend::FontRegistry::destroyInstance();
        const Texels pattern = checker(kTextureSize);
        // Four textures with the same checker pattern; textures holds them until the fixture ends.
        for (const char* name : {"image", "source", "destination", "map"})
            textures.push_back(addTexture(name, kTextureSize, kTextureSize, pattern));
        // Wraps no effect sets, so that one an effect changes shows.
        for (const Ref<Rend::InternalTexture>& texture : textures) {
            glBindTexture(GL_TEXTURE_2D, texture->glName);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
            // Each texture's name and GL object are recorded, both for GLState::read and for
            // readback in pictures().
            textureObjects.push_back({texture->name(), texture->glName});
        }
        // Leaves no test texture bound when setup ends.
        glBindTexture(GL_TEXTURE_2D, 0);
        // Without PBufferFBO support target stays null, and rows that need a render target are
        // skipped.
        if (Rend::PBufferFBO::supported())
            addRenderTarget();
        if (ShowFiles::haveFont())
            addFont();
    }

    void TearDown() override
    {
        Rend::FontRegistry::destroyInstance();
        Fixture::TearDown();
    }

    void addRenderTarget()
    {
        target = renderer().createRenderTarget(kTarget, kTextureSize, kTextureSize, 0);
        Ref<Rend::PBufferTexture> texture(new Rend::PBufferTexture);
        texture->setPBuffer(target);
        Rend::TextureRegistry::instance().add(texture);
        // Only an FBO-backed target has a GL texture to snapshot and read back; other targets are
        // drawn into but not compared.
        if (auto* buffer = dynamic_cast<Rend::PBufferFBO*>(target.get()))
            textureObjects.push_back({kTarget, buffer->texture()});
        // Something to show when drawn as a texture.
        renderer().setRenderTarget(kTarget);
        // Fills the target with green, so it has something to show when drawn as a texture.
        renderer().setClearColor(0.2f, 0.9f, 0.4f, 1);
        renderer().clearBuffers(1);
        // Switches back, so that frames start on the screen.
        renderer().setRenderTarget("screen");
    }

    void addFont()
    {
        Ref<Rend::Font> font(new Rend::Font);
        font->load(*ShowFiles::fontResource("sans.ttf", 24), 24);
        font->name = "sans.ttf";
        Rend::FontRegistry::instance().add(font);
    }

    // The window and every texture an effect may draw into.
    std::vector<Texels> pictures()
    {
        // The window comes first, then each recorded texture in textureObjects order, so comparing
        // two of these vectors finds a draw anywhere.
        std::vector<Texels> all = {readScreen()};
        for (const GLState::TextureObject& texture : textureObjects)
            all.push_back(readTexture(texture.glName, kTextureSize, kTextureSize));
        return all;
    }

    // Draws `className` prepared by `row` (defaults without one) in a fresh
    // frame; the GL state after the draw must be the state before it.
    void check(const std::string& className, const Row* row)
    {
        // Names the class and the variant, or "defaults", in every failure inside this check.
        SCOPED_TRACE(className + (row ? std::string(", ") + row->variant : std::string(", defaults")));
        std::vector<Ref<Rend::Program>> programs;
        if (row)
            for (const std::string& file : row->programs)
                programs.push_back(addProgram(file));
        auto* effect = dynamic_cast<EFX::Effect*>(CreatorRegistry::instance().create(className).get());
        Tree<EFX::Effect> held(effect);
        // A class whose creation gives no Effect ends the check here.
        ASSERT_NE(effect, nullptr);
        if (row)
            row->prepare(*effect);
        // Runs after prepare, so resources are built from the row's variables.
        effect->createResources();

        // Loading the programs left the last one bound; a show has loaded
        // others since.
        if (GLEW_ARB_fragment_program)
            glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        // Starts the frame, then fills the window with a checker as large as the window, so any
        // draw to the screen changes pixels.
        GLTestContext::startFrame(renderer());
        fillScreen(checker(GLTestContext::kWidth));
        // Both snapshots are taken after frame setup and before the draw, so only the effect's own
        // changes differ.
        const std::vector<Texels> picturesBefore = pictures();
        const GLState::Snapshot before = GLState::read(textureObjects);
        effect->draw(&renderer(), 0.0f);
        if (row && row->afterDraw)
            row->afterDraw(renderer());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << className;
        // GLState::differences returns an empty string when the states match.
        EXPECT_EQ(GLState::differences(before, GLState::read(textureObjects)), "")
            << className << " leaves state behind";
        // Only rows must draw something; an effect with default settings may draw nothing.
        if (row) {
            const bool drew = pictures() != picturesBefore;
            EXPECT_TRUE(drew) << className << " drew nothing";
        }

        // The programs are renamed after each check, so a later row that registers the same file
        // is not matched to these.
        for (Ref<Rend::Program>& program : programs)
            program->name = "\x01retired";
    }

    // Kept so the textures outlive every check in the test.
    std::vector<Ref<Rend::InternalTexture>> textures;
    // Snapshot and readback list; it gains the render target's texture when one is FBO-backed.
    std::vector<GLState::TextureObject> textureObjects;
    Ref<Rend::PBuffer> target;
};

} // namespace

TEST_F(EffectState, EveryEffectClassLeavesTheFrameStateAsItFoundIt)
{
    std::set<std::string> effectClasses;
    // Walks every class in registration order, so a newly registered effect class is checked with
    // defaults without any new row.
    for (const std::string& className : CreatorRegistry::instance().registrationOrder()) {
        const Tree<Core::Streamable> made = CreatorRegistry::instance().create(className);
        // Classes that do not create an Effect are skipped.
        if (!dynamic_cast<EFX::Effect*>(made.get()))
            continue;
        effectClasses.insert(className);
        check(className, nullptr);
        for (const Row& row : rows()) {
            if (row.className != className)
                continue;
            if ((row.needs == Needs::Font && !ShowFiles::haveFont()) || (row.needs == Needs::RenderTarget && !target))
                continue;
            check(className, &row);
        }
    }
    // Every row must name a registered effect class, so a row for a class that is not registered
    // fails instead of going unchecked.
    for (const Row& row : rows())
        EXPECT_TRUE(effectClasses.count(row.className)) << row.className << " is not a registered effect class";
}
