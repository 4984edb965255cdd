/*
 * Bevel and extrude controllers that animate single mesh faces. A face is first detached:
 * detachFace appends copies of its three vertices, points the face and the part triangle that
 * draws it at those copies, and records both index sets in a DetachedFace. Items read from a file
 * wait in the kept list until update finds a model and binds them. Each update, bound items
 * rewrite their copies from the untouched source vertices, so motion never builds up from frame to
 * frame. Writing emits bound items before kept ones, and reading puts every item into the kept
 * list.
 */
#include "sg/FaceControllers.h"
#include "sg/Mesh.h"
#include "sg/Model.h"

namespace SG {

namespace {

// Compares the three consecutive indices starting at a with the triangle b.
bool sameTriangle(const uint32_t* a, const uint32_t (&b)[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The parts, not the faces, are what is drawn: the first triangle that
// still draws the face's former corners draws its copies from now on.
// The part of the face's own shader is searched first. Indices already
// in a GL buffer stay as they are, matching the buffered vertices.
void redirectTriangle(Mesh& mesh, const Rend::Shader* shader, const uint32_t (&from)[3], const uint32_t (&to)[3])
{
    // Pass 0 visits only parts whose shader is the face's, and pass 1 only the others: a part is
    // skipped when its shader match differs from "pass is 0". Only the first matching triangle is
    // rewritten, so a duplicate of it elsewhere keeps the former corners.
    for (int pass = 0; pass < 2; ++pass) {
        for (MeshPart& part : mesh.parts()) {
            if ((part.shader.get() == shader) != (pass == 0))
                continue;
            // Steps over whole triangles, so a trailing one or two indices that make no triangle
            // are never examined.
            for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
                if (sameTriangle(&part.indices[i], from)) {
                    for (int k = 0; k < 3; ++k)
                        part.indices[i + static_cast<size_t>(k)] = to[k];
                    return;
                }
            }
        }
    }
}

// Bound items may outlive the mesh they were bound to (the model may get
// another one): they move nothing they do not find.
bool hasVertices(const Mesh& mesh, const DetachedFace& item)
{
    // Both index sets are checked. For example, a mesh replaced by one with 9 vertices while
    // copyVertices holds {10, 11, 12} makes the item do nothing.
    const size_t count = mesh.vertices().size();
    for (int k = 0; k < 3; ++k)
        if (item.sourceVertices[k] >= count || item.copyVertices[k] >= count)
            return false;
    return true;
}

Ref<Math::Envelope> orEmpty(const Ref<Math::Envelope>& envelope)
{
    return envelope ? envelope : Ref<Math::Envelope>(new Math::Envelope);
}

} // namespace

bool detachFace(Model& model, DetachedFace& detached)
{
    Mesh* mesh = model.mesh();
    if (!mesh || detached.face >= mesh->faces().size())
        return false;
    std::vector<MeshVertex>& vertices = mesh->vertices();
    MeshFace& face = mesh->faces()[detached.face];
    // Every index is checked before anything is appended, so a false return leaves the mesh as it
    // was.
    for (uint32_t index : face.indices)
        if (index >= vertices.size())
            return false;
    // The former corners are copied out because face.indices is overwritten in the loop and
    // redirectTriangle still searches for the old triangle. For example, face {4, 5, 6} in a
    // 10-vertex mesh gets copies 10, 11 and 12, so sourceVertices becomes {4, 5, 6} and
    // copyVertices {10, 11, 12}.
    const uint32_t former[3] = {face.indices[0], face.indices[1], face.indices[2]};
    for (int k = 0; k < 3; ++k) {
        const MeshVertex copy = vertices[former[k]]; // push_back may move the array
        vertices.push_back(copy);
        detached.sourceVertices[k] = former[k];
        detached.copyVertices[k] = static_cast<uint32_t>(vertices.size() - 1);
        face.indices[k] = detached.copyVertices[k];
        model.addRestCopy(former[k]);
    }
    // Searches by the former corners, which the part triangle still holds, and writes the new
    // consecutive copy indices.
    redirectTriangle(*mesh, face.shader.get(), former, detached.copyVertices);
    return true;
}

void BevelItem::fields(Core::FieldVisitor& v)
{
    v.u32("face", face);
    v.floats("vector", vector.data(), 3);
    Core::objectField(v, "offset", offsetEnvelope);
    Core::objectField(v, "scale", scaleEnvelope);
}

void BevelItem::fillMissingEnvelopes()
{
    // Replaces null envelopes with new ones, so move can evaluate both without a null check.
    offsetEnvelope = orEmpty(offsetEnvelope);
    scaleEnvelope = orEmpty(scaleEnvelope);
}

void BevelItem::move(Mesh& mesh, float time) const
{
    if (!hasVertices(mesh, *this))
        return;
    const float offset = offsetEnvelope->evaluate(time);
    // Scaling is about the mesh origin, not the face. For example, vector (1, 1, 1), offset 0.5,
    // scale envelope 2 and source (1, 0, 0) give (1.5, 0.5, 0.5) * (2, 2, 2) = (3, 1, 1).
    const Math::Vector3 scale = vector * scaleEnvelope->evaluate(time);
    std::vector<MeshVertex>& vertices = mesh.vertices();
    for (int k = 0; k < 3; ++k)
        vertices[copyVertices[k]].position = (vertices[sourceVertices[k]].position + vector * offset) * scale;
}

void ExtrudeItem::fields(Core::FieldVisitor& v)
{
    v.u32("face", face);
    v.floats("direction", direction.data(), 3);
    Core::objectField(v, "envelope", envelope);
}

void ExtrudeItem::fillMissingEnvelopes() { envelope = orEmpty(envelope); }

void ExtrudeItem::move(Mesh& mesh, float time) const
{
    if (!hasVertices(mesh, *this))
        return;
    // Recomputed from the source each call, so an envelope that returns to zero puts the face back
    // where it began.
    const Math::Vector3 push = direction * envelope->evaluate(time);
    std::vector<MeshVertex>& vertices = mesh.vertices();
    for (int k = 0; k < 3; ++k)
        vertices[copyVertices[k]].position = vertices[sourceVertices[k]].position + push;
}

template <class Item>
void FaceItemController<Item>::fields(Core::FieldVisitor& v)
{
    Controller::fields(v);
    // When writing, the count is bound plus kept items, which matches what the else branch emits.
    const uint32_t count = v.beginList("items", static_cast<uint32_t>(items_.size() + kept_.size()));
    if (v.reading()) {
        items_.clear();
        kept_.clear();
        // The count comes from outside: items stop where the input does.
        for (uint32_t i = 0; i < count && v.more(); ++i) {
            Item item;
            v.beginItem();
            item.fields(v);
            v.endItem();
            // Every read item goes to kept_, not items_, so no face is detached while reading.
            keep(std::move(item));
        }
    } else {
        for (std::vector<Item>* list : {&items_, &kept_}) {
            for (Item& item : *list) {
                v.beginItem();
                item.fields(v);
                v.endItem();
            }
        }
    }
    v.endList();
}

template <class Item>
void FaceItemController<Item>::update(float time)
{
    Model* model = changeableModel();
    if (!model)
        return;
    // Each kept item is tried once and the list is then emptied, so a failed bind is not retried.
    if (!kept_.empty()) {
        for (Item& item : kept_)
            bind(std::move(item)); // an item whose face the mesh lacks is dropped
        kept_.clear();
    }
    for (const Item& item : items_)
        item.move(*model->mesh(), time);
}

template <class Item>
int32_t FaceItemController<Item>::bind(Item item)
{
    auto* model = dynamic_cast<Model*>(target());
    // detachFace fills the item's source and copy indices, so only items with valid indices are
    // stored.
    if (!model || !detachFace(*model, item))
        return -1;
    item.fillMissingEnvelopes();
    items_.push_back(std::move(item));
    return static_cast<int32_t>(items_.size() - 1);
}

template <class Item>
void FaceItemController<Item>::keep(Item item)
{
    item.fillMissingEnvelopes(); // a hand-written show may leave one out
    kept_.push_back(std::move(item));
}

// The template members are defined only in this file, so these explicit instantiations are what
// other files link against.
template class FaceItemController<BevelItem>;
template class FaceItemController<ExtrudeItem>;

namespace {

BevelItem bevelItem(uint32_t face, const Ref<Math::Envelope>& offset, const Ref<Math::Envelope>& scale,
                    const Math::Vector3& vector)
{
    BevelItem item;
    item.face = face;
    item.offsetEnvelope = offset;
    item.scaleEnvelope = scale;
    item.vector = vector;
    return item;
}

ExtrudeItem extrudeItem(uint32_t face, const Ref<Math::Envelope>& envelope, const Math::Vector3& direction)
{
    ExtrudeItem item;
    item.face = face;
    item.envelope = envelope;
    item.direction = direction;
    return item;
}

} // namespace

int32_t BevelController::addItem(uint32_t face, const Ref<Math::Envelope>& offset, const Ref<Math::Envelope>& scale,
                                 const Math::Vector3& vector)
{
    // The face index is checked only by detachFace inside bind.
    return bind(bevelItem(face, offset, scale, vector));
}

void BevelController::keepItem(uint32_t face, const Ref<Math::Envelope>& offset, const Ref<Math::Envelope>& scale,
                               const Math::Vector3& vector)
{
    // Nothing is checked here; the face is looked up at the first update.
    keep(bevelItem(face, offset, scale, vector));
}

int32_t ExtrudeController::addItem(uint32_t face, const Ref<Math::Envelope>& envelope, const Math::Vector3& direction)
{
    return bind(extrudeItem(face, envelope, direction));
}

void ExtrudeController::keepItem(uint32_t face, const Ref<Math::Envelope>& envelope, const Math::Vector3& direction)
{
    keep(extrudeItem(face, envelope, direction));
}

} // namespace SG
