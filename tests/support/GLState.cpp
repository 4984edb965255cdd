/*
 * Reads a wide set of fixed-function GL state into a Snapshot of name and value-as-text pairs, and
 * reports which entries differ between two snapshots. read calls the section readers in a fixed
 * order, each appending through a Reader onto the same Snapshot, so two reads in one context list
 * the same names in the same order. The readers that must switch the active texture unit or the
 * unit-0 2D binding to reach per-unit or per-object state save that state first and put it back
 * afterwards. State that needs an extension or GL version is read only when GLEW reports it, so
 * snapshots can differ in length between contexts but not between reads in one context.
 */
#include "GLState.h"
#include <GL/glew.h>
#include <algorithm>
#include <cstdio>
#include <map>

namespace GLState {

namespace {

std::string number(double value)
{
    // Four significant digits, so float differences smaller than that do not show up as changes.
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", value);
    return text;
}

// Integers are mostly GL enums, which read best in hexadecimal.
std::string number(GLint value)
{
    char text[32];
    // Values above 255 are printed as four-digit hexadecimal (0x0B71), smaller and negative ones
    // in decimal, so counts and small indices stay readable.
    std::snprintf(text, sizeof(text), value > 255 ? "0x%04X" : "%d", value);
    return text;
}

// Wraps one Snapshot and appends one formatted entry per query, in the order the queries are made.
class Reader {
public:
    explicit Reader(Snapshot& snapshot) : snapshot_(snapshot) {}

    void add(const std::string& name, const std::string& value) { snapshot_.emplace_back(name, value); }

    void enabled(const std::string& name, GLenum capability)
    {
        add("enabled " + name, glIsEnabled(capability) ? "on" : "off");
    }
    void integers(const std::string& name, GLenum what, int count = 1)
    {
        // The buffers are sized for the largest queries made: four integers for the viewport and
        // scissor box, sixteen floats for the matrices.
        GLint values[4] = {0, 0, 0, 0};
        glGetIntegerv(what, values);
        add(name, join(values, count));
    }
    void floats(const std::string& name, GLenum what, int count = 1)
    {
        GLfloat values[16] = {};
        glGetFloatv(what, values);
        add(name, join(values, count));
    }
    void booleans(const std::string& name, GLenum what, int count = 1)
    {
        GLboolean values[4] = {0, 0, 0, 0};
        glGetBooleanv(what, values);
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(i ? " " : "") + (values[i] ? "true" : "false");
        add(name, text);
    }
    void environment(const std::string& unit, const std::string& name, GLenum what)
    {
        GLint value = 0;
        // Queries the environment of whichever unit is active, so the caller must select the unit
        // first.
        glGetTexEnviv(GL_TEXTURE_ENV, what, &value);
        add(unit + " environment " + name, number(value));
    }

private:
    template <class T>
    static std::string join(const T* values, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? " " : "") + number(values[i]);
        return text;
    }

