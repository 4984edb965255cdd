#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "efx/LimitNotice.h"
#include "math/Plane.h"
#include "math/Vector3.h"
#include "rend/Texture.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Img { class Image2D; }

// Two effects that blow a picture apart in a shallow 3D space: the unit
// square with y down seen through an orthographic projection, the picture
// at depth -5 and depths -1 to -10 visible. "Explode" is the explosion's
// progress: at 0 the picture is intact, and every displacement and turn
// grows linearly with it. Their random layout is drawn once, when their
// resources are created.
namespace EFX {

// One pixel of the exploding picture as it flies: its place in the intact
// picture, its flight per unit of "Explode", its RGBA and half the side
// of its sprite.
struct ExplosionParticle {
    Math::Vector3 rest;
    Math::Vector3 direction;
    float color[4];
    float size;
};

// What the bitmap explosion keeps of a particle: a picture of 4096 x 4096
// makes 16,777,216 of them. The rest place, the size and the flight but
// for its random part follow from the pixel's place in the picture.
struct PackedParticle {
    uint16_t jitter[2]; // the two random numbers of its flight, 0 to Core::kRandomMax
    uint8_t color[4];   // the pixel's RGBA, as bytes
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
    // A picture of more pixels than this (4096 x 4096) makes no particles:
    // at the bound they take 128 MiB, and every frame draws a sprite for
    // each, 67 million corners; the next picture size up, 8192 x 8192 (the
    // largest the image decoders take), would need four times both.
    static constexpr int64_t kMaxParticles = int64_t(1) << 24;
    // Sprites are handed to the GL this many at a time, from arrays of
    // their corners rewritten for each batch.
    static constexpr size_t kSpriteBatch = size_t(1) << 14;

    // The particles a width x height picture makes: one per pixel, or none
    // and the notice when there are more than kMaxParticles.
    static BoundedCount particleBound(int64_t width, int64_t height);

    BitmapExplosionEffect();
    // Finds both textures (a name the registry lacks keeps the old one),
    // reads the drawing mode, and makes one particle per pixel when
    // "Texture" is an image texture holding a 2D image.
    void createResources() override;
    void destroyResources() override;
    void draw(Rend::Renderer* renderer, float time) override;
    void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const override;

    // One particle per pixel of `image`, row by row from the top, each
    // drawing two random numbers for its flight. Replaces the particles.
    void makeParticles(const Img::Image2D& image);
    // Writes the corners and colours of the sprites of particles `first`
    // to `first + count - 1` (count at most kSpriteBatch) into the arrays
    // the draw hands to the GL. Allocates nothing.
    void prepareSprites(const SpriteFrame& frame, size_t first, size_t count);

    size_t particleCount() const { return particles_.size(); }
    ExplosionParticle particle(size_t index) const;
    // Three floats a corner, four corners a particle, of the batch last
    // prepared.
    const std::vector<float>& spriteCorners() const { return corners_; }

    Ref<Rend::Texture> texture;
    Ref<Rend::Texture> particleTexture;

private:
    void clearParticles();

    std::vector<PackedParticle> particles_;
    int32_t pictureWidth_ = 0;
    int32_t pictureHeight_ = 0;
    // One batch of sprites as drawn: corner positions, RGBA bytes and
    // texture coordinates (fixed), four corners a particle.
    std::vector<float> corners_;
    std::vector<uint8_t> cornerColors_;
    std::vector<float> cornerTexCoords_;

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
    Core::VariableHandle<Core::StringValue> particleVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::FloatValue> widthVar_;
    Core::VariableHandle<Core::FloatValue> heightVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::FloatValue> scaleVar_;
    Core::VariableHandle<Core::FloatValue> explodeVar_;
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
    // Every cut splits every shard there is, and n random cuts cross in up
    // to n (n - 1) / 2 places, so the shards grow with the square of the
    // cuts and the cutting with their cube: 512 cuts make some 94,000
    // shards in about a second (done twice as a show loads), and a frame
    // takes a second and a half to draw them with software GL; twice the
    // cuts would make four times the shards in eight times as long.
    static constexpr int kMaxKnives = 512;

    // The cuts made for a "Knives" of `knives`: none for 0 or less, at most
    // kMaxKnives, with the notice when that bound acts.
    static BoundedCount knifeBound(int knives);

    KnifeExplosionEffect();
    // Finds the texture (a name the registry lacks keeps the old one) and
    // reads the drawing mode; with a texture, cuts the shards.
    void createResources() override;
    void destroyResources() override;
    void draw(Rend::Renderer* renderer, float time) override;
    void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const override;

    // Replaces the shards by the picture's square cut `knives` times
    // (as knifeBound gives it), then gives each shard its pivot, jittered
    // by up to `randomness`, its flight and its spin. Draws two random
    // numbers a cut, then eight a shard.
    void cutShards(int knives, float randomness);

    Ref<Rend::Texture> texture;
    std::vector<Shard> shards; // in the order the cuts leave them

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::FloatValue> explodeVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::FloatValue> gravityVar_;
    Core::VariableHandle<Core::IntegerValue> knivesVar_;
    Core::VariableHandle<Core::FloatValue> randomnessVar_;
    Core::VariableHandle<Core::FloatValue> outlineVar_;
};

ZORVO_CREATOR(BitmapExplosionEffect);
ZORVO_CREATOR(KnifeExplosionEffect);

} // namespace EFX
