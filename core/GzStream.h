#pragma once
#include <istream>
#include <streambuf>
#include <zlib.h>

namespace Core {

// A read-only stream buffer that refills itself from a gzip file.
class gzfilebuf : public std::streambuf {
public:
    gzfilebuf() = default;
    ~gzfilebuf() override { close(); }
    gzfilebuf(const gzfilebuf&) = delete;
    gzfilebuf& operator=(const gzfilebuf&) = delete;

    bool open(const char* name);
    void close();
    bool isOpen() const { return file_ != nullptr; }

protected:
    int_type underflow() override;

private:
    gzFile file_ = nullptr;
    char buffer_[64 * 1024];
};

// A sequential input stream over a gzip file; failed when it cannot be opened.
class gzifstream : public std::istream {
public:
    explicit gzifstream(const char* name);
    bool is_open() const { return buffer_.isOpen(); }
    void close() { buffer_.close(); }

private:
    gzfilebuf buffer_;
};

} // namespace Core
