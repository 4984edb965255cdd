/*
 * Grabs part of the current frame buffer into a named internal texture. The destination is looked
 * up by name when resources are built, and each draw copies a rectangle of its size, centred on
 * Position, out of the frame.
 */
#include "efx/CopyTextureEffect.h"
#include "anim/DeclareVariable.h"
#include "efx/PostProcess.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <GL/glew.h>

namespace EFX {

CopyTextureEffect::CopyTextureEffect()
{
    using namespace Core;
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(320, 240));
    destinationVar_ = declareVariable<StringVariable>(*this, "Destination", "internal texture", std::string(), kConstant | kRebuild);
}

void CopyTextureEffect::createResources()
{
    Core::StringValue name;
    destinationVar_.evaluate(0.0f, &name);
    destination = Rend::TextureRegistry::instance().find(name.value);
}

void CopyTextureEffect::draw(Rend::Renderer*, float time)
{
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination.get());
    if (!target || target->width <= 0 || target->height <= 0)
        return;
    Core::Vector2Value position(320, 240);
    positionVar_.evaluate(time, &position);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = target->width;
    const int height = target->height;
    // Position is scaled from the 640 × 480 frame to the viewport, then y is flipped for the frame
    // buffer. Example: viewport (0, 0, 1280, 960), Position (320, 240) and a 128 × 128 target give
    // x = 640 − 64 = 576 and y = 960 − 480 − 64 = 416.
    const int x = truncateToInt(position.x * static_cast<float>(viewport[2]) / 640.0f) + viewport[0] - width / 2;
    const int y = (viewport[1] + viewport[3]) - truncateToInt(position.y * static_cast<float>(viewport[3]) / 480.0f) -
                  height / 2;
    target->copyFromFramebuffer(0, 0, x, y, width, height);
}

} // namespace EFX
