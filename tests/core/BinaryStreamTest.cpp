/*
 * Tests the little-endian primitives of Core::Binary and the byte layout the creator registry
 * writes for resources and property lists. Numbers, zero-terminated strings and size-prefixed
 * blocks are compared byte for byte through hex. Short or lying input must leave defaults and
 * targets as they were and must not allocate what isn't there. The Registered fixture rebuilds the
 * global registry with the core classes around each test, so typed reads can find class names.
 */
#include "TestFiles.h"
#include "anim/CoreClasses.h"
#include "core/Resource.h"
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using TestFiles::hex;

namespace {
struct Registered : ::testing::Test {
    // Destroying first drops registrations left by earlier tests before the core classes go back
    // in.
    void SetUp() override { CreatorRegistry::destroyInstance(); Core::registerCoreClasses(); }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

// Runs a writer lambda against a string stream and returns the bytes it wrote.
template <class Write>
std::string bytesOf(Write write)
{
    std::ostringstream out;
    write(out);
    return out.str();
}
} // namespace

TEST(BinaryStream, FixedSizeFieldsAreLittleEndian)
{
    using namespace Core::Binary;
    // 1.0f is the IEEE 754 pattern 0x3F800000, stored low byte first.
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeF32(o, 1.0f); })), "00 00 80 3F");
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeI32(o, -1); })), "FF FF FF FF");
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeU32(o, 16); })), "10 00 00 00");
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeU16(o, 0x0105); })), "05 01");

    // The explicit length of 10 keeps the embedded zero bytes that a C-string would stop at.
    std::istringstream in(std::string("\x00\x00\x80\x3F\xFF\xFF\xFF\xFF\x05\x01", 10));
    EXPECT_EQ(readF32(in), 1.0f);
    EXPECT_EQ(readI32(in), -1);
    // The I32 read took the four FF bytes, so the U16 reads 05 01 as 0x0105.
    EXPECT_EQ(readU16(in), 0x0105);
}

TEST(BinaryStream, StringsAreZeroTerminated)
{
    using namespace Core::Binary;
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeString(o, "Track"); })), "54 72 61 63 6B 00");
    EXPECT_EQ(hex(bytesOf([](std::ostream& o) { writeString(o, ""); })), "00");
    // The 5-byte length keeps the zero byte inside "ab\0cd".
    std::istringstream in(std::string("ab\0cd", 5));
    EXPECT_EQ(readString(in), "ab");
    EXPECT_EQ(readString(in), "cd"); // ended by the stream
}

TEST(BinaryStream, ShortReadsLeaveTargetsUnchanged)
{
    std::istringstream in(std::string("\x01\x02", 2));
    // Only 2 bytes are present, so readI32 returns its default 77; nothing is left after that, so
    // readF32 returns 2.5f.
    EXPECT_EQ(Core::Binary::readI32(in, 77), 77);
    EXPECT_EQ(Core::Binary::readF32(in, 2.5f), 2.5f);

    std::vector<uint8_t> block{9};
    // The size prefix says 5 but only 2 bytes follow, so the block keeps its old content {9}.
    std::istringstream cut(std::string("\x05\x00\x00\x00\x01\x02", 6));
    Core::Binary::readBlock(cut, block);
    EXPECT_EQ(block, std::vector<uint8_t>{9});
}

TEST(BinaryStream, LyingBlockSizeAllocatesOnlyWhatIsThere)
{
    // 4 GiB announced, three bytes present: must fail quietly, not allocate 4 GiB.
    std::istringstream in(std::string("\xFF\xFF\xFF\xFF\x01\x02\x03", 7));
    std::vector<uint8_t> block;
    Core::Binary::readBlock(in, block);
    EXPECT_TRUE(block.empty());
    // The failed read also leaves the stream in a failed state.
    EXPECT_FALSE(in);
}

TEST_F(Registered, ResourceObjectLayout)
{
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("a");
    resource->setData({0xA, 0xB, 0xC});
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, resource.get());
    // Layout: zero-terminated class name, U32 property count, zero-terminated name, then the data
    // as a U32 size followed by its bytes.
    const std::string expected = std::string("Resource\0", 9)      // class name
                                 + std::string("\0\0\0\0", 4)       // empty property list
                                 + std::string("a\0", 2)            // name
                                 + std::string("\3\0\0\0\x0A\x0B\x0C", 7);
    EXPECT_EQ(hex(out.str()), hex(expected));
}

TEST_F(Registered, EmptyBlockAndEmptyListAreJustTheirCounts)
{
    Ref<Core::Resource> resource(new Core::Resource);
    std::ostringstream out;
    resource->write(out);
    // Nine zero bytes: four for the property count, one for the empty name's terminator and four
    // for the data size.
    EXPECT_EQ(hex(out.str()), "00 00 00 00 00 00 00 00 00");
    std::istringstream in(out.str());
    Ref<Core::Resource> back(new Core::Resource);
    back->read(in);
    // An empty block reads back as null data, not as an empty buffer.
    EXPECT_EQ(back->data(), nullptr);
    EXPECT_EQ(back->dataSize(), 0u);
    EXPECT_TRUE(back->properties().empty());
}

TEST_F(Registered, TypedReadErrors)
{
    // Unknown class, wrong class and empty stream all give this one message.
    const std::string expected = "unable to read class Core::Resource but found class Core::Streamable *";
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"unregistered class", std::string("Bogus\0", 6)},
        {"wrong class", std::string("IntegerProperty\0x\0\1\0\0\0", 22)},
        {"empty stream", std::string()},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        try {
            CreatorRegistry::instance().readTyped<Core::Resource>(in);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected) << c.what;
        }
    }
}

TEST_F(Registered, PropertyListReadsInOrderAndFindsByName)
{
    std::ostringstream out;
    // The count comes first, as the list's own layout has it, then each property as a full object.
    Core::Binary::writeU32(out, 2);
    Ref<Core::Property> flags(new Core::IntegerProperty("Flags", 3));
    Ref<Core::Property> alias(new Core::StringProperty("Alias", "x"));
    CreatorRegistry::instance().writeObject(out, flags.get());
    CreatorRegistry::instance().writeObject(out, alias.get());

    Core::PropertyList list;
    list.retain();
    std::istringstream in(out.str());
    list.read(in);
    ASSERT_EQ(list.properties().size(), 2u);
    EXPECT_EQ(refCast<Core::IntegerProperty>(list.properties()[0])->value, 3);
    Ref<Core::StringProperty> found = refCast<Core::StringProperty>(list.find("Alias"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, "x");
    // find compares names case-sensitively.
    EXPECT_FALSE(list.find("alias"));
}
