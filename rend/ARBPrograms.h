#pragma once
#include "rend/Program.h"

namespace Rend {

// An ARB assembly program of one target (vertex or fragment). Without the
// target's extension every operation does nothing.
class ARBProgram : public Program {
public:
    ~ARBProgram() override;

    void bind() override;
    void unbind() override;
    // Throws the driver's GL_PROGRAM_ERROR_STRING_ARB text when the GL
    // reports an error after the upload.
    void compile() override;
    void deleteGL() override;
    void load(const uint8_t* data, size_t size) override;

protected:
    ARBProgram(Kind kind, uint32_t target) : Program(kind), target_(target) {}
    bool available() const;
    bool isProgram() const;

    uint32_t target_;
};

class VertexProgram : public ARBProgram {
public:
    VertexProgram();
};

class FragmentProgram : public ARBProgram {
public:
    FragmentProgram();
    // Local parameter `index` of the fragment target; missing components are 0.
    void setLocalParameter(uint32_t index, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f);
};

} // namespace Rend
