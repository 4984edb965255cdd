#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "sg/MeshController.h"
#include "sg/Mesh.h"
#include <string>
#include <vector>

namespace SG {

// One stored shape of a morph: a vertex set of which the positions and
// normals are blended.
struct MorphTarget {
    std::string name; // a label
    std::vector<MeshVertex> vertices;
};

// Blends its model's mesh between stored vertex sets: "Amount" k + s shows
// target k blended towards target k + 1 by s, both counted modulo the
// number of targets. Only the vertices that the mesh and every target
// have are blended, so targets shorter than the mesh, or of unequal
// lengths, blend their common first vertices.
class MorphController : public MeshController {
public:
    MorphController();
    void fields(Core::FieldVisitor& v) override;
    void update(float time) override;

    void addTarget(const std::string& name, const std::vector<MeshVertex>& vertices);
    const std::vector<MorphTarget>& targets() const { return targets_; }
    // The number of vertices every target has.
    uint32_t commonLength() const;

private:
    std::vector<MorphTarget> targets_;

protected:
    Core::VariableHandle<Core::FloatValue> amountVar_;
};

ZORVO_CREATOR(MorphController);

} // namespace SG
