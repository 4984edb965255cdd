// The state scopes put back exactly what they found, not the GL's or the
// frame's defaults: every case starts from unusual state, changes what its
// scope covers inside it, and must end with the state it started from.
#include "GLState.h"
#include "GLTestContext.h"
#include "rend/DrawingSpaces.h"
#include "rend/GLScopes.h"
#include "rend/TextureScopes.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <functional>

using namespace Rend;

namespace {

// Draws an immediate-mode quad through the four corners, in whatever space the current scope has
// set.
void quad(float left, float top, float right, float bottom)
{
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glEnd();
}

struct GLScopes : GLTestContext::Fixture {
    // Builds two 4 x 4 textures with non-default wrap modes, then lists their names so that
    // GLState::read also compares those texture objects.
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        if (IsSkipped())
            return;
        for (Ref<InternalTexture>* texture : {&first, &second}) {
            *texture = Ref<InternalTexture>(new InternalTexture);
            (*texture)->width = (*texture)->height = 4;
            (*texture)->createGL();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        }
        textures = {{"first", first->glName}, {"second", second->glName}};
    }

    void TearDown() override
    {
        // When there is no renderer there is no context to reset, so only the base teardown runs.
        GLTestContext::Fixture::TearDown();
        if (!GLTestContext::renderer())
            return;
        // Starts a frame, then undoes what setUnusualState left behind and deletes the program and
        // buffer it generated.
        GLTestContext::startFrame(renderer());
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1, 1, 1, 1);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDeleteProgramsARB(1, &boundProgram);
        glNormal3f(0, 0, 1);
        glLineWidth(1);
        glDisableClientState(GL_COLOR_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &arrayBuffer);
    }

    // Nothing here is a GL or per-frame default, so a scope that resets
    // instead of restoring shows.
    void setUnusualState()
    {
        glDepthMask(GL_FALSE);
        glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
        // Factors and equations differ between colour and alpha, so restoring only a combined
        // value would leave a difference.
        glBlendEquationSeparate(GL_MIN, GL_MAX);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
        // Viewport and scissor differ from the window, which ViewportScope, QuadFrame and
        // ScratchArea must not leave behind.
        glViewport(3, 5, 40, 30);
        glScissor(1, 2, 50, 20);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_FOG);
        glMatrixMode(GL_PROJECTION);
        // The projection keeps a translation and stays the current matrix mode, so a scope that
        // switches modes must restore both.
        glTranslatef(0.25f, 0, 0);
        // Unit 1 is left active with its own texture, texgen and environment mode, so a scope that
        // works on unit 0 must restore the active unit.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, second->glName);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_GEN_S);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glGenProgramsARB(1, &boundProgram);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, boundProgram);
        // Unit 1 stays active.
        glNormal3f(0.6f, 0, 0.8f);
        glLineWidth(3);
        glEnableClientState(GL_COLOR_ARRAY);
        // Client unit 1 and a bound array buffer are what ClientArrayScope must put back after
        // switching to unit 0 and client memory.
        glClientActiveTexture(GL_TEXTURE1);
        glGenBuffers(1, &arrayBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    }

    Ref<InternalTexture> first, second;
    // Texture objects whose parameters the snapshots compare.
    std::vector<GLState::TextureObject> textures;
    // Generated in setUnusualState and deleted in TearDown.
    GLuint boundProgram = 0;
    GLuint arrayBuffer = 0;
};

