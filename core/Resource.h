#pragma once
#include "core/PropertyList.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Core {

// A named package entry: properties, a name and a block of raw bytes whose
// meaning belongs to the derived class (an encoded image, a font, music).
class Resource : public PropertyList {
public:
    static constexpr const char* kTypeName = "Core::Resource";
    Resource() = default;

    void fields(FieldVisitor& v) override;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const uint8_t* data() const { return data_.empty() ? nullptr : data_.data(); }
    size_t dataSize() const { return data_.size(); }
    const std::vector<uint8_t>& dataBlock() const { return data_; }
    void setData(std::vector<uint8_t> data) { data_ = std::move(data); }
    // Orders the package writer: lower values are written first. Never stored.
    int32_t writeOrder() const { return writeOrder_; }

protected:
    int32_t writeOrder_ = 0;

private:
    std::string name_;
    std::vector<uint8_t> data_;
};

ZORVO_CREATOR(Resource);

} // namespace Core
