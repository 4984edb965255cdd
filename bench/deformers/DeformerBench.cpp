/*
 * Builds the benchmarks' deformable grid model, picking columns and rows from a requested vertex
 * count.
 */
#include "DeformerBench.h"
#include "sg/MeshGeometry.h"
#include <cmath>

namespace DeformerBench {

Ref<SG::Model> gridModel(int64_t vertexCount)
{
    // 10,000 = 100 x 100 and 100,000 = 400 x 250 grid points.
    const int columns = vertexCount == 100000 ? 400 : int(std::lround(std::sqrt(double(vertexCount))));
    const int rows = int((vertexCount + columns - 1) / columns);
    Ref<SG::Mesh> mesh = SG::meshFromGeometry(SG::makeGrid(columns - 1, rows - 1, 4, 4 * float(rows) / float(columns)), "grid");
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kDeformable);
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(mesh);
    return model;
}


} // namespace DeformerBench