GLfloat lineWidth()
{
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

// One case: it constructs the scope, changes state the scope covers, and leaves the restore to the
// destructor.
struct Case {
    const char* scope;
    std::function<void(GLScopes&)> use;
};

const Case kCases[] = {
    {"EnableScope",
     [](GLScopes&) {
         // Switches capabilities both on and off, including texgen on unit 1, which is the active
         // unit here.
         EnableScope enables;
         glEnable(GL_DEPTH_TEST);
         glDisable(GL_SCISSOR_TEST);
         glDisable(GL_FOG);
         glDisable(GL_TEXTURE_2D);
         glEnable(GL_TEXTURE_GEN_T);
     }},
    {"DepthWriteScope",
     [](GLScopes&) {
         DepthWriteScope depthWrites(true);
         GLboolean writing = GL_FALSE;
         glGetBooleanv(GL_DEPTH_WRITEMASK, &writing);
         EXPECT_TRUE(writing);
     }},
    {"ColorScope",
     [](GLScopes&) {
         ColorScope color(1, 1, 1, 1);
         glColor4f(0, 1, 0, 1);
     }},
    {"NormalScope",
     [](GLScopes&) {
         NormalScope normal;
         glNormal3f(0, 1, 0);
     }},
    {"LineScope, width 0 left alone",
     [](GLScopes&) {
         // Width 0 leaves the width at the 3 from setUnusualState, while smoothing is still
         // switched on.
         LineScope lines(0, true);
         EXPECT_EQ(lineWidth(), 3.0f);
         EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
     }},
    {"LineScope, width 2.5",
     [](GLScopes&) {
         LineScope lines(2.5f, false);
         EXPECT_EQ(lineWidth(), 2.5f);
     }},
    {"ClientArrayScope",
     [](GLScopes&) {
         // On entry the scope has unbound the array buffer and selected client unit 0; both are
         // checked before any array is changed.
         ClientArrayScope arrays;
         GLint buffer = -1, unit = -1;
         glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
         glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
         EXPECT_EQ(buffer, 0) << "arrays point into client memory";
         EXPECT_EQ(unit, GL_TEXTURE0);
         // Static, so the pointer stays valid while the vertex array is enabled inside the scope.
         static const GLfloat corners[] = {0, 0, 0, 1, 1, 1};
         glVertexPointer(2, GL_FLOAT, 0, corners);
         glEnableClientState(GL_VERTEX_ARRAY);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glDisableClientState(GL_COLOR_ARRAY);
     }},
    {"BlendScope",
     [](GLScopes&) {
         BlendScope blending;
         glDisable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ONE);
         glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
         glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
     }},
    {"ViewportScope",
     [](GLScopes&) {
         ViewportScope viewport;
         glViewport(0, 0, 10, 10);
         glScissor(0, 0, 5, 5);
     }},
    {"OrthoScope",
     [](GLScopes&) {
         OrthoScope space(0, 1, 0, 1, -1, 1);
         glTranslatef(1, 2, 3);
         glMatrixMode(GL_PROJECTION);
         glScalef(2, 2, 2);
     }},
    {"TextureUnitScope",
     [](GLScopes& t) {
         // The body selects unit 1 itself and ends on unit 0, so the scope must also restore the
         // active unit 1 that setUnusualState left.
         TextureUnitScope unit(1);
         glActiveTextureARB(GL_TEXTURE1_ARB);
         glBindTexture(GL_TEXTURE_2D, t.first->glName);
         glDisable(GL_TEXTURE_2D);
         glEnable(GL_TEXTURE_1D);
         glDisable(GL_TEXTURE_GEN_S);
         glEnable(GL_TEXTURE_GEN_T);
         const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
         glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
         glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
         glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
         glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
         glActiveTextureARB(GL_TEXTURE0_ARB);
     }},
    {"TextureInput, two units with one texture",
     [](GLScopes& t) {
         // Both inputs use the same texture with different wrap modes, so that texture's wrapping
         // must come back to what SetUp gave it.
         TextureInput unit0(*GLTestContext::renderer(), 0, t.first.get());
         unit0.modulate(GL_REPEAT);
         TextureInput unit1(*GLTestContext::renderer(), 1, t.first.get());
         unit1.modulate(GL_CLAMP);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
     }},
    {"TextureBindingScope",
     [](GLScopes& t) {
         TextureBindingScope binding;
         glBindTexture(GL_TEXTURE_2D, t.first->glName);
         glDisable(GL_TEXTURE_2D);
     }},
    {"ARBProgramBindingScope",
     [](GLScopes&) {
         // Generated before the scope and deleted after it, so the scope must rebind the program
         // setUnusualState bound before this name goes away.
         GLuint program = 0;
         glGenProgramsARB(1, &program);
         {
             ARBProgramBindingScope binding;
             glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
         }
         glDeleteProgramsARB(1, &program);
     }},
    {"ScreenOverlay", [](GLScopes&) {
         // Each overlay case draws inside its space, so the restore also covers the drawing state
         // the overlay changes.
         ScreenOverlay overlay;
         quad(0, 0, 320, 240);
     }},
    {"UnitSquareOverlay", [](GLScopes&) {
         UnitSquareOverlay overlay(UnitSquareOverlay::FaceCulling::Off);
         quad(0, 0, 0.5f, 0.5f);
     }},
    {"QuadFrame", [](GLScopes&) {
         QuadFrame frame(0, 640, 0, 480);
         quad(0, 0, 320, 240);
     }},
    {"ScratchArea", [](GLScopes&) {
         ScratchArea area(16, 8, ScratchArea::YAxis::Down);
         // The area sits at the viewport origin set in setUnusualState, (3, 5).
         EXPECT_EQ(area.x(), 3);
         EXPECT_EQ(area.y(), 5);
         quad(0, 0, 16, 8);
     }},
};

} // namespace

TEST_F(GLScopes, EachPutsBackExactlyWhatItFound)
{
    // State is set once; each case is compared with a snapshot taken just before it, so a case
    // that leaks state fails on its own.
    setUnusualState();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scope);
        const GLState::Snapshot before = GLState::read(textures);
        c.use(*this);
        EXPECT_EQ(GLState::differences(before, GLState::read(textures)), "") << c.scope;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.scope;
    }
    GLfloat clearColor[4] = {};
    // The renderer's clear colour is what ClearColorScope must return to; it is checked through
    // its blue value, 0.3.
    renderer().setClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    {
        ClearColorScope red(1, 0, 0, 1);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        EXPECT_EQ(clearColor[0], 1.0f);
    }
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    EXPECT_NEAR(clearColor[2], 0.3f, 1e-6) << "ClearColorScope";
}

TEST_F(GLScopes, UnitSquareOverlayHasItsOriginAtTheTopLeft)
{
    {
        // Culling stays on by default; the white quad covers the top-left part of the unit square,
        // 0 to 0.5 across and 0 to 0.25 down.
        UnitSquareOverlay overlay;
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling kept unless asked";
        glColor4f(1, 1, 1, 1);
        quad(0, 0, 0.5f, 0.25f);
    }
    {
        UnitSquareOverlay overlay(UnitSquareOverlay::FaceCulling::Off);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    }
    // A lit pixel at y 60 and a dark one at y 4 show that the unit square's y 0 maps to the top of
    // the window.
    EXPECT_GT(GLTestContext::readPixel(4, 60).r, 200) << "top left";
    EXPECT_EQ(GLTestContext::readPixel(4, 4).r, 0) << "bottom left";
    EXPECT_EQ(GLTestContext::readPixel(40, 60).r, 0) << "top right";
}
