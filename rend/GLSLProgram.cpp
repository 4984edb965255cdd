/*
 * Turns a two-section GLSL file into a linked program object. parseGLSLSections splits the text
 * and finds references to other programs. load takes each section as source or borrows the
 * referenced program's compiled shader, and compile builds the shaders it owns, links, gives
 * samplers their units and validates. Sampler units and uniform locations are looked up once there
 * and kept in lists that the lookups search by name. Every GL call is skipped when the
 * shader-object extensions are missing.
 */
#include "rend/GLSLProgram.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Rend {

namespace {

const std::string kVertexMarker = "#vertexprogram";
const std::string kFragmentMarker = "#fragmentprogram";

// The name in "marker( name)": from two characters after "(" to the next ")".
bool referenceName(const std::string& text, const std::string& marker, std::string& name)
{
    const size_t at = text.find(marker + "(");
    if (at == std::string::npos)
        return false;
    // paren is the index of "(". For "#fragmentprogram( glow)", start = paren + 2 lands on 'g' and
    // the name is "glow". "#fragmentprogram()" has close < start and gives an empty name, which
    // load then treats as a missing section.
    const size_t paren = at + marker.size();
    const size_t close = text.find(')', paren);
    if (close == std::string::npos) {
        const char* which = marker == kVertexMarker ? "Vertex" : "Fragment";
        throw std::runtime_error(std::string("Malformed GLSL shader.\n") + which + " Shader not terminated.");
    }
    const size_t start = paren + 2;
    name = close > start ? text.substr(start, close - start) : std::string();
    return true;
}

bool isSamplerType(GLenum type)
{
    return type >= GL_SAMPLER_1D_ARB && type <= GL_SAMPLER_2D_RECT_SHADOW_ARB;
}

// Compile status is not read here; a shader that fails to compile makes the link fail, and
// throwLog then reports that shader's log.
GLhandleARB compileShader(GLenum kind, const std::string& source)
{
    GLhandleARB shader = glCreateShaderObjectARB(kind);
    const GLcharARB* text = source.c_str();
    glShaderSourceARB(shader, 1, &text, nullptr);
    glCompileShaderARB(shader);
    return shader;
}

std::string infoLog(GLhandleARB object)
{
    if (object == 0)
        return std::string();
    char buffer[2048];
    GLsizei length = 0;
    glGetInfoLogARB(object, sizeof(buffer), &length, buffer);
    return std::string(buffer, size_t(length > 0 ? length : 0));
}

} // namespace

namespace {
int lineAt(const std::string& text, size_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}
} // namespace

std::string placeInFile(const std::string& log, const std::string& file, int firstLine)
{
    if (file.empty())
        return log;
    // Each place is "0:" and a line number at the start of a line of the
    // log (after an "ERROR: " tag on some compilers), then "(" or ":".
    std::string out;
    size_t at = 0;
    // Each line is kept with its line break, so `out` rebuilds the log unchanged apart from the
    // places.
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(at, end - at);
        size_t source = line.rfind("ERROR: ", 0) == 0 ? 7 : 0;
        size_t digits = source + 2;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        // At least one digit must follow "0:", then "(" or ":". For example, "ERROR: 0:12: x" with
        // file "water.glsl" and firstLine 3 becomes "ERROR: water.glsl:14: x" (12 + 3 - 1).
        if (line.compare(source, 2, "0:") == 0 && digits > source + 2 && digits < line.size() &&
            (line[digits] == '(' || line[digits] == ':')) {
            const long number = std::strtol(line.c_str() + source + 2, nullptr, 10);
            line = line.substr(0, source) + file + ":" + std::to_string(number + firstLine - 1) + line.substr(digits);
        }
        out += line;
        at = end;
    }
    return out;
}

