/*
 * Draws two explosions of a registered picture, both laid out at resource creation and animated by
 * "Explode". The bitmap explosion turns each pixel into a coloured sprite. Each sprite flies from
 * its place on the picture along the direction from the centre plus a random jitter. The sprites
 * are rebuilt in fixed-size batches of client arrays on every draw. The knife explosion cuts the
 * picture's square into convex shards with random straight cuts and gives each shard a pivot,
 * flight direction and spin. Each draw moves the shards along those values, with gravity. Both
 * draw inside ExplosionSpace and through drawWithMode, so two-pass modes repeat all the geometry.
 */
#include "efx/ExplosionEffects.h"
#include "anim/DeclareVariable.h"
#include "core/Random.h"
#include "img/Image.h"
#include "rend/GLScopes.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace EFX {

namespace {

// The picture lies at z = -5, inside the depths -1 to -10 that the space keeps visible.
constexpr float kPictureDepth = -5.0f;

// The explosions' space for the lifetime of the object: lighting, depth
// test, face culling and depth writes off; the unit square with y down,
// depths -1 to -10 visible; the picture's centre moved to `position` and
// the picture turned by `degrees` about `axis` through its centre.
class ExplosionSpace {
public:
    // The scope members are built before this body runs, so the enables are saved before they are
    // switched off here, and the moves below apply after the scopes' setup.
    ExplosionSpace(const Core::Vector2Value& position, float degrees, const Math::Vector3& axis)
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // Moving out to the picture's depth, turning and moving back turns the picture about its
        // own centre (0, 0, -5) rather than about the eye.
        glTranslatef(position.x, position.y, 0);
        glTranslatef(0, 0, kPictureDepth);
        glRotatef(degrees, axis.x, axis.y, axis.z);
        glTranslatef(0, 0, -kPictureDepth);
    }

private:
    Rend::EnableScope enables_;
    Rend::DepthWriteScope depthWrites_{false};
    Rend::OrthoScope space_{0, 1, 1, 0, 1, 10};
};

// A pixel's colour as the GL shows the picture's texture: colour channels
// the format lacks are 0 and a missing alpha is 1, grey formats repeat
// their value, and an alpha-only picture is white.
void pixelColor(int32_t format, const uint8_t* pixel, float color[4])
{
    // Maps a byte to 0..1; for example, 128 gives about 0.502.
    auto unit = [pixel](int byte) { return static_cast<float>(pixel[byte]) / 255.0f; };
    float r = 0, g = 0, b = 0, a = 1;
    switch (format) {
    case Img::kRed: r = unit(0); break;
    case Img::kGreen: g = unit(0); break;
    case Img::kBlue: b = unit(0); break;
    // An alpha-only picture keeps its shape but shows white, so the explosion's "Color" alone
    // tints it.
    case Img::kAlpha: r = g = b = 1; a = unit(0); break;
    case Img::kLuminance: r = g = b = unit(0); break;
    case Img::kIntensity: r = g = b = a = unit(0); break;
    case Img::kLuminanceAlpha: r = g = b = unit(0); a = unit(1); break;
    case Img::kRGB: r = unit(0); g = unit(1); b = unit(2); break;
    case Img::kRGBA: r = unit(0); g = unit(1); b = unit(2); a = unit(3); break;
    case Img::kBGR: b = unit(0); g = unit(1); r = unit(2); break;
    case Img::kBGRA: b = unit(0); g = unit(1); r = unit(2); a = unit(3); break;
    // An unknown format leaves the pixel opaque black (0, 0, 0, 1).
    default: break;
    }
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

// 0..1 to a byte as the GL clamps colours; NaN gives 0.
uint8_t colorByte(float value)
{
    // A NaN fails the comparison and becomes 0. Examples: 1.3 gives 255, -0.2 gives 0, and 0.5
    // gives 128 after rounding.
    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// Writes three floats and returns the position just past them, so four calls fill one sprite's 12
// floats.
float* putCorner(float* out, const Math::Vector3& corner)
{
    out[0] = corner.x;
    out[1] = corner.y;
    out[2] = corner.z;
    return out + 3;
}

// Frees the memory too: a picture's particles are big.
template <class T>
void freeAll(std::vector<T>& items)
{
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<T>().swap(items);
}

} // namespace

// ---------------------------------------------------------------------------
// Bitmap explosion

BitmapExplosionEffect::BitmapExplosionEffect()
{
    using namespace Core;
    exposeDrawMode();
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    particleVar_ = declareVariable<StringVariable>(*this, "Particle", "texture", std::string(), kConstant | kRebuild);
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0.5f, 0.5f));
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA color", Vector4Value(1, 1, 1, 1));
    widthVar_ = declareVariable<FloatVariable>(*this, "Width", "width", 1.0f, kConstant | kRebuild);
    heightVar_ = declareVariable<FloatVariable>(*this, "Height", "height", 1.0f, kConstant | kRebuild);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "angle", 0.0f);
    scaleVar_ = declareVariable<FloatVariable>(*this, "Scale", "scale", 1.0f, kRebuild);
    explodeVar_ = declareVariable<FloatVariable>(*this, "Explode", "explode state", 0.0f);
}

