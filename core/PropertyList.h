#pragma once
#include "core/Property.h"
#include <vector>

namespace Core {

// An ordered list of properties; the same object is never listed twice,
// names need not be unique.
class PropertyList : public virtual Streamable {
public:
    void fields(FieldVisitor& v) override;

    void add(const Ref<Property>& property);
    // The first property of that name, or null.
    Ref<Property> find(const std::string& name) const;
    const std::vector<Ref<Property>>& properties() const { return properties_; }

private:
    std::vector<Ref<Property>> properties_;
};

} // namespace Core
