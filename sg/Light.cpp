/*
 * Sets the GL fixed-function light slots from scene lights. Light::applyTo first asks the
 * subclass's applyPlacement for position, direction and attenuation, and sets the three colours
 * only when that succeeds. Each kind sets its visibility bounds from its reach, in its constructor
 * or when its fields are read. SpotLight and PointLight bring out-of-range values into GL's ranges
 * only when applying them, so the stored values are written back unchanged.
 */
#include "sg/Light.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace SG {

namespace {
constexpr float kFarAway = 10240.0f; // bounds of lights that reach everywhere
}

// Light ------------------------------------------------------------------------

Light::Light() { drawable_ = true; }

void Light::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.floats("ambient", ambient, 4);
    v.floats("diffuse", diffuse, 4);
    v.floats("specular", specular, 4);
}

Math::Vector3 Light::direction() const
{
    // Elements 8 to 10 are the row the class comment calls the third. The result is returned as
    // stored and not normalised, so a scaled node yields a scaled direction.
    const Math::Matrix4& m = worldMatrix();
    return {m.m[8], m.m[9], m.m[10]};
}

bool Light::applyTo(unsigned glLight) const
{
    // When placement is refused, nothing is sent to GL, not even the colours, and the caller gets
    // false.
    if (!applyPlacement(glLight))
        return false;
    glLightfv(glLight, GL_AMBIENT, ambient);
    glLightfv(glLight, GL_DIFFUSE, diffuse);
    glLightfv(glLight, GL_SPECULAR, specular);
    return true;
}

// DirectionalLight -------------------------------------------------------------

DirectionalLight::DirectionalLight() { setBounds(Vis::BoundingSphere(kFarAway)); }

bool DirectionalLight::applyPlacement(unsigned glLight) const
{
    const Math::Vector3 d = direction();
    // A w of 0 makes GL treat the light as directional, at infinity along d, with no attenuation.
    const float position[4] = {d.x, d.y, d.z, 0.0f};
    glLightfv(glLight, GL_POSITION, position);
    return true;
}

// SpotLight --------------------------------------------------------------------

SpotLight::SpotLight() { boundAttenuation(); }

void SpotLight::fields(Core::FieldVisitor& v)
{
    Light::fields(v);
    v.f32("cutoff", cutoff);
    v.f32("exponent", exponent);
    v.floats("attenuation", attenuation, 3);
    // The bounds depend on the attenuation just read, so they are rebuilt on every read.
    if (v.reading())
        boundAttenuation();
}

void SpotLight::boundAttenuation()
{
    const float linear = attenuation[1];
    // The radius is ten times the linear term, so linear 2 gives 20. A term of zero, a negative
    // term or NaN fails the test and gives kFarAway.
    setBounds(Vis::BoundingSphere(linear > 0.0f ? 10.0f * linear : kFarAway));
}

float SpotLight::usableCutoff() const
{
    if (cutoff >= 0.0f && cutoff <= 90.0f)
        return cutoff;
    // A cutoff of 120 gives 180 and -5 gives 0. NaN fails every comparison, so it is not below
    // zero and also gives 180.
    return cutoff < 0.0f ? 0.0f : 180.0f; // NaN and everything past 90: no cone
}

// The NaN test comes first because std::clamp returns NaN unchanged.
float SpotLight::usableExponent() const { return std::isnan(exponent) ? 0.0f : std::clamp(exponent, 0.0f, 128.0f); }

float SpotLight::usableAttenuation(int i) const
{
    const float value = attenuation[i];
    return value >= 0.0f ? value : 0.0f; // NaN too
}

bool SpotLight::applyPlacement(unsigned glLight) const
{
    const Math::Vector3& p = worldPosition();
    // A w of 1 makes the light positional, so the spot direction and cutoff apply.
    const float position[4] = {p.x, p.y, p.z, 1.0f};
    const Math::Vector3 d = direction();
    const float spotDirection[3] = {d.x, d.y, d.z};
    glLightfv(glLight, GL_POSITION, position);
    glLightfv(glLight, GL_SPOT_DIRECTION, spotDirection);
    glLightf(glLight, GL_SPOT_CUTOFF, usableCutoff());
    glLightf(glLight, GL_SPOT_EXPONENT, usableExponent());
    glLightf(glLight, GL_CONSTANT_ATTENUATION, usableAttenuation(0));
    glLightf(glLight, GL_LINEAR_ATTENUATION, usableAttenuation(1));
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, usableAttenuation(2));
    return true;
}

// PointLight -------------------------------------------------------------------

PointLight::PointLight() { drawLast_ = true; }

void PointLight::fields(Core::FieldVisitor& v)
{
    Light::fields(v);
    v.f32("range", range);
    v.string("spriteShader", spriteShaderName_);
    if (v.reading()) {
        // The registry is searched only when the visitor reports live; the name is kept either
        // way.
        if (v.live())
            spriteShader_ = Rend::ShaderRegistry::instance().find(spriteShaderName_);
        // The radius is twenty times the range, with ranges below 1 counted as 1. A range of 0.5
        // gives 20 and a range of 3 gives 60.
        setBounds(Vis::BoundingSphere(20.0f * (range > 1.0f ? range : 1.0f)));
    }
}

float PointLight::usableRange() const { return range > kMinRange ? range : kMinRange; }

void PointLight::setSpriteShader(const Ref<Rend::Shader>& shader)
{
    spriteShader_.reset();
    spriteShader_ = shader;
    // The name follows the shader, and a null shader clears it.
    spriteShaderName_ = shader ? shader->name : std::string();
}

bool PointLight::applyPlacement(unsigned glLight) const
{
    const Math::Vector3& p = worldPosition();
    const float position[4] = {p.x, p.y, p.z, 1.0f};
    glLightfv(glLight, GL_POSITION, position);
    glLightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
    // With constant 1 and linear 1/range, the light is halved at a distance of one range. For
    // range 4, linear is 0.25, and at distance 4 the factor is 1/(1+0.25*4) = 0.5.
    glLightf(glLight, GL_LINEAR_ATTENUATION, 1.0f / usableRange());
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
    return true;
}

void PointLight::draw(Rend::Renderer& renderer)
{
    Rend::LightSprite sprite;
    sprite.shader = spriteShader_.get();
    // The sprite takes the stored range rather than usableRange, and the diffuse colour as its
    // RGBA.
    sprite.range = range;
    std::copy(diffuse, diffuse + 4, sprite.color);
    sprite.lit = lit;
    renderer.drawLightSprite(sprite);
}

// ProjectiveLight ----------------------------------------------------------------

void ProjectiveLight::fields(Core::FieldVisitor& v)
{
    // These two values are read and written here, but this kind's applyPlacement returns false, so
    // they never reach GL.
    Light::fields(v);
    v.f32("far", farPlane);
    v.f32("fieldOfView", fieldOfView);
}

} // namespace SG
