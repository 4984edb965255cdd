// Mesh file loading: ".msh" throughput on a 100,000-vertex mesh and an
// LWO2 object of 50,000 quads, both made here.
#include "sg/LightWaveFile.h"
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include "sg/MshFile.h"
#include <benchmark/benchmark.h>

namespace {

// The file is written once outside the loop, so only reading and building the mesh are timed.
void BM_MshLoad100kVertices(benchmark::State& state)
{
    // 400 x 250 grid points: 100,000 vertices, 199,202 faces.
    const std::vector<uint8_t> file = SG::MshFile::write(*SG::meshFromGeometry(SG::makeGrid(399, 249, 40, 25), "grid"));
    std::string error;
    for (auto _ : state) {
        Ref<SG::Mesh> mesh = SG::MshFile::read(file.data(), file.size(), "grid.msh", error);
        // A reader that returns a mesh of the wrong size fails the run instead of being timed as a
        // fast read.
        if (!mesh || mesh->vertices().size() != 100000)
            state.SkipWithError(("no mesh: " + error).c_str());
        benchmark::DoNotOptimize(mesh.get());
    }
    // Bytes count the whole file per read, and file_MB uses decimal megabytes, so 2,500,000 bytes
    // shows as 2.5.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.counters["file_MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_MshLoad100kVertices)->Unit(benchmark::kMillisecond);

void BM_LightWaveLoad50kQuads(benchmark::State& state)
{
    // 250 x 200 quads with a UV map: fanned into 100,000 faces.
    const std::vector<uint8_t> file = SG::writeLightWave(SG::makeGrid(250, 200, 25, 20));
    std::string error;
    for (auto _ : state) {
        Ref<SG::Mesh> mesh = SG::LightWaveFile::read(file.data(), file.size(), "grid.lwo", error);
        // Each of the 50,000 quads becomes two triangles, which is where 100,000 comes from.
        if (!mesh || mesh->faces().size() != 100000)
            state.SkipWithError(("no mesh: " + error).c_str());
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    // Items are the quads written, not the faces read.
    state.SetItemsProcessed(int64_t(state.iterations()) * 50000);
    state.counters["file_MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_LightWaveLoad50kQuads)->Unit(benchmark::kMillisecond);

void BM_LightWaveCylindricalProjection50kQuads(benchmark::State& state)
{
    // The same object placed by a cylindrical projection, computed at load.
    SG::LwoTexturePlacement cylinder;
    cylinder.projection = 1;
    cylinder.axis = 1;
    // The size matches the 25 x 20 extent given to makeGrid.
    cylinder.size = {25, 20, 25};
    const std::vector<uint8_t> file = SG::writeLightWave(SG::makeGrid(250, 200, 25, 20), cylinder);
    std::string error;
    for (auto _ : state) {
        Ref<SG::Mesh> mesh = SG::LightWaveFile::read(file.data(), file.size(), "grid.lwo", error);
        // Only a failed read is checked here; the face count is not.
        if (!mesh)
            state.SkipWithError(("no mesh: " + error).c_str());
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 50000);
}
BENCHMARK(BM_LightWaveCylindricalProjection50kQuads)->Unit(benchmark::kMillisecond);

} // namespace