// The dimensions are 64-bit, so the product of two int sizes cannot overflow before it is
// compared. A zero or negative side returns before any count or notice is set.
BoundedCount BitmapExplosionEffect::particleBound(int64_t width, int64_t height)
{
    BoundedCount bounded;
    bounded.bound = "picture";
    if (width <= 0 || height <= 0)
        return bounded;
    // When the picture has more pixels than kMaxParticles, it gets no particles at all rather than
    // a truncated set, with the notice saying so.
    if (width * height > kMaxParticles) {
        bounded.notice = "picture " + std::to_string(width) + "x" + std::to_string(height) +
                         " has more pixels than " + std::to_string(kMaxParticles) + "; no particles";
        return bounded;
    }
    bounded.count = width * height;
    return bounded;
}

void BitmapExplosionEffect::createResources()
{
    // A show's resources are created twice while it loads: start afresh.
    destroyResources();
    Core::StringValue textureName, particleName;
    textureVar_.evaluate(0.0f, &textureName);
    particleVar_.evaluate(0.0f, &particleName);
    // An unknown name gives a null texture, and draw then returns at once.
    texture = Rend::TextureRegistry::instance().find(textureName.value);
    particleTexture = Rend::TextureRegistry::instance().find(particleName.value);
    readDrawMode();

    // Particles are made only when the texture is backed by a 2D image. Any other texture is kept,
    // but with no particles nothing is drawn.
    const auto* imageTexture = dynamic_cast<const Rend::TextureImage*>(texture.get());
    const auto* image = imageTexture ? dynamic_cast<const Img::Image2D*>(imageTexture->image().get()) : nullptr;
    if (image)
        makeParticles(*image);
}

// Uses the same bound as makeParticles, so the notice foreseen before loading matches the one
// raised when the particles are made. Without a known picture size, no notice is added.
void BitmapExplosionEffect::foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const
{
    Core::StringValue textureName;
    textureVar_.evaluate(0.0f, &textureName);
    int width = 0, height = 0;
    if (!facts.pictureSize(textureName.value, width, height))
        return;
    const BoundedCount bounded = particleBound(width, height);
    notices.add(bounded);
}

void BitmapExplosionEffect::destroyResources() { clearParticles(); }

// Resetting the picture size with the buffers keeps particle() from dividing by a stale width.
void BitmapExplosionEffect::clearParticles()
{
    freeAll(particles_);
    freeAll(corners_);
    freeAll(cornerColors_);
    freeAll(cornerTexCoords_);
    pictureWidth_ = pictureHeight_ = 0;
}

