// Render-state, shader and texture-environment bodies as stored in a package.
#include "core/BinaryStream.h"
#include "core/CreatorRegistry.h"
#include "rend/RendClasses.h"
#include "rend/Registries.h"
#include "rend/Shader.h"
#include "rend/States.h"
#include "rend/TextureEnv.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Builds little-endian bodies field by field.
struct Bytes {
    // Fields accumulate in order. bytes() copies out everything written so far.
    std::ostringstream out;
    // Each writer returns the builder, so a whole body can be written as one chained expression.
    Bytes& u8(uint8_t v) { Core::Binary::writeU8(out, v); return *this; }
    Bytes& u16(uint16_t v) { Core::Binary::writeU16(out, v); return *this; }
    Bytes& i32(int32_t v) { Core::Binary::writeI32(out, v); return *this; }
    Bytes& u32(uint32_t v) { Core::Binary::writeU32(out, v); return *this; }
    Bytes& f32(float v) { Core::Binary::writeF32(out, v); return *this; }
    // Four floats in a row, as colours and texture-generation planes are stored.
    Bytes& f4(float a, float b, float c, float d) { return f32(a).f32(b).f32(c).f32(d); }
    Bytes& str(const std::string& s) { Core::Binary::writeString(out, s); return *this; }
    // Appends with no length prefix; used to embed an object that carries its own class name.
    Bytes& raw(const std::string& s) { out << s; return *this; }
    std::string bytes() const { return out.str(); }
};

// Builds the TextureEnv body. It writes mode 5, wrap 0x0240 as 16 bits, texGen 3, and planes S, T,
// R, Q, so planeQ[0] is 13. Next come two four-float colours, of which the second holds color[1] =
// 0.5, then 2 and combineAlpha 3. Then six sources 1 to 6, so source2Alpha, the last, is 6. Then
// six operands i % 4, so the last is 5 % 4 = 1. Finally rgbScale 2 and a trailing 0.
std::string envBody()
{
    Bytes b;
    b.i32(5).u16(0x0240).i32(3).f4(1, 2, 3, 4).f4(5, 6, 7, 8).f4(9, 10, 11, 12).f4(13, 14, 15, 16);
    b.f4(0, 0, 0, 255).f4(0.25f, 0.5f, 0.75f, 1).i32(2).i32(3);
    for (int i = 0; i < 6; ++i)
        b.i32(i + 1);
    for (int i = 0; i < 6; ++i)
        b.i32(i % 4);
    b.i32(2).i32(0);
    return b.bytes();
}

// The stored object form is the class name, a NUL, then the body; readObject uses the name to pick
// the creator.
std::string object(const std::string& name, const std::string& body) { return name + std::string(1, '\0') + body; }

struct RendStreams : ::testing::Test {
    void SetUp() override
    {
        // Each test starts from fresh registries with only the rendering classes registered. The
        // texture and shader registries are empty, so any texture or program name in a body
        // resolves to nothing.
        CreatorRegistry::destroyInstance();
        Rend::registerRendClasses();
        Rend::TextureRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
    }
    void TearDown() override
    {
        CreatorRegistry::destroyInstance();
        Rend::TextureRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
    }

    // Reads a class-prefixed object and writes it back.
    Ref<Core::Streamable> roundTrip(const std::string& stored, std::string& written)
    {
        // The class-prefixed object under test is read from this stream.
        std::istringstream in(stored);
        Ref<Core::Streamable> object = CreatorRegistry::instance().readObject(in);
        EXPECT_TRUE(object);
        // If the stream is not at its end after the read, the reader took fewer bytes than the
        // layout holds.
        EXPECT_EQ(in.peek(), EOF) << "body not fully read";
        std::ostringstream out;
        // Writing back what was read allows a byte-for-byte comparison with the stored form.
        CreatorRegistry::instance().writeObject(out, object.get());
        written = out.str();
        return object;
    }
};

} // namespace

