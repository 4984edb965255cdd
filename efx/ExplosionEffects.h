#pragma once
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "math/Plane.h"
#include "math/Vector3.h"
#include "rend/Texture.h"
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace Img { class Image2D; }

// Two effects that blow a picture apart in a shallow 3D space: the unit
// square with y down seen through an orthographic projection, the picture
// at depth -5 and depths -1 to -10 visible. "Explode" is the explosion's
// progress: at 0 the picture is intact, and every displacement and turn
// grows linearly with it. Their random layout is drawn once, when their
// resources are created.
namespace EFX {

// One pixel of the exploding picture.
struct ExplosionParticle {
    Math::Vector3 rest;      // its place in the intact picture
    Math::Vector3 direction; // its flight per unit of "Explode"
    float color[4];          // the pixel's RGBA
    float size;              // half the sprite's side
};

// What one draw of the bitmap explosion needs from its variables and view.
struct SpriteFrame {
    float scaleX = 1;  // "Width" x "Scale"
    float scaleY = 1;  // "Height" x "Scale"
    float explode = 0;
    Math::Vector3 right{1, 0, 0}; // the view's axes in model space, so that
    Math::Vector3 up{0, 1, 0};    // sprites face the viewer
    float color[4] = {1, 1, 1, 1};
};

// Every pixel of an image texture becomes a small camera-facing sprite of
// the "Particle" texture, in the pixel's colour, that flies outwards.
class BitmapExplosionEffect : public Effect {
public:
    // A picture of more pixels than this (1024 x 1024) makes no particles:
    // each one costs about 140 bytes and a sprite drawn every frame.
    static constexpr size_t kMaxParticles = size_t(1) << 20;

    BitmapExplosionEffect();
    // Finds both textures (a name the registry lacks keeps the old one),
    // reads the drawing mode, and makes one particle per pixel when
    // "Texture" is an image texture holding a 2D image.
    void createResources() override;
    void destroyResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    // One particle per pixel of `image`, row by row from the top, each
    // drawing two random numbers for its flight. Replaces the particles.
    void makeParticles(const Img::Image2D& image);
    // Writes every sprite's corners, and its colours when the frame's
    // colour changed, into the arrays the draw hands to the GL. Allocates
    // nothing.
    void prepareSprites(const SpriteFrame& frame);

    const std::vector<ExplosionParticle>& particles() const { return particles_; }
    // Three floats a corner, four corners a particle, as last prepared.
    const std::vector<float>& spriteCorners() const { return corners_; }

    Ref<Rend::Texture> texture;
    Ref<Rend::Texture> particleTexture;

private:
    void clearParticles();

    std::vector<ExplosionParticle> particles_;
    // The sprites as drawn, kept from draw to draw: corner positions,
    // RGBA bytes and texture coordinates (fixed), four corners a particle.
    std::vector<float> corners_;
    std::vector<uint8_t> cornerColors_;
    std::vector<float> cornerTexCoords_;
    float preparedColor_[4] = {-1, -1, -1, -1}; // colour cornerColors_ holds
};

struct ShardVertex {
    Math::Vector3 position;
    float u = 0;
    float v = 0;
};

struct Shard {
    Math::Vector3 pivot;     // what it turns about
    Math::Vector3 direction; // unit flight direction
    Math::Vector3 spin;      // degrees about x, y and z at "Explode" 1
    Math::Plane plane;       // its normal lights the shard
    std::vector<ShardVertex> vertices;
};

// The pieces of a convex shard on either side of a plane, in the order
// they go to the start of the shard list: the piece on the positive side,
// then the one on the negative side, each only when it keeps more than two
// vertices. A vertex within 0.000001 of the plane belongs to both; an edge
// that crosses the plane is cut with its texture coordinates. A plane
// that misses the shard gives one identical copy.
std::vector<Shard> splitShard(const Shard& shard, const Math::Plane& plane);

// The picture cut by "Knives" random straight cuts into polygonal shards
// that fly, spin and fall.
class KnifeExplosionEffect : public Effect {
public:
    // Cuts alternate between near-vertical and near-horizontal, so n cuts
    // make about (n / 2 + 1)^2 shards or more, and every cut splits all
    // there are: 128 cuts make some 6000 shards in a few tenths of a
    // second, twice as many cuts would take seconds.
    static constexpr int kMaxKnives = 128;

    KnifeExplosionEffect();
    // Finds the texture (a name the registry lacks keeps the old one) and
    // reads the drawing mode; with a texture, cuts the shards.
    void createResources() override;
    void destroyResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    // Replaces the shards by the picture's square cut `knives` times
    // (clamped to 0..kMaxKnives), then gives each shard its pivot, jittered
    // by up to `randomness`, its flight and its spin. Draws two random
    // numbers a cut, then eight a shard.
    void cutShards(int knives, float randomness);

    Ref<Rend::Texture> texture;
    std::list<Shard> shards;
};

ZORVO_CREATOR(BitmapExplosionEffect);
ZORVO_CREATOR(KnifeExplosionEffect);

} // namespace EFX