// Makes one particle per pixel in memory order, stepping by bytesPerPixel. The index of each
// particle is therefore the pixel's row times the width plus its column.
void BitmapExplosionEffect::makeParticles(const Img::Image2D& image)
{
    clearParticles();
    if (!image.pixels())
        return;
    const BoundedCount bounded = particleBound(image.width(), image.height());
    // The notice is raised even when the count is 0, so an oversized picture is reported.
    noticeLimit(bounded);
    if (bounded.count <= 0)
        return;
    const size_t count = size_t(bounded.count);
    pictureWidth_ = image.width();
    pictureHeight_ = image.height();

    particles_.resize(count);
    const uint8_t* pixel = image.pixels();
    for (PackedParticle& particle : particles_) {
        float color[4];
        pixelColor(image.format(), pixel, color);
        for (int c = 0; c < 4; ++c)
            particle.color[c] = colorByte(color[c]);
        // Only 16 bits of each random draw are stored to keep the packed particle small. unitDraw
        // turns them back into 0..1 at draw time.
        particle.jitter[0] = static_cast<uint16_t>(Core::randomInt());
        particle.jitter[1] = static_cast<uint16_t>(Core::randomInt());
        pixel += image.bytesPerPixel();
    }

    // The arrays hold one batch, not the whole picture. Per sprite they hold 12 floats (four
    // corners of xyz), 16 colour bytes (four RGBA) and 8 texture coordinates.
    const size_t batch = std::min(count, kSpriteBatch);
    corners_.assign(batch * 12, 0.0f);
    cornerColors_.assign(batch * 16, 0);
    // The corners run (0,0), (0,1), (1,1), (1,0) in the same order as prepareSprites writes
    // -right+up, -right-up, +right-up and +right+up. The coordinates never change, so they are
    // filled once here.
    static const float kTexCoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    cornerTexCoords_.resize(batch * 8);
    for (size_t i = 0; i < batch; ++i)
        std::copy(kTexCoords, kTexCoords + 8, cornerTexCoords_.begin() + static_cast<std::ptrdiff_t>(i * 8));
}

namespace {

// A random draw as rand01 gives it: the number over its largest value.
float unitDraw(uint16_t draw) { return static_cast<float>(draw) / static_cast<float>(Core::kRandomMax); }

} // namespace

// Rebuilds a particle from its packed form. For example, with width 4 and height 2, index 5 is
// column 1 and row 1. That gives rest (-0.25, 0, -5) and a direction near (-0.05, 0, -1) before
// the jitter of up to 0.3 in x and y.
ExplosionParticle BitmapExplosionEffect::particle(size_t index) const
{
    const PackedParticle& packed = particles_[index];
    const size_t width = size_t(pictureWidth_);
    const float w = static_cast<float>(pictureWidth_);
    const float h = static_cast<float>(pictureHeight_);
    ExplosionParticle particle;
    particle.rest = {static_cast<float>(index % width) / w - 0.5f, static_cast<float>(index / width) / h - 0.5f,
                     kPictureDepth};
    const float jitterX = 0.3f * (2.0f * unitDraw(packed.jitter[0]) - 1.0f);
    const float jitterY = 0.3f * (2.0f * unitDraw(packed.jitter[1]) - 1.0f);
    particle.direction = particle.rest.normalised() + Math::Vector3(jitterX, jitterY, 0);
    for (int c = 0; c < 4; ++c)
        particle.color[c] = static_cast<float>(packed.color[c]) / 255.0f;
    // The size is half the sprite's extent along the right and up vectors, so a sprite spans 4/w
    // units of its row before any scaling.
    particle.size = 2.0f / w;
    return particle;
}

// Overwrites the batch arrays from their start for the particles [first, first + count). count
// must not exceed the batch the arrays were sized for.
void BitmapExplosionEffect::prepareSprites(const SpriteFrame& frame, size_t first, size_t count)
{
    float* corner = corners_.data();
    uint8_t* bytes = cornerColors_.data();
    for (size_t index = first; index < first + count; ++index) {
        const ExplosionParticle particle = this->particle(index);
        // "Width", "Height" and "Scale" stretch only the rest position in x and y. The depth and
        // the flight added by "Explode" are not scaled.
        const Math::Vector3 centre(particle.rest.x * frame.scaleX + frame.explode * particle.direction.x,
                                   particle.rest.y * frame.scaleY + frame.explode * particle.direction.y,
                                   particle.rest.z + frame.explode * particle.direction.z);
        // right and up come from the modelview, so each sprite faces the viewer whatever the
        // picture's angle.
        const Math::Vector3 right = frame.right * particle.size;
        const Math::Vector3 up = frame.up * particle.size;
        corner = putCorner(corner, centre - right + up);
        corner = putCorner(corner, centre - right - up);
        corner = putCorner(corner, centre + right - up);
        corner = putCorner(corner, centre + right + up);

        uint8_t rgba[4];
        for (int c = 0; c < 4; ++c)
            rgba[c] = colorByte(particle.color[c] * frame.color[c]);
        for (int k = 0; k < 4; ++k, bytes += 4)
            std::memcpy(bytes, rgba, 4);
    }
}

