#pragma once
#include "core/CreatorRegistry.h"
#include "rend/SceneInterfaces.h"
#include "rend/Shader.h"
#include "sg/Node.h"
#include <string>

namespace SG {

// A GL fixed-function light placed in the scene. The draw pass gives each
// light in view a GL light slot; applyTo then sets the slot's parameters
// from the light's world position and `direction` (the third row of its
// world matrix, (0, 0, 1) when unrotated) and its colours.
class Light : public Node, public Rend::SceneLight {
public:
    static constexpr const char* kTypeName = "SG::Light";

    Light();
    void fields(Core::FieldVisitor& v) override;
    bool applyTo(unsigned glLight) const override;

    Math::Vector3 direction() const;

    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {1, 1, 1, 1};

protected:
    // Position, direction and attenuation of this kind; false for a kind
    // the GL has no light for (its slot then stays off).
    virtual bool applyPlacement(unsigned glLight) const = 0;
};

// Light from infinitely far along `direction`.
class DirectionalLight : public Light {
public:
    DirectionalLight();

protected:
    bool applyPlacement(unsigned glLight) const override;
};

// A cone of light. The GL takes cutoffs of 0 to 90 degrees or 180 (no
// cone), exponents of 0 to 128 and attenuations of 0 or more: values
// outside are brought to the nearest of those (any cutoff above 90 is no
// cone), so a damaged show raises no GL error.
class SpotLight : public Light {
public:
    SpotLight();
    void fields(Core::FieldVisitor& v) override;

    float usableCutoff() const;
    float usableExponent() const;
    float usableAttenuation(int i) const;

    float cutoff = 90.0f;
    float exponent = 1.0f;
    float attenuation[3] = {1, 0, 0}; // constant, linear, quadratic

protected:
    bool applyPlacement(unsigned glLight) const override;

private:
    void boundAttenuation();
};

// Light from a point, fading with distance over `range`; with a sprite
// shader it also draws a glow of that size. Drawn after everything else.
class PointLight : public Light {
public:
    // The smallest range the attenuation divides by: a range of zero or
    // less would give an infinite or refused linear attenuation.
    static constexpr float kMinRange = 0.001f;

    PointLight();
    void fields(Core::FieldVisitor& v) override;
    void draw(Rend::Renderer& renderer) override;

    float usableRange() const;
    // The sprite shader found under its name when the show was loaded; the
    // name is kept (and written) even when no such shader was found.
    void setSpriteShader(const Ref<Rend::Shader>& shader);
    Rend::Shader* spriteShader() const { return spriteShader_.get(); }
    const std::string& spriteShaderName() const { return spriteShaderName_; }

    float range = 1.0f;

protected:
    bool applyPlacement(unsigned glLight) const override;

private:
    Ref<Rend::Shader> spriteShader_;
    std::string spriteShaderName_;
};

// A light that projects a picture; it keeps its values and takes a slot,
// but the fixed-function GL has nothing to switch on for it.
class ProjectiveLight : public Light {
public:
    void fields(Core::FieldVisitor& v) override;

    float farPlane = 256.0f;
    float fieldOfView = 45.0f;

protected:
    bool applyPlacement(unsigned) const override { return false; }
};

ZORVO_CREATOR(DirectionalLight);
ZORVO_CREATOR(SpotLight);
ZORVO_CREATOR(PointLight);
ZORVO_CREATOR(ProjectiveLight);

} // namespace SG
