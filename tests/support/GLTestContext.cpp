#include "GLTestContext.h"
#include "platform/ApplicationAdapter.h"
#include <GL/glew.h>
#include <memory>
#include <stdexcept>

namespace GLTestContext {

namespace {

class TestRenderer : public Rend::ApplicationAdapter {
public:
    void update(float) override {}
};

struct Shared {
    std::unique_ptr<TestRenderer> renderer;
    std::string error;
    bool tried = false;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

// The context goes when the tests have run, before the process exits: made
// from a static destructor, the teardown can run after Mesa's own exit
// handlers, and on Mesa's threaded dispatch it then waits forever for a
// worker thread.
class ContextTeardown : public ::testing::Environment {
public:
    void TearDown() override { shared().renderer.reset(); }
};

} // namespace

Rend::Renderer* renderer()
{
    Shared& s = shared();
    if (!s.tried) {
        s.tried = true;
        auto created = std::make_unique<TestRenderer>();
        created->displaySettings.width = kWidth;
        created->displaySettings.height = kHeight;
        created->displaySettings.hidden = true;
        try {
            created->init();
            s.renderer = std::move(created);
            ::testing::AddGlobalTestEnvironment(new ContextTeardown);
        } catch (const std::exception& e) {
            s.error = e.what();
        }
    }
    if (s.renderer)
        s.renderer->makeCurrent();
    return s.renderer.get();
}

const std::string& error() { return shared().error; }

Pixel readPixel(int x, int y)
{
    Pixel pixel{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

void Fixture::SetUp()
{
    renderer_ = GLTestContext::renderer();
    if (!renderer_)
        GTEST_SKIP() << "no GL context: " << error();
    startFrame(*renderer_);
    // Nothing pending in the GL, and no error kept from an earlier test.
    renderer_->glErrors().takeFirst();
}

void Fixture::TearDown()
{
    if (renderer_)
        renderer_->releaseShowObjects();
}

void startFrame(Rend::Renderer& r)
{
    r.stateMask = 0x3fff;
    r.setClearColor(0, 0, 0, 1);
    r.setClearAccum(0, 0, 0, 1);
    r.setClearDepth(1);
    r.setClearStencil(0);
    r.resetViewport();
    r.setCamera(nullptr);
    r.resetStates();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(~0u);
    r.clearBuffers(7);
}

void drawViewportQuad()
{
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
}

} // namespace GLTestContext