void BitmapExplosionEffect::draw(Rend::Renderer* renderer, float time)
{
    // A missing picture, a missing sprite texture or no particles (an unusable or oversized image)
    // draws nothing.
    if (!texture || !particleTexture || particles_.empty())
        return;
    Core::Vector4Value color(0, 0, 0, 1);
    colorVar_.evaluate(time, &color);
    if (color.w <= 0.0f)
        return;
    Core::FloatValue scale(1);
    scaleVar_.evaluate(time, &scale);
    if (scale.value <= 0.0f)
        return;
    Core::Vector2Value position(0.5f, 0.5f);
    Core::FloatValue width(1), height(1), angle(0), explode(0);
    positionVar_.evaluate(time, &position);
    widthVar_.evaluate(time, &width);
    heightVar_.evaluate(time, &height);
    angleVar_.evaluate(time, &angle);
    explodeVar_.evaluate(time, &explode);

    ExplosionSpace space(position, angle.value, {0, 0, 1});
    // Binds the sprite texture on unit 0 in modulate mode, so each sprite shows the sprite texture
    // tinted by its vertex colour.
    Rend::TextureInput sprite(*renderer, 0, particleTexture.get());
    sprite.modulate(GL_REPEAT);

    SpriteFrame frame;
    frame.scaleX = width.value * scale.value;
    frame.scaleY = height.value * scale.value;
    frame.explode = explode.value;
    GLfloat view[16];
    // The modelview is read after ExplosionSpace has moved and turned the picture. Its first two
    // rows give the screen's right and up directions in the picture's space.
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    frame.right = {view[0], view[4], view[8]};
    frame.up = {view[1], view[5], view[9]};
    std::copy(&color.x, &color.x + 4, frame.color);

    // Drawing from a colour array leaves the current colour undefined.
    Rend::ColorScope currentColor;
    Rend::ClientArrayScope arrays;
    glVertexPointer(3, GL_FLOAT, 0, corners_.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, cornerColors_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, cornerTexCoords_.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const size_t count = particles_.size();
    // In two-pass modes the whole batch loop runs twice, so every batch is rebuilt for each pass.
    drawWithMode(drawMode, [&] {
        // The GL reads client arrays when called: each batch may reuse them.
        for (size_t first = 0; first < count; first += kSpriteBatch) {
            const size_t batch = std::min(kSpriteBatch, count - first);
            prepareSprites(frame, first, batch);
            // Each sprite is one quad of four vertices, so a batch of n sprites draws 4n vertices
            // from the start of the arrays.
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(batch * 4));
        }
    });
}

// ---------------------------------------------------------------------------
// Knife explosion

