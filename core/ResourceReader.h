#pragma once
#include "core/QXCFormat.h"
#include "core/Resource.h"
#include <string>

namespace Core {

// Opens a source of resources and hands them out by name.
class ResourceReader : public Countable {
public:
    virtual void open(const std::string& name) = 0;
    virtual void close() = 0;
    virtual Ref<Resource> get(const std::string& name) = 0;
};

// A resource reader over a package file.
class ResourceReaderQXC : public ResourceReader {
public:
    explicit ResourceReaderQXC(const Ref<QXCFormat>& format) : format_(format) {}
    void open(const std::string& name) override { if (format_) format_->load(name); }
    void close() override {}
    Ref<Resource> get(const std::string& name) override
    {
        return format_ ? format_->find(name) : Ref<Resource>();
    }

private:
    Ref<QXCFormat> format_;
};

} // namespace Core
