#pragma once
#include "core/FieldVisitor.h"
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Core {

// The field encodings of the object stream: little-endian fixed-size
// values, zero-terminated strings, size-prefixed byte blocks. A failed
// read leaves its target unchanged.
namespace Binary {
bool readBytes(std::istream& in, void* target, size_t size);
uint8_t readU8(std::istream& in, uint8_t fallback = 0);
uint16_t readU16(std::istream& in, uint16_t fallback = 0);
int32_t readI32(std::istream& in, int32_t fallback = 0);
uint32_t readU32(std::istream& in, uint32_t fallback = 0);
float readF32(std::istream& in, float fallback = 0.0f);
// Bytes up to a zero byte (consumed) or the end of the stream.
std::string readString(std::istream& in);
// Size, then that many bytes. Grows with the data actually read, so a
// size larger than the stream allocates no more than the stream holds;
// a block cut short leaves `block` as it was.
void readBlock(std::istream& in, std::vector<uint8_t>& block);

void writeU8(std::ostream& out, uint8_t value);
void writeU16(std::ostream& out, uint16_t value);
void writeI32(std::ostream& out, int32_t value);
void writeU32(std::ostream& out, uint32_t value);
void writeF32(std::ostream& out, float value);
void writeString(std::ostream& out, const std::string& value);
void writeBlock(std::ostream& out, const std::vector<uint8_t>& block);
} // namespace Binary

// Reads a body from the object stream. In live mode nested objects are
// read with their own read() (with its side effects: registering,
// decoding); in data mode only their fields are walked, so tools can read
// a package without a display.
class BinaryReader : public FieldVisitor {
public:
    enum class Mode { Live, Data };
    explicit BinaryReader(std::istream& in, Mode mode = Mode::Live) : in_(in), mode_(mode) {}

    bool reading() const override { return true; }
    bool more() const override;
    bool live() const override { return mode_ == Mode::Live; }
    void u8(const char*, uint8_t& value) override;
    void boolean(const char*, bool& value) override;
    void u16(const char*, uint16_t& value) override;
    void i32(const char*, int32_t& value) override;
    void u32(const char*, uint32_t& value) override;
    void f32(const char*, float& value) override;
    void floats(const char*, float* values, int count) override;
    void string(const char*, std::string& value) override;
    void tag(const char*, char (&value)[4]) override;
    void bytes(const char*, std::vector<uint8_t>& value) override;
    void object(const char*, Ref<Streamable>& object, const ObjectType& type) override;
    uint32_t beginList(const char*, uint32_t count) override;

private:
    std::istream& in_;
    Mode mode_;
};

class BinaryWriter : public FieldVisitor {
public:
    explicit BinaryWriter(std::ostream& out) : out_(out) {}

    bool reading() const override { return false; }
    void u8(const char*, uint8_t& value) override;
    void boolean(const char*, bool& value) override;
    void u16(const char*, uint16_t& value) override;
    void i32(const char*, int32_t& value) override;
    void u32(const char*, uint32_t& value) override;
    void f32(const char*, float& value) override;
    void floats(const char*, float* values, int count) override;
    void string(const char*, std::string& value) override;
    void tag(const char*, char (&value)[4]) override;
    void bytes(const char*, std::vector<uint8_t>& value) override;
    void object(const char*, Ref<Streamable>& object, const ObjectType& type) override;
    uint32_t beginList(const char*, uint32_t count) override;

private:
    std::ostream& out_;
};

} // namespace Core
