#pragma once
// A broad reading of the fixed-function GL state, for tests that check
// that drawing code leaves the GL as it found it:
//
//   GLState::Snapshot before = GLState::read();
//   effect->draw(&renderer(), 0);
//   EXPECT_EQ(GLState::differences(before, GLState::read()), "");
//
// Reading changes nothing (the active unit and texture bindings it visits
// are put back) and raises no GL error.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GLState {

// (state name, value as text) in a fixed order.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// A texture object whose own parameters (wrap, filters) are read too.
struct TextureObject {
    std::string label;
    uint32_t glName;
};

// Enables, depth, blending, colour mask, current colour and normal, alpha test,
// matrices and stack depths, viewport and scissor box, per texture unit
// (enables, coordinate generation, bindings, environment and combiner,
// texture matrix), the active units, bound programs, framebuffers and
// draw/read buffers, polygon mode, line width, point size, list base, the
// client arrays enabled and the array buffer bound.
Snapshot read(const std::vector<TextureObject>& textures = {});

// One line per state that differs, "name: before -> after"; empty when
// both are the same.
std::string differences(const Snapshot& before, const Snapshot& after);

} // namespace GLState
