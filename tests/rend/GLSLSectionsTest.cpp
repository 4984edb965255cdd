#include "rend/GLSLProgram.h"
#include <gtest/gtest.h>
#include <stdexcept>

using Rend::parseGLSLSections;

TEST(GLSLSections, SplitsTheFileAtItsMarkers)
{
    const std::string vertex = "\nvoid main() { gl_Position = ftransform(); }\n";
    const std::string fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
    Rend::GLSLSections s = parseGLSLSections("#vertexprogram" + vertex + "#fragmentprogram\n" + fragment);
    EXPECT_EQ(s.vertex, vertex);
    EXPECT_EQ(s.fragment, fragment);
    EXPECT_FALSE(s.vertexIsReference);
    EXPECT_FALSE(s.fragmentIsReference);

    s = parseGLSLSections("#vertexprogram" + vertex);
    EXPECT_EQ(s.vertex, vertex);
    EXPECT_EQ(s.fragment, "");

    s = parseGLSLSections("#fragmentprogram\n" + fragment);
    EXPECT_EQ(s.vertex, "");
    EXPECT_EQ(s.fragment, fragment);

    // Nothing after the fragment marker, not even its line break.
    s = parseGLSLSections("#vertexprogram x #fragmentprogram");
    EXPECT_EQ(s.vertex, " x ");
    EXPECT_EQ(s.fragment, "");

    // Text before the vertex marker is not part of the vertex shader.
    s = parseGLSLSections("\xEF\xBB\xBF#vertexprogram\nA\n#fragmentprogram\nB");
    EXPECT_EQ(s.vertex, "\nA\n");
    EXPECT_EQ(s.fragment, "B");
}

TEST(GLSLSections, ReferencesNameAnotherProgram)
{
    Rend::GLSLSections s = parseGLSLSections("#vertexprogram( blur)\n#fragmentprogram\nvoid main() {}");
    EXPECT_TRUE(s.vertexIsReference);
    EXPECT_EQ(s.vertex, "blur");
    EXPECT_EQ(s.fragment, "void main() {}");

    s = parseGLSLSections("#vertexprogram\nvoid main() {}\n#fragmentprogram( glow.glsl)");
    EXPECT_TRUE(s.fragmentIsReference);
    EXPECT_EQ(s.fragment, "glow.glsl");
    EXPECT_EQ(s.vertex, "\nvoid main() {}\n");

    s = parseGLSLSections("#vertexprogram()\n#fragmentprogram\nx");
    EXPECT_TRUE(s.vertexIsReference);
    EXPECT_EQ(s.vertex, "");

    const std::pair<std::string, std::string> broken[] = {
        {"#vertexprogram( blur\n#fragmentprogram\nx", "Malformed GLSL shader.\nVertex Shader not terminated."},
        {"#vertexprogram\nx\n#fragmentprogram( glow", "Malformed GLSL shader.\nFragment Shader not terminated."},
    };
    for (const auto& [text, message] : broken) {
        try {
            parseGLSLSections(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}