namespace {

// Vertices closer to the plane than this count as on it, so a cut through a corner does not make a
// sliver piece.
constexpr float kOnPlane = 0.000001f;

enum class Side { On, Back, Front };

Side sideOf(float distance)
{
    if (std::fabs(distance) < kOnPlane)
        return Side::On;
    return distance < 0.0f ? Side::Back : Side::Front;
}

// The point where the edge from `from` to `to` meets the plane, with its
// texture coordinates; the two ends lie on opposite sides.
ShardVertex crossing(const ShardVertex& from, float fromDistance, const ShardVertex& to, const Math::Plane& plane)
{
    const Math::Vector3 edge = to.position - from.position;
    const float t = -fromDistance / plane.normal().dot(edge);
    ShardVertex point;
    point.position = from.position + edge * t;
    point.u = from.u + t * (to.u - from.u);
    point.v = from.v + t * (to.v - from.v);
    return point;
}

// The picture's square, texture t = 1 at its bottom edge (y down).
Shard pictureSquare()
{
    // The corners go around the square. v is 1 at y = 0.5, the bottom edge with y pointing down,
    // and u is 1 at x = 0.5.
    Shard square;
    square.vertices = {
        {{0.5f, 0.5f, kPictureDepth}, 1, 1},
        {{-0.5f, 0.5f, kPictureDepth}, 0, 1},
        {{-0.5f, -0.5f, kPictureDepth}, 0, 0},
        {{0.5f, -0.5f, kPictureDepth}, 1, 0},
    };
    return square;
}

// Whether the split of the shard by the plane gives just the shard again:
// no vertex on one side of it, and too few on it to make a piece there.
bool missedBy(const Shard& shard, const Math::Plane& plane)
{
    // When this holds, splitShard would return the shard's own vertices as one piece. The vertices
    // on the plane join the full side, and the other side gets at most two vertices, which is too
    // few for a piece.
    int back = 0, front = 0, on = 0;
    for (const ShardVertex& vertex : shard.vertices) {
        switch (sideOf(plane.distance(vertex.position))) {
        case Side::Back: ++back; break;
        case Side::Front: ++front; break;
        case Side::On: ++on; break;
        }
    }
    return shard.vertices.size() > 2 && (back == 0 || front == 0) && on <= 2;
}

// Splits every shard by the plane. Each shard that gives a piece is
// removed and its pieces go to the start of the list, each shard's in
// front of those of the shards before it; the rest stay at the end. A cut
// crosses only a few of the shards there are: the others give just
// themselves again and move over as they are.
void cutAll(std::vector<Shard>& shards, const Math::Plane& plane)
{
    std::vector<Shard> cut;     // pieces in the reverse of their final order
    std::vector<Shard> whole;   // shards that gave no piece
    // Reserves room for every shard plus an eighth more, since a cut turns each shard it crosses
    // into two.
    cut.reserve(shards.size() + shards.size() / 8);
    for (Shard& shard : shards) {
        if (missedBy(shard, plane)) {
            // A shard the plane misses is pushed as if it were its own single piece, which skips
            // the split.
            cut.push_back(std::move(shard));
            continue;
        }
        std::vector<Shard> pieces = splitShard(shard, plane);
        if (pieces.empty()) {
            // A shard whose split leaves fewer than three vertices on each side gives no pieces
            // and goes to the end, in its original order.
            whole.push_back(std::move(shard));
            continue;
        }
        // Pushing each shard's pieces in reverse and then reversing the whole list keeps each
        // shard's pieces in split order. For example, with A split into A1 and A2 and B missed,
        // the list is A2, A1, B and becomes B, A1, A2.
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
            cut.push_back(std::move(*piece));
    }
    std::reverse(cut.begin(), cut.end());
    for (Shard& shard : whole)
        cut.push_back(std::move(shard));
    shards = std::move(cut);
}

// The pivot, flight, spin and plane of a finished shard.
void launch(Shard& shard, float randomness)
{
    // The pivot is the vertex average moved by up to ±randomness in x and y. Every draw comes from
    // the engine's generator, so reordering these calls changes every shard for the same seed.
    Math::Vector3 sum;
    for (const ShardVertex& vertex : shard.vertices)
        sum += vertex.position;
    shard.pivot = sum * (1.0f / static_cast<float>(shard.vertices.size()));
    shard.pivot.x += (2.0f * Core::rand01() - 1.0f) * randomness;
    shard.pivot.y += (2.0f * Core::rand01() - 1.0f) * randomness;

    const float r1 = Core::rand01();
    const float r2 = Core::rand01();
    const float r3 = Core::rand01();
    // The direction is a random point in the cube from -1 to 1, normalised. Its draws are assigned
    // z, y, x in call order.
    shard.direction = Math::Vector3(2 * r3 - 1, 2 * r2 - 1, 2 * r1 - 1).normalised();
    const float r4 = Core::rand01();
    const float r5 = Core::rand01();
    const float r6 = Core::rand01();
    // The spin is in degrees per unit of "Explode" about each axis, between -360 and 360.
    shard.spin = {360 * (2 * r6 - 1), 360 * (2 * r5 - 1), 360 * (2 * r4 - 1)};

    // The plane through the first, second and last vertex gives the shard's lighting normal in
    // draw. A convex shard of three or more vertices always has these points.
    shard.plane = Math::Plane::through(shard.vertices[0].position, shard.vertices[1].position,
                                       shard.vertices.back().position);
}

// The outline pass skips the texture coordinates because the texture is off while it draws.
void emitVertices(const Shard& shard, bool withTexCoords)
{
    for (const ShardVertex& vertex : shard.vertices) {
        if (withTexCoords)
            glTexCoord2f(vertex.u, vertex.v);
        glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
    }
}

} // namespace

