#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TestFiles {

// A fresh, empty directory for one test, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Writes bytes as one gzip file.
void writeGzipFile(const std::string& path, const std::string& bytes);
// The bytes as space-separated hex pairs, for readable failures.
std::string hex(const std::string& bytes);
// The shared data folder beside the project root, or empty when absent.
std::string sharedDataDir();

} // namespace TestFiles
