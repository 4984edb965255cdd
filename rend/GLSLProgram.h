#pragma once
#include "rend/Program.h"
#include <string>
#include <vector>

namespace Rend {

// The sections of a GLSL program file: "#vertexprogram" then the vertex
// shader text, "#fragmentprogram", a line break and the fragment shader
// text. A section written "#vertexprogram( name)" (or
// "#fragmentprogram( name)") reuses the compiled shader of the GLSL
// program registered as `name`; the character after "(" is skipped.
struct GLSLSections {
    std::string vertex;     // source text, or the referenced program's name
    std::string fragment;
    bool vertexIsReference = false;
    bool fragmentIsReference = false;
    // The line of the file on which each section's text begins: the
    // compiler counts lines from the section, the author from the file.
    int vertexFirstLine = 1;
    int fragmentFirstLine = 1;
};

// The compiler's info log with each place in a section's source
// ("0:12(3): error: ...", or "0:12: ..." of other compilers) given as the
// place in the program file instead: "water.glsl:14(3): error: ...".
// `file` empty keeps the compiler's source number.
std::string placeInFile(const std::string& log, const std::string& file, int firstLine);

// Throws "Malformed GLSL shader.\nVertex Shader not terminated." (or
// Fragment) when a reference lacks its ")".
GLSLSections parseGLSLSections(const std::string& text);

// A GLSL program of one vertex and one fragment shader. At link time every
// active sampler uniform gets its own texture unit, in the GL's order of
// active uniforms, so textures can be bound by sampler name. Without
// GL_ARB_shader_objects, _vertex_shader and _fragment_shader every
// operation does nothing.
class GLSLProgram : public Program {
public:
    struct Entry {
        std::string name;
        int32_t value; // texture unit or uniform location
    };

    GLSLProgram() : Program(Kind::GLSL) {}
    ~GLSLProgram() override;

    void bind() override;
    void unbind() override;
    // Compiles and links once (while the program handle is 0). Throws
    // "GLSL LOG:\n" and the info logs when linking or validation fails,
    // their places given as lines of the program's file, named `name`.
    void compile() override;
    // Deletes the program and the shaders it compiled itself; a shader
    // lent to another program lives on (in the GL) while that one uses it.
    void deleteGL() override;
    // Parses the file and compiles it when both sections are present.
    void load(const uint8_t* data, size_t size) override;

    int32_t samplerUnit(const char* sampler) const override;
    // The location of a non-sampler uniform, as found after linking; -1
    // (ignored by the GL) for a name that is not one. Names are taken as
    // they are written in the effects: a std::string made from a name longer
    // than its inline buffer would allocate on every frame that sets it.
    int32_t uniformLocation(const char* uniform) const;
    // The program must be in use.
    void setUniform(const char* uniform, float x);
    void setUniform(const char* uniform, float x, float y);
    void setUniform(const char* uniform, float x, float y, float z);
    void setUniform(const char* uniform, float x, float y, float z, float w);

    uint32_t vertexShader() const { return vertexShader_; }
    uint32_t fragmentShader() const { return fragmentShader_; }
    const std::string& vertexSource() const { return vertexSource_; }
    const std::string& fragmentSource() const { return fragmentSource_; }
    const std::vector<Entry>& samplers() const { return samplers_; }
    const std::vector<Entry>& uniforms() const { return uniforms_; }

    static bool available();

private:
    void assignSamplerUnits();
    void deleteShaders();
    [[noreturn]] void throwLog();

    uint32_t vertexShader_ = 0;
    uint32_t fragmentShader_ = 0;
    // Whether the shader was compiled here rather than lent by another program.
    bool ownsVertexShader_ = false;
    bool ownsFragmentShader_ = false;
    std::string vertexSource_;
    std::string fragmentSource_;
    int vertexFirstLine_ = 1;
    int fragmentFirstLine_ = 1;
    std::vector<Entry> samplers_;
    std::vector<Entry> uniforms_;
};

} // namespace Rend
