/*
 * Wraps ARB assembly programs. load stores the source text and compiles it. compile creates a
 * program name when needed and uploads the source, throwing the driver's error text on failure.
 * bind compiles lazily whenever the handle names no program.
 */
#include "rend/ARBPrograms.h"
#include "rend/GLErrorLatch.h"
#include <GL/glew.h>
#include <stdexcept>

namespace Rend {

VertexProgram::VertexProgram() : ARBProgram(Kind::Vertex, GL_VERTEX_PROGRAM_ARB) {}
FragmentProgram::FragmentProgram() : ARBProgram(Kind::Fragment, GL_FRAGMENT_PROGRAM_ARB) {}

ARBProgram::~ARBProgram()
{
    if (handle != 0)
        deleteGL();
}

bool ARBProgram::available() const
{
    // Each target checks only its own extension.
    return target_ == GL_VERTEX_PROGRAM_ARB ? GLEW_ARB_vertex_program : GLEW_ARB_fragment_program;
}

bool ARBProgram::isProgram() const
{
    return handle != 0 && glIsProgramARB(handle) == GL_TRUE;
}

void ARBProgram::compile()
{
    if (!available())
        return;
    // Only an error of the compile's own calls is the program's fault; one
    // raised before them is kept for the frame's error line.
    GLCallCheck check;
    // An existing program is reused and its source replaced.
    if (!isProgram()) {
        GLuint name = 0;
        glGenProgramsARB(1, &name);
        handle = name;
    }
    glBindProgramARB(target_, handle);
    // The target is enabled only for the upload, then disabled again.
    glEnable(target_);
    glProgramStringARB(target_, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(source.size()), source.data());
    glDisable(target_);
    // Only errors raised after check was created count.
    if (check.error() != GL_NO_ERROR) {
        const GLubyte* text = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        // A null error string throws an empty message.
        throw std::runtime_error(text ? reinterpret_cast<const char*>(text) : "");
    }
}

void ARBProgram::bind()
{
    if (!available())
        return;
    // A handle that names no program is compiled from the stored source first.
    if (!isProgram())
        compile();
    glBindProgramARB(target_, handle);
    glEnable(target_);
}

void ARBProgram::unbind()
{
    if (available() && isProgram())
        glDisable(target_);
}

void ARBProgram::deleteGL()
{
    // Without the extension or a live program, handle keeps its value.
    if (!available() || !isProgram())
        return;
    GLuint name = handle;
    glDeleteProgramsARB(1, &name);
    handle = 0;
}

void ARBProgram::load(const uint8_t* data, size_t size)
{
    // Null data stores an empty source, and compile still runs.
    source = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    compile();
}

void FragmentProgram::setLocalParameter(uint32_t index, float x, float y, float z, float w)
{
    if (available())
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, index, x, y, z, w);
}

} // namespace Rend
