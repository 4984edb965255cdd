#pragma once
#include "sg/Mesh.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SG {

// The engine's own mesh file, little-endian throughout:
//   "MESH version 1.0" (16 bytes, no terminator)
//   uint32 V, then V 32-byte vertex records (position, normal, u, v)
//   uint32 F, then per face: three uint32 indices, plane a b c d, shader name
//   uint32 P, then per part: shader name, uint32 n, n uint32 indices
namespace MshFile {

extern const char kMagic[16];

// The mesh the bytes hold, named `name`, with flags 11 (normals, texture
// coordinates, static) and its bounds; not registered anywhere. Faces take
// the shader of their name from the ShaderRegistry, which gains one when
// none exists; parts only look theirs up. Null, with the reason in `error`,
// for a wrong magic, counts the bytes cannot hold, an index beyond the
// vertices or a file cut short.
Ref<Mesh> read(const uint8_t* data, size_t size, const std::string& name, std::string& error);

// The file form of a mesh (shader names empty where a shader is missing).
std::vector<uint8_t> write(const Mesh& mesh);

} // namespace MshFile

} // namespace SG