GLSLSections parseGLSLSections(const std::string& text)
{
    GLSLSections sections;
    // Both markers are found before either section is cut. If the fragment marker comes before the
    // vertex one, the vertex section runs to the end of the text.
    const size_t vertexAt = text.find(kVertexMarker);
    const size_t fragmentAt = text.find(kFragmentMarker);
    if (vertexAt != std::string::npos) {
        const size_t start = vertexAt + kVertexMarker.size();
        const size_t end = fragmentAt != std::string::npos && fragmentAt >= start ? fragmentAt : text.size();
        sections.vertex = text.substr(start, end - start);
        sections.vertexFirstLine = lineAt(text, start);
    }
    if (fragmentAt != std::string::npos) {
        // The line break after the marker is skipped.
        const size_t start = std::min(text.size(), fragmentAt + kFragmentMarker.size() + 1);
        sections.fragment = text.substr(start);
        sections.fragmentFirstLine = lineAt(text, start);
    }
    // Done last: for a reference, the section text just cut is replaced by the referenced name.
    sections.vertexIsReference = referenceName(text, kVertexMarker, sections.vertex);
    sections.fragmentIsReference = referenceName(text, kFragmentMarker, sections.fragment);
    return sections;
}

bool GLSLProgram::available()
{
    return GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader;
}

GLSLProgram::~GLSLProgram()
{
    if (handle != 0)
        deleteGL();
}

void GLSLProgram::load(const uint8_t* data, size_t size)
{
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const GLSLSections sections = parseGLSLSections(text);
    // With a section missing, nothing changes: there is no error and no compile, and the program
    // keeps what it held.
    if (sections.vertex.empty() || sections.fragment.empty())
        return;

    // Only a GLSL program's shader can be borrowed. Without the shader extensions a missing lender
    // is not an error, since nothing will be compiled.
    auto sharedShader = [](const std::string& name, bool vertex) -> uint32_t {
        Ref<Program> other = currentRenderer ? currentRenderer->findGLSLProgram(name) : Ref<Program>();
        auto* glsl = dynamic_cast<GLSLProgram*>(other.get());
        const uint32_t shader = glsl ? (vertex ? glsl->vertexShader() : glsl->fragmentShader()) : 0;
        if (shader == 0 && available())
            throw std::runtime_error("GLSL shader refers to an unknown program: " + name);
        return shader;
    };
    // A borrowed handle is stored without setting its owns flag, so compileOwnShader skips it and
    // deleteShaders never deletes it.
    if (sections.vertexIsReference)
        vertexShader_ = sharedShader(sections.vertex, true);
    else
        vertexSource_ = sections.vertex;
    if (sections.fragmentIsReference)
        fragmentShader_ = sharedShader(sections.fragment, false);
    else
        fragmentSource_ = sections.fragment;
    vertexFirstLine_ = sections.vertexFirstLine;
    fragmentFirstLine_ = sections.fragmentFirstLine;
    // compile does nothing while a program handle exists, so new sources take effect only after
    // deleteGL.
    compile();
}

namespace {
// Compiles a shader of our own unless another program lends one.
void compileOwnShader(uint32_t& shader, bool& owned, GLenum kind, const std::string& source)
{
    if (shader != 0)
        return;
    shader = compileShader(kind, source);
    owned = true;
}
} // namespace

void GLSLProgram::deleteShaders()
{
    // A shader still attached to another program that borrowed it is only
    // marked by the GL, and goes with that program's last detach.
    if (ownsVertexShader_ && vertexShader_ != 0)
        glDeleteObjectARB(vertexShader_);
    if (ownsFragmentShader_ && fragmentShader_ != 0)
        glDeleteObjectARB(fragmentShader_);
    ownsVertexShader_ = ownsFragmentShader_ = false;
}

void GLSLProgram::compile()
{
    if (!available() || handle != 0)
        return;
    compileOwnShader(vertexShader_, ownsVertexShader_, GL_VERTEX_SHADER_ARB, vertexSource_);
    compileOwnShader(fragmentShader_, ownsFragmentShader_, GL_FRAGMENT_SHADER_ARB, fragmentSource_);
    handle = glCreateProgramObjectARB();
    glAttachObjectARB(handle, vertexShader_);
    glAttachObjectARB(handle, fragmentShader_);
    glLinkProgramARB(handle);
    GLint linked = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked)
        throwLog();

    // Samplers get their units before validation: two samplers of different
    // kinds left on unit 0 would fail it.
    glUseProgramObjectARB(handle);
    assignSamplerUnits();
    glValidateProgramARB(handle);
    GLint valid = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_VALIDATE_STATUS_ARB, &valid);
    // The program is left unbound afterwards, whatever was in use before; it had to be in use for
    // the glUniform1iARB calls.
    glUseProgramObjectARB(0);
    if (!valid)
        throwLog();
}

