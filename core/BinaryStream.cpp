/*
 * Encodes and decodes the fields of the object stream. Fixed-size values are little-endian,
 * strings end in a zero byte, and byte blocks carry a 32-bit size prefix. BinaryReader and
 * BinaryWriter feed these functions from the same fields() walk, so an object's layout is written
 * and read in one order. Nested objects go to the creator registry. The reader's mode decides
 * whether they are read live or as data only. Reads pass the field's current value as the
 * fallback, so a failed read mostly leaves fields as they were.
 */
#include "core/BinaryStream.h"
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace Core {
namespace Binary {

namespace {
// Bytes are combined least significant first, then copied into T. For example, the bytes 0x34 0x12
// read as uint16_t give 0x1234. A short read returns the fallback.
template <class T>
T readLittle(std::istream& in, T fallback)
{
    uint8_t bytes[sizeof(T)];
    if (!readBytes(in, bytes, sizeof(T)))
        return fallback;
    // This picks an unsigned integer of T's size. A float goes through uint32_t, so its bit
    // pattern is kept exactly.
    typename std::conditional<sizeof(T) == 4, uint32_t, typename std::conditional<sizeof(T) == 2, uint16_t, uint8_t>::type>::type bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<decltype(bits)>(bytes[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// The reverse of readLittle: the value's bits are copied into an unsigned integer of its size and
// written lowest byte first.
template <class T>
void writeLittle(std::ostream& out, T value)
{
    typename std::conditional<sizeof(T) == 4, uint32_t, typename std::conditional<sizeof(T) == 2, uint16_t, uint8_t>::type>::type bits;
    std::memcpy(&bits, &value, sizeof(T));
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    out.write(bytes, sizeof(T));
}
} // namespace

// A zero size succeeds without touching the stream. Up to 16 bytes go through the stack buffer,
// and larger reads use the heap.
bool readBytes(std::istream& in, void* target, size_t size)
{
    if (size == 0)
        return true;
    // Read into a scratch copy so that a short read leaves the target intact.
    char small[16];
    std::vector<char> large;
    char* scratch = small;
    if (size > sizeof(small)) {
        large.resize(size);
        scratch = large.data();
    }
    in.read(scratch, static_cast<std::streamsize>(size));
    // A short read also leaves the stream in a failed state, so the reads that follow fail too.
    if (static_cast<size_t>(in.gcount()) != size)
        return false;
    std::memcpy(target, scratch, size);
    return true;
}

// Each reader returns the given fallback when fewer bytes than its size remain.
uint8_t readU8(std::istream& in, uint8_t fallback) { return readLittle<uint8_t>(in, fallback); }
uint16_t readU16(std::istream& in, uint16_t fallback) { return readLittle<uint16_t>(in, fallback); }
int32_t readI32(std::istream& in, int32_t fallback) { return readLittle<int32_t>(in, fallback); }
uint32_t readU32(std::istream& in, uint32_t fallback) { return readLittle<uint32_t>(in, fallback); }
float readF32(std::istream& in, float fallback) { return readLittle<float>(in, fallback); }

// The zero byte is consumed but not stored. At the end of the stream the text gathered so far is
// returned.
std::string readString(std::istream& in)
{
    std::string text;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || c == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// A size of 0, or a size that could not be read, leaves the block unchanged. For example, a
// claimed 3 MiB with 1.5 MiB present reads one full 1 MiB chunk, gets only 0.5 MiB of the second,
// and returns with at most 2 MiB allocated.
void readBlock(std::istream& in, std::vector<uint8_t>& block)
{
    const uint32_t size = readU32(in, 0);
    if (size == 0 || !in)
        return;
    // Grow chunk by chunk: a lying size costs no more memory than the bytes present.
    const size_t chunk = 1u << 20;
    std::vector<uint8_t> data;
    while (data.size() < size) {
        const size_t take = std::min<size_t>(chunk, size - data.size());
        const size_t start = data.size();
        data.resize(start + take);
        in.read(reinterpret_cast<char*>(data.data() + start), static_cast<std::streamsize>(take));
        if (static_cast<size_t>(in.gcount()) != take)
            return;
    }
    // The block is replaced only after every byte has arrived.
    block.swap(data);
}

void writeU8(std::ostream& out, uint8_t value) { writeLittle(out, value); }
void writeU16(std::ostream& out, uint16_t value) { writeLittle(out, value); }
void writeI32(std::ostream& out, int32_t value) { writeLittle(out, value); }
void writeU32(std::ostream& out, uint32_t value) { writeLittle(out, value); }
void writeF32(std::ostream& out, float value) { writeLittle(out, value); }

void writeString(std::ostream& out, const std::string& value)
{
    out.write(value.data(), static_cast<std::streamsize>(value.size()));
    out.put('\0');
}

// This is the layout readBlock expects: the size as U32, then the bytes. An empty block is the
// size 0 alone.
void writeBlock(std::ostream& out, const std::vector<uint8_t>& block)
{
    writeU32(out, static_cast<uint32_t>(block.size()));
    if (!block.empty())
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}

} // namespace Binary

bool BinaryReader::more() const { return static_cast<bool>(in_); }
// The current value is the fallback, so a failed read leaves the field unchanged.
void BinaryReader::u8(const char*, uint8_t& value) { value = Binary::readU8(in_, value); }
// Any nonzero byte reads as true.
void BinaryReader::boolean(const char*, bool& value)
{
    uint8_t byte = value ? 1 : 0;
    byte = Binary::readU8(in_, byte);
    value = byte != 0;
}
void BinaryReader::u16(const char*, uint16_t& value) { value = Binary::readU16(in_, value); }
void BinaryReader::i32(const char*, int32_t& value) { value = Binary::readI32(in_, value); }
void BinaryReader::u32(const char*, uint32_t& value) { value = Binary::readU32(in_, value); }
void BinaryReader::f32(const char*, float& value) { value = Binary::readF32(in_, value); }
// Each element falls back to its own value. After one failure the stream has failed, so the rest
// keep theirs too.
void BinaryReader::floats(const char*, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = Binary::readF32(in_, values[i]);
}
// Unlike the numeric fields, a failed read overwrites the string with whatever was read, which may
// be empty.
void BinaryReader::string(const char*, std::string& value)
{
    value = Binary::readString(in_);
}
// The four bytes are taken raw, with no byte-order conversion, and a short read leaves the tag as
// it was.
void BinaryReader::tag(const char*, char (&value)[4]) { Binary::readBytes(in_, value, 4); }
void BinaryReader::bytes(const char*, std::vector<uint8_t>& value) { Binary::readBlock(in_, value); }

// The reader's mode is passed on, so in data mode nested objects are only walked.
void BinaryReader::object(const char*, Ref<Streamable>& object, const ObjectType& type)
{
    object = CreatorRegistry::instance().readTyped(in_, type, mode_);
}

// The passed count is ignored. The stored count is returned, or 0 when it cannot be read, which
// yields an empty list.
uint32_t BinaryReader::beginList(const char*, uint32_t) { return Binary::readU32(in_, 0); }

void BinaryWriter::u8(const char*, uint8_t& value) { Binary::writeU8(out_, value); }
void BinaryWriter::boolean(const char*, bool& value) { Binary::writeU8(out_, value ? 1 : 0); }
void BinaryWriter::u16(const char*, uint16_t& value) { Binary::writeU16(out_, value); }
void BinaryWriter::i32(const char*, int32_t& value) { Binary::writeI32(out_, value); }
void BinaryWriter::u32(const char*, uint32_t& value) { Binary::writeU32(out_, value); }
void BinaryWriter::f32(const char*, float& value) { Binary::writeF32(out_, value); }
void BinaryWriter::floats(const char*, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        Binary::writeF32(out_, values[i]);
}
void BinaryWriter::string(const char*, std::string& value) { Binary::writeString(out_, value); }
void BinaryWriter::tag(const char*, char (&value)[4]) { out_.write(value, 4); }
void BinaryWriter::bytes(const char*, std::vector<uint8_t>& value) { Binary::writeBlock(out_, value); }
void BinaryWriter::object(const char*, Ref<Streamable>& object, const ObjectType&)
{
    CreatorRegistry::instance().writeObject(out_, object.get());
}
// The writer stores the count and returns it unchanged, so the caller loops over the same number
// of items as the reader will.
uint32_t BinaryWriter::beginList(const char*, uint32_t count)
{
    Binary::writeU32(out_, count);
    return count;
}

// One fields() method serves both directions, and the visitor decides whether each field is read
// or written.
void Streamable::read(std::istream& in)
{
    BinaryReader reader(in);
    fields(reader);
}

void Streamable::write(std::ostream& out)
{
    BinaryWriter writer(out);
    fields(writer);
}

} // namespace Core
