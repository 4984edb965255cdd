#pragma once
#include "core/CreatorRegistry.h"
#include "math/Envelope.h"
#include "math/Vector3.h"
#include "sg/MeshController.h"
#include <cstdint>
#include <vector>

namespace SG {

class Mesh;
class Model;

// A face split off its neighbours: the vertices it used and the copies of
// them it uses now.
struct DetachedFace {
    uint32_t face = 0;
    uint32_t sourceVertices[3] = {0, 0, 0};
    uint32_t copyVertices[3] = {0, 0, 0};
};

// Gives face `detached.face` of the model's mesh copies of its three
// vertices, appended to the vertex array (and to the model's rest pose),
// and points the face and the part triangle that draws it at them. The
// faces around keep the former vertices and no side faces are made. False,
// with nothing changed, when the model has no such face.
bool detachFace(Model& model, DetachedFace& detached);

// Pushes a face along `vector` by one envelope and scales it by the
// vector's components times another.
struct BevelItem : DetachedFace {
    Ref<Math::Envelope> offsetEnvelope;
    Ref<Math::Envelope> scaleEnvelope;
    Math::Vector3 vector;

    void fields(Core::FieldVisitor& v);
    void fillMissingEnvelopes();
    void move(Mesh& mesh, float time) const;
};

// Pushes a face along `direction` (not normalised) by an envelope.
struct ExtrudeItem : DetachedFace {
    Ref<Math::Envelope> envelope;
    Math::Vector3 direction;

    void fields(Core::FieldVisitor& v);
    void fillMissingEnvelopes();
    void move(Mesh& mesh, float time) const;
};

// The shared half of bevel and extrude. An item is bound once its face
// has been detached. A controller is read before its node attaches it, so
// the items a file stores are kept and bound at the first update that
// finds a mesh to move; until then they are written back as they were read.
template <class Item>
class FaceItemController : public MeshController {
public:
    explicit FaceItemController(const std::string& name) : MeshController(name) {}
    void fields(Core::FieldVisitor& v) override;
    // Binds the kept items, then moves every bound item's face. Nothing
    // without a model whose mesh may be moved.
    void update(float time) override;

    const std::vector<Item>& items() const { return items_; }
    const std::vector<Item>& keptItems() const { return kept_; }

protected:
    // The index of the bound item, or -1 when the owner has no such face.
    int32_t bind(Item item);
    void keep(Item item);

private:
    std::vector<Item> items_;
    std::vector<Item> kept_;
};

class BevelController : public FaceItemController<BevelItem> {
public:
    BevelController() : FaceItemController("Bevel") {}
    // Detaches the face now: the new item's index, or -1 when the
    // controller has no model with such a face.
    int32_t addItem(uint32_t face, const Ref<Math::Envelope>& offset, const Ref<Math::Envelope>& scale,
                    const Math::Vector3& vector);
    // As a file stores it: bound at the first update.
    void keepItem(uint32_t face, const Ref<Math::Envelope>& offset, const Ref<Math::Envelope>& scale,
                  const Math::Vector3& vector);
};

class ExtrudeController : public FaceItemController<ExtrudeItem> {
public:
    ExtrudeController() : FaceItemController("Extrude") {}
    int32_t addItem(uint32_t face, const Ref<Math::Envelope>& envelope, const Math::Vector3& direction);
    void keepItem(uint32_t face, const Ref<Math::Envelope>& envelope, const Math::Vector3& direction);
};

ZORVO_CREATOR(BevelController);
ZORVO_CREATOR(ExtrudeController);

} // namespace SG
