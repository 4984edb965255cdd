#pragma once
#include "core/Countable.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace Rend {

// A GPU program: an ARB vertex program, an ARB fragment program or a GLSL
// program (vertex and fragment shader). Programs are created and loaded by
// their package resources, registered with the renderer and bound through
// it (Renderer::bindVertexProgram and friends).
class Program : public Core::Countable {
public:
    enum class Kind { Vertex, Fragment, GLSL };

    explicit Program(Kind kind) : kind_(kind) {}
    ~Program() override = default;

    virtual void bind() = 0;
    virtual void unbind() = 0;
    virtual void compile() = 0;
    virtual void deleteGL() = 0;
    // Takes the raw bytes of a resource as the program text and compiles it.
    virtual void load(const uint8_t* data, size_t size) = 0;

    // The texture unit given to a sampler uniform at link time; 0 for a
    // name that is not a sampler. Only GLSL programs have samplers.
    virtual int32_t samplerUnit(const char* /*sampler*/) const { return 0; }

    Kind kind() const { return kind_; }

    std::string name;    // registered under this name
    std::string source;  // program text (ARB programs)
    uint32_t handle = 0; // GL program object; 0 = not created

private:
    Kind kind_;
};

} // namespace Rend
