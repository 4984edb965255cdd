#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Node.h"

namespace EFX {

// The root of the effect tree. Its end time ends the show; its start time
// is where the music starts.
class Track : public Node {
public:
    static constexpr const char* kTypeName = "EFX::Track";
    Track();
    void createResources() override {}
    void destroyResources() override {}

protected:
    Core::VariableHandle<Core::IntegerValue> bPMVar_;
};

// Groups children under one time range.
class Sequence : public Node {
public:
    Sequence();
    void createResources() override {}
    void destroyResources() override {}
};

ZORVO_CREATOR(Track);
ZORVO_CREATOR(Sequence);

} // namespace EFX