    Snapshot& snapshot_;
};

// Without multitexture only unit 0 exists; otherwise the count is held to 1..8, so at most eight
// units are read.
int textureUnitCount()
{
    if (!GLEW_ARB_multitexture)
        return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return std::clamp<GLint>(units, 1, 8);
}

void readEnablesAndFragmentState(Reader& r)
{
    // Each capability becomes an "enabled <name>" entry reading on or off.
    const std::pair<const char*, GLenum> capabilities[] = {
        {"blend", GL_BLEND}, {"depth test", GL_DEPTH_TEST}, {"cull face", GL_CULL_FACE},
        {"lighting", GL_LIGHTING}, {"alpha test", GL_ALPHA_TEST}, {"fog", GL_FOG},
        {"stencil test", GL_STENCIL_TEST}, {"scissor test", GL_SCISSOR_TEST},
        {"colour material", GL_COLOR_MATERIAL}, {"dither", GL_DITHER}, {"logic op", GL_COLOR_LOGIC_OP},
        {"line smooth", GL_LINE_SMOOTH}, {"normalize", GL_NORMALIZE}, {"light 0", GL_LIGHT0},
    };
    for (const auto& [name, capability] : capabilities)
        r.enabled(name, capability);

    r.booleans("depth mask", GL_DEPTH_WRITEMASK);
    r.integers("depth func", GL_DEPTH_FUNC);
    r.integers("blend source RGB", GL_BLEND_SRC_RGB);
    r.integers("blend destination RGB", GL_BLEND_DST_RGB);
    r.integers("blend source alpha", GL_BLEND_SRC_ALPHA);
    r.integers("blend destination alpha", GL_BLEND_DST_ALPHA);
    r.integers("blend equation RGB", GL_BLEND_EQUATION_RGB);
    r.integers("blend equation alpha", GL_BLEND_EQUATION_ALPHA);
    r.booleans("colour mask", GL_COLOR_WRITEMASK, 4);
    r.floats("current colour", GL_CURRENT_COLOR, 4);
    r.floats("current normal", GL_CURRENT_NORMAL, 3);
    r.integers("alpha func", GL_ALPHA_TEST_FUNC);
    r.floats("alpha reference", GL_ALPHA_TEST_REF);
    r.integers("shade model", GL_SHADE_MODEL);
    r.integers("front face", GL_FRONT_FACE);
    r.integers("cull face mode", GL_CULL_FACE_MODE);
    r.integers("polygon mode", GL_POLYGON_MODE, 2);
    r.floats("line width", GL_LINE_WIDTH);
    r.floats("point size", GL_POINT_SIZE);
    r.integers("list base", GL_LIST_BASE);
}

void readTransforms(Reader& r)
{
    r.integers("matrix mode", GL_MATRIX_MODE);
    r.floats("modelview matrix", GL_MODELVIEW_MATRIX, 16);
    r.floats("projection matrix", GL_PROJECTION_MATRIX, 16);
    r.integers("modelview stack depth", GL_MODELVIEW_STACK_DEPTH);
    r.integers("projection stack depth", GL_PROJECTION_STACK_DEPTH);
    r.integers("attribute stack depth", GL_ATTRIB_STACK_DEPTH);
    r.integers("viewport", GL_VIEWPORT, 4);
    r.integers("scissor box", GL_SCISSOR_BOX, 4);
}

void readTextureUnit(Reader& r, int unit)
{
    const std::string name = "unit " + std::to_string(unit);
    // Without multitexture the unit is not switched and the single unit is read as it stands.
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    const std::pair<const char*, GLenum> targets[] = {
        {"1D", GL_TEXTURE_1D}, {"2D", GL_TEXTURE_2D}, {"3D", GL_TEXTURE_3D}, {"cube map", GL_TEXTURE_CUBE_MAP},
    };
    for (const auto& [target, capability] : targets)
        r.enabled(name + " texture " + target, capability);
    const std::pair<const char*, GLenum> generation[] = {
        {"S", GL_TEXTURE_GEN_S}, {"T", GL_TEXTURE_GEN_T}, {"R", GL_TEXTURE_GEN_R}, {"Q", GL_TEXTURE_GEN_Q},
    };
    for (const auto& [coordinate, capability] : generation)
        r.enabled(name + " generation " + coordinate, capability);
    r.integers(name + " bound 1D", GL_TEXTURE_BINDING_1D);
    r.integers(name + " bound 2D", GL_TEXTURE_BINDING_2D);
    r.integers(name + " bound 3D", GL_TEXTURE_BINDING_3D);
    r.integers(name + " bound cube map", GL_TEXTURE_BINDING_CUBE_MAP);
    r.floats(name + " texture matrix", GL_TEXTURE_MATRIX, 16);
    r.integers(name + " texture stack depth", GL_TEXTURE_STACK_DEPTH);

    r.environment(name, "mode", GL_TEXTURE_ENV_MODE);
    // The environment colour is four floats, which environment(), reading one integer, cannot
    // format.
    GLfloat colour[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    r.add(name + " environment colour",
          number(colour[0]) + " " + number(colour[1]) + " " + number(colour[2]) + " " + number(colour[3]));
    const std::pair<const char*, GLenum> combiner[] = {
        {"combine RGB", GL_COMBINE_RGB}, {"combine alpha", GL_COMBINE_ALPHA},
        {"source 0 RGB", GL_SOURCE0_RGB}, {"source 1 RGB", GL_SOURCE1_RGB}, {"source 2 RGB", GL_SOURCE2_RGB},
        {"source 0 alpha", GL_SOURCE0_ALPHA}, {"source 1 alpha", GL_SOURCE1_ALPHA},
        {"source 2 alpha", GL_SOURCE2_ALPHA}, {"operand 0 RGB", GL_OPERAND0_RGB},
        {"operand 1 RGB", GL_OPERAND1_RGB}, {"operand 2 RGB", GL_OPERAND2_RGB},
        {"operand 0 alpha", GL_OPERAND0_ALPHA}, {"operand 1 alpha", GL_OPERAND1_ALPHA},
        {"operand 2 alpha", GL_OPERAND2_ALPHA}, {"RGB scale", GL_RGB_SCALE}, {"alpha scale", GL_ALPHA_SCALE},
    };
    for (const auto& [parameter, what] : combiner)
        r.environment(name, parameter, what);
}

void readTextureUnits(Reader& r)
{
    r.integers("active texture unit", GL_ACTIVE_TEXTURE);
    r.integers("client active texture unit", GL_CLIENT_ACTIVE_TEXTURE);
    // The loop below switches the active unit, so the current one is saved here and restored after
    // it.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < textureUnitCount(); ++unit)
        readTextureUnit(r, unit);
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GLenum(active));
}

void readTextureObjects(Reader& r, const std::vector<TextureObject>& textures)
{
    // Texture objects are bound on unit 0, so both the active unit and unit 0's 2D binding are
    // saved for restoring afterwards.
    GLint active = GL_TEXTURE0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (const TextureObject& texture : textures) {
        // Wrap and filter parameters belong to the texture object, so each one has to be bound to
        // be queried.
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        const std::pair<const char*, GLenum> parameters[] = {
            {"wrap S", GL_TEXTURE_WRAP_S}, {"wrap T", GL_TEXTURE_WRAP_T},
            {"min filter", GL_TEXTURE_MIN_FILTER}, {"mag filter", GL_TEXTURE_MAG_FILTER},
        };
        for (const auto& [name, parameter] : parameters) {
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
            r.add("texture " + texture.label + " " + name, number(value));
        }
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GLenum(active));
}

void readProgramsAndBuffers(Reader& r)
{
    r.integers("GLSL program", GL_CURRENT_PROGRAM);
    const std::pair<const char*, GLenum> arbTargets[] = {
        {"ARB fragment program", GL_FRAGMENT_PROGRAM_ARB}, {"ARB vertex program", GL_VERTEX_PROGRAM_ARB},
    };
    for (const auto& [name, target] : arbTargets) {
        // Skips the target when its extension is missing, since the ARB program queries would not
        // be available.
        if (target == GL_FRAGMENT_PROGRAM_ARB ? !GLEW_ARB_fragment_program : !GLEW_ARB_vertex_program)
            continue;
        r.enabled(name, target);
        GLint bound = 0;
        glGetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &bound);
        // Formatted in decimal with std::to_string rather than number(), so program names above
        // 255 are not shown in hexadecimal.
        r.add(std::string(name) + " bound", std::to_string(bound));
    }
    // Framebuffer bindings are read only with GL 3.0 or the framebuffer object extension.
    if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) {
        r.integers("draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING);
        r.integers("read framebuffer", GL_READ_FRAMEBUFFER_BINDING);
    }
    r.integers("draw buffer", GL_DRAW_BUFFER);
    r.integers("read buffer", GL_READ_BUFFER);
}

