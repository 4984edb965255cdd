#pragma once

namespace EFX {

// The 640 x 480 overlay space with y down, for the lifetime of the object:
// pushes the enable attributes and both matrices, turns off lighting, depth
// test, face culling and depth writes; restores everything on destruction.
class Overlay {
public:
    Overlay();
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
};

} // namespace EFX