TEST_F(RendStreams, EveryStateBodyRoundTripsByteForByte)
{
    // Each case pairs a class name with a body in that class's stored layout. TextureState nests a
    // full TextureEnv object after its own fields and an empty texture name.
    const std::string cases[][2] = {
        {"AlphaState", Bytes().u8(1).i32(2).f32(0.5f).bytes()},
        {"BlendState", Bytes().u8(1).u8(0).u8(1).i32(4).i32(5).i32(1).i32(0).i32(3).f4(0.1f, 0.2f, 0.3f, 0.4f).bytes()},
        {"CullState", Bytes().u8(0).u8(1).i32(1).i32(0).bytes()},
        {"DitherState", Bytes().u8(1).bytes()},
        {"FogState", Bytes().u8(1).f32(2).f32(30).f32(0.5f).f4(1, 0.5f, 0.25f, 1).i32(2).i32(0).bytes()},
        {"LogicOpState", Bytes().u8(1).i32(10).bytes()},
        {"MaterialState", Bytes().u8(1).i32(0).i32(0).f4(0.1f, 0.1f, 0.1f, 1).f4(0.9f, 0.8f, 0.7f, 1)
                              .f4(1, 1, 1, 1).f4(0, 0, 0.5f, 1).f32(32).bytes()},
        {"PolygonState", Bytes().u8(1).i32(1).i32(0).i32(0).bytes()},
        {"StencilState", Bytes().u8(1).i32(2).i32(3).i32(255).i32(7).i32(1).i32(2).i32(3).bytes()},
        {"TextureState", Bytes().u8(1).str("diffuseMap").i32(3).str("").raw(object("TextureEnv", envBody())).bytes()},
        {"ZBufferState", Bytes().u8(1).u8(0).i32(2).bytes()},
        {"ProgramState", Bytes().u8(1).str("").bytes()},
        {"TextureEnv", envBody()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry[0]);
        const std::string stored = object(entry[0], entry[1]);
        std::string written;
        roundTrip(stored, written);
        // Compared as hex strings, so a failure shows which byte differs.
        EXPECT_EQ(TestFiles::hex(written), TestFiles::hex(stored));
    }
}

TEST_F(RendStreams, FieldsLandWhereTheLayoutSaysAndDefaultsMatch)
{
    std::string written;
    // BlendState layout: enabled byte, a byte not checked here, separateAlpha byte, then srcRGB 4,
    // dstRGB 5, srcAlpha 1, an unchecked 0, equation 3, and the constant colour.
    auto blend = refCast<Rend::BlendState>(roundTrip(object("BlendState", Bytes().u8(1).u8(0).u8(1).i32(4).i32(5).i32(1)
                                                                              .i32(0).i32(3).f4(0.1f, 0.2f, 0.3f, 0.4f).bytes()),
                                                     written));
    ASSERT_TRUE(blend);
    EXPECT_TRUE(blend->enabled);
    EXPECT_EQ(blend->separateAlpha, 1);
    EXPECT_EQ(blend->srcRGB, 4);
    EXPECT_EQ(blend->dstRGB, 5);
    EXPECT_EQ(blend->srcAlpha, 1);
    EXPECT_EQ(blend->equation, 3);
    EXPECT_FLOAT_EQ(blend->constantColor[3], 0.4f);

    auto env = refCast<Rend::TextureEnv>(roundTrip(object("TextureEnv", envBody()), written));
    ASSERT_TRUE(env);
    EXPECT_EQ(env->mode, 5);
    EXPECT_EQ(env->wrap, 0x0240);
    EXPECT_EQ(env->texGen, 3);
    EXPECT_FLOAT_EQ(env->planeQ[0], 13);
    EXPECT_FLOAT_EQ(env->color[1], 0.5f);
    EXPECT_EQ(env->combineAlpha, 3);
    EXPECT_EQ(env->source2Alpha, 6);
    EXPECT_EQ(env->operand2Alpha, 1);
    EXPECT_EQ(env->rgbScale, 2);

    // Defaults written by fresh objects.
    std::ostringstream out;
    // A fresh depth state writes two bytes of 1 and function 1.
    Rend::ZBufferState().write(out);
    EXPECT_EQ(TestFiles::hex(out.str()), TestFiles::hex(Bytes().u8(1).u8(1).i32(1).bytes()));
    std::ostringstream cull;
    Rend::CullState().write(cull);
    // A fresh cull state writes 1 and 0 as bytes, then 0 and 1 as 32-bit values.
    EXPECT_EQ(TestFiles::hex(cull.str()), TestFiles::hex(Bytes().u8(1).u8(0).i32(0).i32(1).bytes()));
    std::ostringstream envDefault;
    Rend::TextureEnv().write(envDefault);
    Bytes expected;
    // A fresh environment writes mode 2 and wrap 0x18, then identity planes, so each plane has a
    // single 1 in its own axis's place.
    expected.i32(2).u16(0x18).i32(0).f4(1, 0, 0, 0).f4(0, 1, 0, 0).f4(0, 0, 1, 0).f4(0, 0, 0, 1);
    expected.f4(0, 0, 0, 255).f4(0, 0, 0, 255).i32(1).i32(1).i32(11).i32(11).i32(0).i32(0).i32(10).i32(10);
    expected.i32(0).i32(2).i32(0).i32(2).i32(0).i32(2).i32(0).i32(0);
    EXPECT_EQ(TestFiles::hex(envDefault.str()), TestFiles::hex(expected.bytes()));
}

