/*
 * Animates a model's mesh by blending between stored vertex sets. fields reads and writes the sets
 * as a target list that shares one vertex count. update blends positions and normals by the Amount
 * variable at the given time, then recomputes the face planes.
 */
#include "sg/MorphController.h"
#include "anim/DeclareVariable.h"
#include "sg/Model.h"
#include <algorithm>
#include <cmath>

namespace SG {

namespace {

// One vertex record as a file stores it: position, normal, u, v.
void vertexFields(Core::FieldVisitor& v, MeshVertex& vertex)
{
    v.floats("position", vertex.position.data(), 3);
    v.floats("normal", vertex.normal.data(), 3);
    // u and v are separate fields, so they pass through a two-float array and are copied back;
    // this also serves reading.
    float uv[2] = {vertex.u, vertex.v};
    v.floats("uv", uv, 2);
    vertex.u = uv[0];
    vertex.v = uv[1];
}

} // namespace

MorphController::MorphController() : MeshController("Morph")
{
    amountVar_ = Core::declareVariable<Core::FloatVariable>(*this, "Amount", "morph amount", 1.0f);
}

void MorphController::addTarget(const std::string& name, const std::vector<MeshVertex>& vertices)
{
    targets_.push_back({name, vertices});
}

uint32_t MorphController::commonLength() const
{
    if (targets_.empty())
        return 0;
    size_t length = targets_[0].vertices.size();
    for (const MorphTarget& target : targets_)
        length = std::min(length, target.vertices.size());
    return static_cast<uint32_t>(length);
}

void MorphController::fields(Core::FieldVisitor& v)
{
    Controller::fields(v);
    // One vertex count for all targets: what is written is what blends.
    uint32_t length = commonLength();
    // Reading replaces length with the stored count. Writing stores the shortest target's length,
    // so longer targets lose their extra vertices in the file.
    v.u32("vertexCount", length);
    const uint32_t count = v.beginList("targets", static_cast<uint32_t>(targets_.size()));
    if (v.reading()) {
        targets_.clear();
        // Counts come from outside: the lists grow with what is read and
        // stop where the input does.
        for (uint32_t i = 0; i < count && v.more(); ++i) {
            MorphTarget target;
            v.beginItem();
            v.string("name", target.name);
            for (uint32_t k = 0; k < length && v.more(); ++k) {
                target.vertices.emplace_back();
                vertexFields(v, target.vertices.back());
            }
            v.endItem();
            targets_.push_back(std::move(target));
        }
    } else {
        for (MorphTarget& target : targets_) {
            v.beginItem();
            v.string("name", target.name);
            // Indexing below commonLength stays inside every target.
            for (uint32_t k = 0; k < length; ++k)
                vertexFields(v, target.vertices[k]);
            v.endItem();
        }
    }
    v.endList();
}

void MorphController::update(float time)
{
    Model* model = changeableModel();
    // A blend needs a target to start from and one to go to, so fewer than two targets do nothing.
    if (!model || targets_.size() < 2)
        return;
    const float amount = floatAt(amountVar_, time);
    // Not positive, NaN or endless: nothing to blend towards.
    if (!(amount > 0.0f) || !std::isfinite(amount))
        return;
    // The whole part picks the target, modulo the count, and the fraction is the blend: amount 5.5
    // with three targets blends from target 2 to target 0 with s 0.5.
    const double whole = std::floor(static_cast<double>(amount));
    const size_t first = static_cast<size_t>(std::fmod(whole, static_cast<double>(targets_.size())));
    const MorphTarget& from = targets_[first];
    const MorphTarget& to = targets_[(first + 1) % targets_.size()];
    const float s = static_cast<float>(static_cast<double>(amount) - whole);

    std::vector<MeshVertex>& vertices = model->mesh()->vertices();
    const size_t count = std::min<size_t>(vertices.size(), commonLength());
    for (size_t i = 0; i < count; ++i) {
        const MeshVertex& a = from.vertices[i];
        const MeshVertex& b = to.vertices[i];
        vertices[i].position = a.position + (b.position - a.position) * s;
        // The blended normal is renormalised, because a straight mix of two different unit vectors
        // is shorter than unit length.
        vertices[i].normal = (a.normal + (b.normal - a.normal) * s).normalised();
    }
    // The face planes follow the moved positions.
    model->mesh()->computeFacePlanes();
}

} // namespace SG
