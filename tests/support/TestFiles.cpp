/*
 * File helpers for tests: a self-removing temporary directory, plain and gzip writers, a reader, a
 * hex dump and the shared data folder lookup.
 */
#include "TestFiles.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <zlib.h>

namespace TestFiles {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvo-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is kept in a
    // writable std::string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty string.
    text << in.rdbuf();
    return text.str();
}

void writeGzipFile(const std::string& path, const std::string& bytes)
{
    gzFile file = gzopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // Empty input makes no gzwrite call; the file is still opened and closed.
    if (!bytes.empty())
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
}

std::string hex(const std::string& bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof(pair), "%02X ", c);
        text += pair;
    }
    // Drops the final space, so the bytes 01 AB give "01 AB".
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string sharedDataDir()
{
    const char* root = std::getenv("ZORVO_SOURCE_DIR");
    // ZORVO_SOURCE_DIR in the environment overrides the built-in path. canonical resolves the
    // "..".
    std::filesystem::path dir = std::filesystem::path(root ? root : ZORVO_SOURCE_DIR) / ".." / "shared" / "data";
    std::error_code ignored;
    return std::filesystem::is_directory(dir, ignored) ? std::filesystem::canonical(dir).string() : std::string();
}

} // namespace TestFiles
