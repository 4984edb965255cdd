#pragma once
#include "sg/LightWaveObject.h"
#include "sg/Mesh.h"
#include <cstdint>
#include <string>

namespace SG {

namespace LightWaveFile {

// The mesh of the first layer of an LWO2 object, named `name`: polygons
// fanned into triangles, grouped by surface (surfaces in order of first
// use, transparent ones last), texture coordinates from UV maps or from
// the planar, cubic, cylindrical or spherical projection of each surface's
// first image block. Each surface's shader comes from the ShaderRegistry,
// which gains one when none of that name exists. Not registered anywhere.
// Null, with the reason in `error`, when the file is not a readable LWO2
// object.
Ref<Mesh> read(const uint8_t* data, size_t size, const std::string& name, std::string& error);

// The same from an object already read.
Ref<Mesh> build(LwoObject& object, const std::string& name);

// Texture coordinates of a projection, for one point offset d from the
// map's centre and the map's size (engine axis numbers: 1 X, 2 Y, 3 Z).
// Exposed for tests.
void planarUV(int axis, const Math::Vector3& d, const Math::Vector3& size, float& u, float& v);
void cylindricalUV(int axis, const Math::Vector3& d, const Math::Vector3& size, float& u, float& v);
void sphericalUV(int axis, const Math::Vector3& d, float& u, float& v);

} // namespace LightWaveFile

} // namespace SG