// The client arrays of the client active unit and the buffer they draw from.
void readClientArrays(Reader& r)
{
    const std::pair<const char*, GLenum> arrays[] = {
        {"vertex array", GL_VERTEX_ARRAY}, {"normal array", GL_NORMAL_ARRAY},
        {"colour array", GL_COLOR_ARRAY}, {"texture coordinate array", GL_TEXTURE_COORD_ARRAY},
    };
    for (const auto& [name, array] : arrays)
        r.enabled(name, array);
    // Buffer object bindings need GL 1.5.
    if (GLEW_VERSION_1_5)
        r.integers("array buffer", GL_ARRAY_BUFFER_BINDING);
}

} // namespace

// Reads the sections in a fixed order so snapshots from one context line up entry by entry.
Snapshot read(const std::vector<TextureObject>& textures)
{
    Snapshot snapshot;
    Reader reader(snapshot);
    readEnablesAndFragmentState(reader);
    readTransforms(reader);
    readTextureUnits(reader);
    readTextureObjects(reader, textures);
    readProgramsAndBuffers(reader);
    readClientArrays(reader);
    return snapshot;
}

// Looks up each entry of the later snapshot by name in the earlier one; a name missing from before
// shows as "(not read)", names only in before are not reported, and when before repeats a name,
// the map keeps its first value.
std::string differences(const Snapshot& before, const Snapshot& after)
{
    std::map<std::string, std::string> earlier(before.begin(), before.end());
    std::string text;
    for (const auto& [name, value] : after) {
        const auto found = earlier.find(name);
        const std::string old = found == earlier.end() ? "(not read)" : found->second;
        if (old != value)
            text += name + ": " + old + " -> " + value + "\n";
    }
    return text;
}

} // namespace GLState
