/*
 * Tests parseGLSLSections, which splits one shader file at its #vertexprogram and #fragmentprogram
 * markers into vertex and fragment text. It flags a section written as a parenthesised reference
 * to another program and records the file line where each section begins. It also tests
 * placeInFile, which rewrites compiler log places of the form 0:line into file:line, shifted by a
 * section's first line. A reference with no closing parenthesis is rejected with a runtime_error
 * carrying a fixed message.
 */
#include "rend/GLSLProgram.h"
#include <gtest/gtest.h>
#include <stdexcept>

using Rend::parseGLSLSections;

TEST(GLSLSections, SplitsTheFileAtItsMarkers)
{
    const std::string vertex = "\nvoid main() { gl_Position = ftransform(); }\n";
    const std::string fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
    // The vertex text keeps the newline after its marker, while the fragment text starts after the
    // newline that follows its marker.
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
    // The vertex text runs right up to the fragment marker and keeps the spaces on both sides of
    // x.
    EXPECT_EQ(s.vertex, " x ");
    EXPECT_EQ(s.fragment, "");

    // Text before the vertex marker is not part of the vertex shader.
    s = parseGLSLSections("\xEF\xBB\xBF#vertexprogram\nA\n#fragmentprogram\nB");
    EXPECT_EQ(s.vertex, "\nA\n");
    EXPECT_EQ(s.fragment, "B");
}

TEST(GLSLSections, ReferencesNameAnotherProgram)
{
    // The name inside the parentheses, with its leading space dropped, becomes the section text,
    // and the reference flag is set.
    Rend::GLSLSections s = parseGLSLSections("#vertexprogram( blur)\n#fragmentprogram\nvoid main() {}");
    EXPECT_TRUE(s.vertexIsReference);
    EXPECT_EQ(s.vertex, "blur");
    EXPECT_EQ(s.fragment, "void main() {}");

    s = parseGLSLSections("#vertexprogram\nvoid main() {}\n#fragmentprogram( glow.glsl)");
    EXPECT_TRUE(s.fragmentIsReference);
    EXPECT_EQ(s.fragment, "glow.glsl");
    EXPECT_EQ(s.vertex, "\nvoid main() {}\n");

    // Empty parentheses still mark a reference, with empty text.
    s = parseGLSLSections("#vertexprogram()\n#fragmentprogram\nx");
    EXPECT_TRUE(s.vertexIsReference);
    EXPECT_EQ(s.vertex, "");

    // An opening parenthesis without a closing one is rejected, and the message names the section
    // left unterminated.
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

TEST(GLSLSections, EachSectionKnowsTheFileLineItBeginsOn)
{
    // The vertex text begins on the marker's own line, the fragment text on
    // the line after its marker.
    const Rend::GLSLSections s = parseGLSLSections("// a\n// b\n#vertexprogram\nA\nB\n#fragmentprogram\nC\n");
    EXPECT_EQ(s.vertexFirstLine, 3);
    EXPECT_EQ(s.fragmentFirstLine, 7);
}

TEST(GLSLSections, CompilerPlacesBecomePlacesInTheFile)
{
    const struct {
        const char* log;
        const char* file;
        int firstLine;
        const char* expected;
    } cases[] = {
        {"0:4(3): error: `oops' undeclared\n", "water.glsl", 3, "water.glsl:6(3): error: `oops' undeclared\n"},
        {"0:1(1): error: a\n0:12(7): error: b\n", "w.glsl", 10, "w.glsl:10(1): error: a\nw.glsl:21(7): error: b\n"},
        {"ERROR: 0:2: 'x' : undeclared", "w.glsl", 5, "ERROR: w.glsl:6: 'x' : undeclared"},
        {"warning: nothing placed 0:3(1)\n", "w.glsl", 5, "warning: nothing placed 0:3(1)\n"},
        {"0:x(1): odd\n", "w.glsl", 5, "0:x(1): odd\n"},
        {"0:4(3): error\n", "", 3, "0:4(3): error\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rend::placeInFile(c.log, c.file, c.firstLine), c.expected) << c.log;
}