void GLSLProgram::throwLog()
{
    const std::string programLog = infoLog(handle);
    // A lent shader's log is of the lender's file, whose lines are not known here.
    const std::string vertexLog =
        placeInFile(infoLog(vertexShader_), ownsVertexShader_ ? name : std::string(), vertexFirstLine_);
    const std::string fragmentLog =
        placeInFile(infoLog(fragmentShader_), ownsFragmentShader_ ? name : std::string(), fragmentFirstLine_);
    std::string message = "GLSL LOG:\n";
    if (!programLog.empty())
        message += "Program:\n\t" + programLog;
    if (!vertexLog.empty())
        message += "\nVertex Shader:\n\t" + vertexLog;
    if (!fragmentLog.empty())
        message += "\nFragment Shader:\n\t" + fragmentLog;
    throw std::runtime_error(message);
}

void GLSLProgram::assignSamplerUnits()
{
    GLint count = 0, maxLength = 0;
    // Units follow the GL's active-uniform order. For example, uniforms (scale, base, normal) give
    // base unit 0 and normal unit 1, and scale's location goes to uniforms_.
    glGetObjectParameterivARB(handle, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    glGetObjectParameterivARB(handle, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &maxLength);
    samplers_.clear();
    uniforms_.clear();
    std::vector<GLcharARB> nameBuffer(size_t(maxLength > 0 ? maxLength : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniformARB(handle, GLuint(i), GLsizei(nameBuffer.size()), &length, &arraySize, &type,
                              nameBuffer.data());
        const std::string name(nameBuffer.data(), size_t(length > 0 ? length : 0));
        const GLint location = glGetUniformLocationARB(handle, name.c_str());
        if (isSamplerType(type)) {
            const int32_t unit = int32_t(samplers_.size());
            glUniform1iARB(location, unit);
            samplers_.push_back(Entry{name, unit});
        } else {
            uniforms_.push_back(Entry{name, location});
        }
    }
}

void GLSLProgram::bind()
{
    if (!available())
        return;
    // The first bind compiles, so a compile or link error is thrown from here.
    if (handle == 0)
        compile();
    glUseProgramObjectARB(handle);
}

void GLSLProgram::unbind()
{
    if (available() && handle != 0)
        glUseProgramObjectARB(0);
}

void GLSLProgram::deleteGL()
{
    if (!available() || handle == 0)
        return;
    // The program object goes first. Owned shaders are then deleted, and both handles are cleared,
    // borrowed ones without being deleted.
    glDeleteObjectARB(handle);
    deleteShaders();
    handle = 0;
    vertexShader_ = 0;
    fragmentShader_ = 0;
}

int32_t GLSLProgram::samplerUnit(const char* sampler) const
{
    if (!available())
        return 0;
    for (const Entry& entry : samplers_)
        if (entry.name == sampler)
            return entry.value;
    return 0;
}

int32_t GLSLProgram::uniformLocation(const char* uniform) const
{
    if (!available())
        return -1;
    // The locations were looked up once, after linking; they hold until
    // the program is linked again.
    for (const Entry& entry : uniforms_)
        if (entry.name == uniform)
            return entry.value;
    return -1;
}

void GLSLProgram::setUniform(const char* uniform, float x)
{
    // A name not found gives location -1, which the GL ignores, so setting an absent uniform is
    // silent.
    if (available())
        glUniform1fARB(uniformLocation(uniform), x);
}

void GLSLProgram::setUniform(const char* uniform, float x, float y)
{
    if (available())
        glUniform2fARB(uniformLocation(uniform), x, y);
}

void GLSLProgram::setUniform(const char* uniform, float x, float y, float z)
{
    if (available())
        glUniform3fARB(uniformLocation(uniform), x, y, z);
}

void GLSLProgram::setUniform(const char* uniform, float x, float y, float z, float w)
{
    if (available())
        glUniform4fARB(uniformLocation(uniform), x, y, z, w);
}

} // namespace Rend
