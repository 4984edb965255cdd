#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace SG {

// A cursor over bytes of outside input (mesh files) that never reads past
// its end: a read that does not fit fails, returns zero and leaves the
// reader failed for good, so a parser checks once after a group of reads.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }
    bool atEnd() const { return position_ == size_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    bool skip(size_t count);
    bool bytes(void* target, size_t count);
    // A reader over the next `count` bytes, which this one skips; an empty,
    // failed reader when fewer remain.
    ByteReader sub(size_t count);

    uint8_t u8();
    uint16_t u16be();
    uint32_t u32be();
    float f32be();
    uint32_t u32le();
    float f32le();
    // Four characters as a text ("FORM", "PNTS").
    std::string id4();
    // Bytes up to a zero byte (consumed). Fails without a terminator.
    std::string string();
    // A string padded to an even length, as LightWave files store them.
    std::string evenString();

private:
    const uint8_t* take(size_t count);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
    bool failed_ = false;
};

} // namespace SG
