#pragma once
#include "core/BinaryStream.h"
#include "core/ProgressCallback.h"
#include "core/Resource.h"
#include <memory>
#include <string>
#include <vector>

namespace Core {

// "Unable to open QXC file" (or QXZ) and, in brackets, the file and the
// folder it was looked for in: "(no demo.qxc in /home/me/show)".
std::string packageNotOpened(const std::string& name);

// The package: a ten-byte header ("QXFS", version 0x10, properties 0,
// resource count) followed by the resource objects. Plain (.qxc) or one
// gzip file of the same bytes (.qxz). A package cut short says which
// resource it was reading: "Unexpected end of file (reading resource 3 of
// 5, "music.ogg")".
class QXCFormat : public virtual Streamable {
public:
    struct Entry {
        std::string name;
        Ref<Resource> resource;
    };

    QXCFormat();
    ~QXCFormat() override;

    // Takes ownership of both callbacks (either may be null).
    void setProgress(ProgressCallback* readProgress, ProgressCallback* writeProgress);
    // Reads objects as data only (no decoding, no registration, no GL):
    // for tools that inspect or convert packages.
    void setDataOnly(bool dataOnly) { dataOnly_ = dataOnly; }

    // Reads the package file `name` (gzip when the name holds ".qxz"). An
    // error opening it says what was looked for and where:
    // "Unable to open QXC file (no demo.qxc in /home/me/show)".
    void load(const std::string& name);
    void read(std::istream& in) override;
    void write(std::ostream& out) override;
    void fields(FieldVisitor& v) override;

    void add(const Ref<Resource>& resource);
    bool contains(const Resource* resource) const;
    Ref<Resource> find(const std::string& name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    const std::string& fileName() const { return fileName_; }

    uint8_t version() const { return version_; }
    uint32_t count() const { return count_; }

private:
    std::string fileName_ = "default.qxc";
    char magic_[4] = {0, 0, 0, 0};
    uint8_t version_ = 0;
    uint8_t properties_ = 0;
    uint32_t count_ = 0;
    std::vector<Entry> entries_;
    std::unique_ptr<ProgressCallback> readProgress_;
    std::unique_ptr<ProgressCallback> writeProgress_;
    bool dataOnly_ = false;
};

// Whether a package name selects the gzip form (".qxz" anywhere in it).
bool isCompressedPackageName(const std::string& name);

} // namespace Core
