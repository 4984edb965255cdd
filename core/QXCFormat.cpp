/*
 * Reads and writes the package. load chooses a gzip or plain file by name and passes the stream to
 * read, which checks the header and fills the entries with the stated number of resources. write
 * rebuilds the header from the entries and emits them sorted by write order. add keeps each object
 * once, and find matches the name recorded when it was added.
 */
#include "core/QXCFormat.h"
#include "core/GzStream.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Core {

QXCFormat::QXCFormat() = default;
QXCFormat::~QXCFormat() = default;

bool isCompressedPackageName(const std::string& name)
{
    // Substring match, so "show.qxz.bak" also counts as compressed.
    return name.find(".qxz") != std::string::npos;
}

void QXCFormat::setProgress(ProgressCallback* readProgress, ProgressCallback* writeProgress)
{
    readProgress_.reset(readProgress);
    writeProgress_.reset(writeProgress);
}

std::string packageNotOpened(const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path path = fs::absolute(name, failed);
    const std::string file = fs::path(name).filename().string();
    const std::string folder = path.parent_path().string();
    const char* what = isCompressedPackageName(name) ? "Unable to open QXZ file" : "Unable to open QXC file";
    // Whether it is missing or there but unreadable tells what to do next.
    const std::string why = fs::exists(path, failed) ? "cannot read " : "no ";
    return std::string(what) + " (" + why + file + " in " + folder + ")";
}

void QXCFormat::load(const std::string& name)
{
    if (isCompressedPackageName(name)) {
        gzifstream in(name.c_str());
        if (!in)
            throw std::runtime_error(packageNotOpened(name));
        read(in);
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in)
            throw std::runtime_error(packageNotOpened(name));
        read(in);
    }
    // This is set only after a successful read, so a throw keeps the previous name.
    fileName_ = name;
}

void QXCFormat::read(std::istream& in)
{
    // Entries are dropped before the header is checked, so a rejected file leaves the package
    // empty.
    entries_.clear();
    // Whatever part of the magic the file holds; a short file keeps zeros.
    std::memset(magic_, 0, sizeof(magic_));
    in.read(magic_, sizeof(magic_));
    version_ = Binary::readU8(in, version_);
    properties_ = Binary::readU8(in, properties_);
    count_ = Binary::readU32(in, count_);

    if (std::memcmp(magic_, "QXFS", 4) != 0)
        throw std::runtime_error("Unknown file type");
    if (version_ != 0x10)
        throw std::runtime_error("Unsupported file version");
    if (properties_ != 0)
        throw std::runtime_error("Unsupported file properties");

    BinaryReader reader(in, dataOnly_ ? BinaryReader::Mode::Data : BinaryReader::Mode::Live);
    // count_ comes from the file, so a count larger than the contents ends in the end-of-file
    // error below.
    for (uint32_t i = 0; i < count_; ++i) {
        Ref<Streamable> object;
        try {
            reader.object(nullptr, object, objectTypeOf<Resource>());
            // A resource cut off by the end of the file would otherwise load
            // as if complete, with empty or missing fields.
            if (!in)
                throw std::runtime_error("Unexpected end of file");
        } catch (const std::exception& failure) {
            // Cut short: which resource, as far as it was read, tells how
            // much of the package is there.
            if (!in.eof())
                throw;
            // Errors that are not at end of input have already been rethrown unchanged. object may
            // be partly read or null, and its name is added only when it is a Resource with a
            // non-empty name.
            const auto* resource = dynamic_cast<const Resource*>(object.get());
            // Resource numbers are 1-based: a failure at i = 2 with a count of 5 reads "reading
            // resource 3 of 5".
            std::string where = " (reading resource " + std::to_string(i + 1) + " of " + std::to_string(count_);
            if (resource && !resource->name().empty())
                where += ", \"" + resource->name() + "\"";
            throw std::runtime_error(failure.what() + where + ")");
        }
        // refCast gives null for a non-Resource, which add ignores.
        add(refCast<Resource>(object));
        // Reported fractions run from 0 up to (count - 1) / count and never reach 1.
        if (readProgress_)
            readProgress_->report(static_cast<float>(i) / static_cast<float>(count_));
    }
}

void QXCFormat::write(std::ostream& out)
{
    count_ = static_cast<uint32_t>(entries_.size());
    std::memcpy(magic_, "QXFS", 4);
    version_ = 0x10;
    properties_ = 0;
    out.write(magic_, 4);
    Binary::writeU8(out, version_);
    Binary::writeU8(out, properties_);
    Binary::writeU32(out, count_);

    // stable_sort keeps the add order among resources with equal write order, and the sorted order
    // stays in entries_.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.resource->writeOrder() < b.resource->writeOrder();
    });
    for (uint32_t i = 0; i < count_; ++i) {
        CreatorRegistry::instance().writeObject(out, entries_[i].resource.get());
        if (writeProgress_)
            writeProgress_->report(static_cast<float>(i) / static_cast<float>(count_));
    }
}

// The resource list as one field, for visitors that walk a whole package
// (the header is fixed and handled by read and write).
void QXCFormat::fields(FieldVisitor& v)
{
    // The resources are copied out first because reading clears entries_ and refills it through
    // add.
    std::vector<Ref<Resource>> resources;
    for (const Entry& entry : entries_)
        resources.push_back(entry.resource);
    if (v.reading())
        entries_.clear();
    objectListField<Resource>(v, "resources", resources, [this](const Ref<Resource>& r) { add(r); });
}

void QXCFormat::add(const Ref<Resource>& resource)
{
    // Null and already-listed objects are skipped, but a second resource with the same name is
    // still added.
    if (!resource || contains(resource.get()))
        return;
    // The name is captured now, so renaming the resource later does not change what find matches.
    entries_.push_back(Entry{resource->name(), resource});
}

bool QXCFormat::contains(const Resource* resource) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [resource](const Entry& e) { return e.resource.get() == resource; });
}

Ref<Resource> QXCFormat::find(const std::string& name) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return entry.resource;
    return Ref<Resource>();
}

} // namespace Core
