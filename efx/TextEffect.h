#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Font.h"

namespace EFX {

// A line or block of text in a font, centred on "Position" in the 640 x 480
// overlay (y down).
class TextEffect : public Effect {
public:
    TextEffect();
    // Finds "Font" in the font registry (keeps the old one when the name is
    // unknown) and reads the drawing mode.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Font> font;

private:
    // The text of the last frame: evaluating into the same string reuses its
    // buffer, where a fresh one would allocate every frame for any text
    // longer than a string holds inline.
    Core::StringValue text;

protected:
    Core::VariableHandle<Core::StringValue> fontVar_;
    Core::VariableHandle<Core::StringValue> textVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector2Value> pivotPointVar_;
    Core::VariableHandle<Core::Vector2Value> scaleVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
};

ZORVO_CREATOR(TextEffect);

} // namespace EFX