TEST_F(RendStreams, ShaderHoldsAnyStatesInOrderAndRejectsOtherObjects)
{
    // The stored count is 3 and the list repeats BlendState. Both copies are kept, in their stored
    // order.
    const std::string body = Bytes().str("chrome").u32(3)
                                 .raw(object("BlendState", Bytes().u8(1).u8(1).u8(0).i32(4).i32(1).i32(0).i32(0).i32(0).f4(0, 0, 0, 0).bytes()))
                                 .raw(object("ZBufferState", Bytes().u8(0).u8(1).i32(1).bytes()))
                                 .raw(object("BlendState", Bytes().u8(0).u8(1).u8(0).i32(4).i32(1).i32(0).i32(0).i32(0).f4(0, 0, 0, 0).bytes()))
                                 .bytes();
    std::string written;
    auto shader = refCast<Rend::Shader>(roundTrip(object("Shader", body), written));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name, "chrome");
    ASSERT_EQ(shader->states.size(), 3u);
    EXPECT_EQ(shader->states[0]->kind(), Rend::kBlendState);
    EXPECT_EQ(shader->states[1]->kind(), Rend::kZBufferState);
    EXPECT_TRUE(shader->hasStateKind(Rend::kZBufferState));
    EXPECT_FALSE(shader->hasStateKind(Rend::kFogState));
    EXPECT_EQ(TestFiles::hex(written), TestFiles::hex(object("Shader", body)));

    // A non-state inside the list, and a texture state whose environment is
    // not an environment, are typed-read errors.
    std::istringstream wrongState(object("Shader", Bytes().str("x").u32(1).raw(object("TextureEnv", envBody())).bytes()));
    EXPECT_THROW(CreatorRegistry::instance().readObject(wrongState), std::runtime_error);
    // The environment slot holds a DitherState. The error message must say the read failed and
    // name the expected type, Rend::TextureEnv.
    std::istringstream wrongEnv(object("TextureState", Bytes().u8(1).str("").i32(0).str("")
                                                          .raw(object("DitherState", Bytes().u8(0).bytes())).bytes()));
    try {
        CreatorRegistry::instance().readObject(wrongEnv);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("unable to read"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Rend::TextureEnv"), std::string::npos) << e.what();
    }
}

TEST_F(RendStreams, UnknownTextureAndProgramNamesLeaveTheReferencesEmpty)
{
    std::string written;
    // No texture named "missing.png" is registered, so the reference stays empty while the other
    // fields, such as the sampler, are still read.
    auto state = refCast<Rend::TextureState>(roundTrip(
        object("TextureState", Bytes().u8(1).str("s").i32(1).str("missing.png").raw(object("TextureEnv", envBody())).bytes()),
        written));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->texture);
    EXPECT_EQ(state->sampler, "s");
    // Written back without the name, as a state that never had a texture.
    EXPECT_EQ(TestFiles::hex(written),
              TestFiles::hex(object("TextureState", Bytes().u8(1).str("s").i32(1).str("").raw(object("TextureEnv", envBody())).bytes())));

    // "blur" names no registered program. The state keeps an empty program and writes an empty
    // name back.
    auto program = refCast<Rend::ProgramState>(roundTrip(object("ProgramState", Bytes().u8(1).str("blur").bytes()), written));
    ASSERT_TRUE(program);
    EXPECT_FALSE(program->program);
    EXPECT_EQ(TestFiles::hex(written), TestFiles::hex(object("ProgramState", Bytes().u8(1).str("").bytes())));
}
