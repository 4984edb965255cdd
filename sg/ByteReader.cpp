/*
 * Implements ByteReader's bounds-checked reads. Fixed-size reads go through take(), which either
 * returns a pointer to the next count bytes and advances the position, or marks the reader failed
 * and yields null. Integer reads build big- or little-endian values from those bytes, float reads
 * reuse the integer bits, and string reads scan for a zero terminator within what remains.
 */
#include "sg/ByteReader.h"
#include <cstring>

namespace SG {

const uint8_t* ByteReader::take(size_t count)
{
    // Comparing count with remaining() rather than adding count to position_ means a huge count
    // cannot wrap around; once failed, even a take of zero bytes fails.
    if (failed_ || count > remaining()) {
        failed_ = true;
        return nullptr;
    }
    const uint8_t* start = data_ + position_;
    position_ += count;
    return start;
}

bool ByteReader::skip(size_t count)
{
    return take(count) != nullptr;
}

bool ByteReader::bytes(void* target, size_t count)
{
    const uint8_t* source = take(count);
    // A zero count succeeds without moving the position, and memcpy is skipped for it.
    if (source && count)
        std::memcpy(target, source, count);
    return source != nullptr;
}

ByteReader ByteReader::sub(size_t count)
{
    const uint8_t* start = take(count);
    if (!start) {
        // The parent is already marked failed by take(); the returned reader has no data, so every
        // read from it fails and returns zero.
        ByteReader empty;
        empty.fail();
        return empty;
    }
    return ByteReader(start, count);
}

uint8_t ByteReader::u8()
{
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
}

uint16_t ByteReader::u16be()
{
    const uint8_t* p = take(2);
    // Example: bytes 0x01 0x02 give 0x0102 = 258; a failed read gives 0.
    return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
}

uint32_t ByteReader::u32be()
{
    const uint8_t* p = take(4);
    return p ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])) : 0;
}

uint32_t ByteReader::u32le()
{
    const uint8_t* p = take(4);
    // Example: bytes 01 02 03 04 give 0x04030201.
    return p ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0])) : 0;
}

namespace {
float floatFromBits(uint32_t bits)
{
    float value;
    // memcpy carries the raw bits into the float; a failed read's 0 bits give 0.0f.
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

float ByteReader::f32be()
{
    return floatFromBits(u32be());
}

float ByteReader::f32le()
{
    return floatFromBits(u32le());
}

std::string ByteReader::id4()
{
    const uint8_t* p = take(4);
    return p ? std::string(reinterpret_cast<const char*>(p), 4) : std::string();
}

std::string ByteReader::string()
{
    // An empty remainder fails, because even an empty string needs its terminator byte.
    if (failed_ || remaining() == 0) {
        failed_ = true;
        return std::string();
    }
    const void* zero = std::memchr(data_ + position_, 0, remaining());
    if (!zero) {
        failed_ = true;
        return std::string();
    }
    const size_t length = static_cast<const uint8_t*>(zero) - (data_ + position_);
    std::string text(reinterpret_cast<const char*>(data_ + position_), length);
    // The terminator is consumed too: "ab" followed by a zero byte advances the position by 3.
    position_ += length + 1;
    return text;
}

std::string ByteReader::evenString()
{
    // Example: "abc" plus its terminator is 4 bytes with no pad; "ab" is 3 bytes and one pad byte
    // follows. A missing pad byte fails the reader.
    std::string text = string();
    // The terminator makes length + 1 bytes; an odd count has one pad byte.
    if (!failed_ && (text.size() + 1) % 2 != 0)
        skip(1);
    return text;
}

} // namespace SG