// Walks the polygon's edges from the last vertex around. A vertex on the plane goes to both sides,
// and an edge between strict sides adds its crossing to both. For example, the picture square with
// x > 0 in front gives the front (0.5,0.5), (0,0.5), (0,-0.5), (0.5,-0.5) and the mirrored back.
std::vector<Shard> splitShard(const Shard& shard, const Math::Plane& plane)
{
    if (shard.vertices.empty())
        return {};
    std::vector<ShardVertex> back, front;
    const ShardVertex* previous = &shard.vertices.back();
    float previousDistance = plane.distance(previous->position);
    Side previousSide = sideOf(previousDistance);
    for (const ShardVertex& vertex : shard.vertices) {
        const float distance = plane.distance(vertex.position);
        const Side side = sideOf(distance);
        if (side != Side::On && previousSide != Side::On && side != previousSide) {
            const ShardVertex point = crossing(*previous, previousDistance, vertex, plane);
            back.push_back(point);
            front.push_back(point);
        }
        if (side != Side::Front)
            back.push_back(vertex);
        if (side != Side::Back)
            front.push_back(vertex);
        previous = &vertex;
        previousDistance = distance;
        previousSide = side;
    }

    std::vector<Shard> pieces;
    // The front piece comes first, then the back. A side with fewer than three vertices gives no
    // piece.
    for (std::vector<ShardVertex>* polygon : {&front, &back}) {
        if (polygon->size() > 2) {
            pieces.emplace_back();
            pieces.back().vertices = std::move(*polygon);
        }
    }
    return pieces;
}

// "Knives" and "Randomness" rebuild the shards when changed. "Gravity" is constant, and the rest
// animate at draw time.
KnifeExplosionEffect::KnifeExplosionEffect()
{
    using namespace Core;
    exposeDrawMode();
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0.5f, 0.5f));
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA color", Vector4Value(1, 1, 1, 1));
    explodeVar_ = declareVariable<FloatVariable>(*this, "Explode", "explode state", 0.0f);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "rotation angle", 0.0f);
    gravityVar_ = declareVariable<FloatVariable>(*this, "Gravity", "gravity factor", 1.0f, kConstant);
    knivesVar_ = declareVariable<IntegerVariable>(*this, "Knives", "number of slices", 8, kConstant | kRebuild);
    randomnessVar_ = declareVariable<FloatVariable>(*this, "Randomness", "randomness", 0.1f, kConstant | kRebuild);
    outlineVar_ = declareVariable<FloatVariable>(*this, "Outline", "polygon outline", 2.0f);
}

void KnifeExplosionEffect::createResources()
{
    // A show's resources are created twice while it loads: start afresh.
    destroyResources();
    // Without a texture no shards are made, and draw returns at once.
    texture = textureNamedBy(textureVar_);
    readDrawMode();
    if (!texture)
        return;
    Core::FloatValue randomness(0.1f);
    Core::IntegerValue knives(8);
    randomnessVar_.evaluate(0.0f, &randomness);
    knivesVar_.evaluate(0.0f, &knives);
    cutShards(knives.value, randomness.value);
}

// A notice is added only when the texture is known, matching createResources, which cuts nothing
// without one.
void KnifeExplosionEffect::foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const
{
    Core::StringValue textureName;
    textureVar_.evaluate(0.0f, &textureName);
    if (!facts.hasTexture(textureName.value))
        return; // nothing is cut
    Core::IntegerValue knives(8);
    knivesVar_.evaluate(0.0f, &knives);
    const BoundedCount bounded = knifeBound(knives.value);
    notices.add(bounded);
}

void KnifeExplosionEffect::destroyResources() { shards.clear(); }

// The count is clamped to 0..kMaxKnives. A negative count gives 0 cuts with no notice, and only
// counts above the maximum raise one.
BoundedCount KnifeExplosionEffect::knifeBound(int knives)
{
    BoundedCount bounded;
    bounded.bound = "Knives";
    bounded.count = std::clamp(knives, 0, kMaxKnives);
    if (knives > kMaxKnives)
        bounded.notice = "Knives " + std::to_string(knives) + " is more than " + std::to_string(kMaxKnives) + "; " +
                         std::to_string(kMaxKnives) + " cuts";
    return bounded;
}

// Starts again from the whole picture square, so each rebuild gives a fresh set of random cuts.
void KnifeExplosionEffect::cutShards(int knives, float randomness)
{
    shards.clear();
    shards.push_back(pictureSquare());
    const BoundedCount bounded = knifeBound(knives);
    noticeLimit(bounded);
    const int cuts = int(bounded.count);
    for (int k = 0; k < cuts; ++k) {
        const float r1 = Core::rand01();
        const float r2 = Core::rand01();
        // Even cuts run from top to bottom, odd ones from left to right.
        const bool down = k % 2 == 0;
        // The end points lie at ±0.6, beyond the picture's edges at ±0.5, so each cut crosses the
        // whole picture. Its ends are drawn anywhere along the far edges.
        const Math::Vector3 p1 = down ? Math::Vector3(r1 - 0.5f, -0.6f, kPictureDepth)
                                      : Math::Vector3(-0.6f, r1 - 0.5f, kPictureDepth);
        const Math::Vector3 p2 = down ? Math::Vector3(r2 - 0.5f, 0.6f, kPictureDepth)
                                      : Math::Vector3(0.6f, r2 - 0.5f, kPictureDepth);
        // A third point behind the cut's middle: the plane stands upright
        // on the picture.
        const Math::Vector3 p3 = (p1 + p2) * 0.5f + Math::Vector3(0, 0, kPictureDepth);
        // Each cut splits every current shard it crosses, so later cuts split the pieces of
        // earlier ones.
        cutAll(shards, Math::Plane::through(p1, p2, p3));
    }
    // Shards are launched only after the last cut, so each final piece gets its own pivot, flight
    // and spin.
    for (Shard& shard : shards)
        launch(shard, randomness);
}

void KnifeExplosionEffect::draw(Rend::Renderer* renderer, float time)
{
    if (shards.empty())
        return;
    Core::Vector4Value color(0, 0, 0, 1);
    Core::Vector2Value position(0.5f, 0.5f);
    Core::FloatValue explode(0), angle(0), gravity(1), outline(2);
    colorVar_.evaluate(time, &color);
    positionVar_.evaluate(time, &position);
    explodeVar_.evaluate(time, &explode);
    angleVar_.evaluate(time, &angle);
    gravityVar_.evaluate(time, &gravity);
    outlineVar_.evaluate(time, &outline);
    const float e = explode.value;
    // "Outline" is both the switch, above 0.5, and the line width.
    const bool outlined = outline.value > 0.5f;

    // The knife explosion turns about the vertical axis through the picture's centre, where the
    // bitmap explosion turns in the picture's plane.
    ExplosionSpace space(position, angle.value, {0, 1, 0});
    std::optional<Rend::TextureInput> input;
    if (texture) {
        input.emplace(*renderer, 0, texture.get());
        input->modulate(GL_REPEAT);
    }
    Rend::LineScope lines(std::max(outline.value, 0.0f), true);
    Rend::ColorScope currentColor;
    Rend::NormalScope currentNormal;

    auto drawShard = [&](const Shard& shard) {
        glPushMatrix();
        const Math::Vector3& pivot = shard.pivot;
        const Math::Vector3& flight = shard.direction;
        // At explode e the shard moves by e times its direction. Gravity adds e times "Gravity" in
        // y, which is downward on screen. The rotations then happen about the moved pivot, so e =
        // 0 leaves the picture exactly as it was.
        glTranslatef(pivot.x + e * flight.x, pivot.y + e * flight.y + e * gravity.value, pivot.z + e * flight.z);
        glRotatef(e * shard.spin.x, 1, 0, 0);
        glRotatef(e * shard.spin.y, 0, 1, 0);
        glRotatef(e * shard.spin.z, 0, 0, 1);
        glTranslatef(-pivot.x, -pivot.y, -pivot.z);
        glColor4f(color.x, color.y, color.z, color.w);
        // The shard plane's coefficients serve as its normal, so lit drawing shades each shard by
        // its own facing.
        glNormal3f(shard.plane.a, shard.plane.b, shard.plane.c);
        glBegin(GL_POLYGON);
        emitVertices(shard, true);
        glEnd();
        if (outlined) {
            // White, as the outline is meant to be: untextured.
            if (texture && texture->target)
                glDisable(texture->target);
            glColor4f(1, 1, 1, color.w);
            glBegin(GL_LINE_LOOP);
            emitVertices(shard, false);
            glEnd();
            if (texture && texture->target)
                glEnable(texture->target);
        }
        glPopMatrix();
    };
    // In two-pass modes every shard, with its outline, is drawn twice.
    drawWithMode(drawMode, [&] {
        for (const Shard& shard : shards)
            drawShard(shard);
    });
}

} // namespace EFX
