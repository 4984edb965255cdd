#pragma once
#include "core/QXCFormat.h"
#include <cstdio>
#include <string>
#include <vector>

// Finds the names a show refers to that its package does not hold: an
// effect's texture or font, a model's mesh, a scene's camera, a particle
// node's emitter... The player passes over such a name without a word (the
// effect or node just draws nothing), so a typo is found here, before the
// show is played. Also finds the effects whose work a bound would cut
// short (efx/LimitNotice.h), and what plays otherwise than it looks, again
// without a word from the player: a picture that makes no image, a mesh
// part whose surface names no shader of "renderer.rend", a vector envelope
// keyed on some components only, an SEL expression that groups or reads
// names otherwise than the usual reading.
//
// Works on the objects of a package as the tools read them (a data-mode
// load, or the JSON reader): the resources, and the texture, shader and
// scene registries that "renderer.rend" and "scenes.sg" fill when read.
// Names are matched as the player matches them: byte for byte, with the
// names the player makes itself (the "screen" render target) and the
// shaders that meshes make for their surfaces counted as held. An empty
// name means "none" and is no reference.

// What a name stands for; each kind is looked up where the player looks it up.
enum class ReferenceKind {
    Texture,
    InternalTexture, // a texture that effects draw into: an InternalTexture
    Font,
    Image,
    Scene,
    Mesh,
    Shader,
    Camera,        // a camera node of the same scene
    Program,       // a fragment, vertex or GLSL program
    GLSLProgram,
    RenderTarget,
    Emitter,       // a particle emitter node of the same scene
    Operator,      // a particle operator node of the same scene
    IKJoint,       // an IK joint node of the same scene
    IKGoal,        // an IK goal node of the same scene
    Node,          // any node of the same scene
};

// The words for a kind in a finding ("texture", "IK joint", ...).
const char* referenceKindName(ReferenceKind kind);

// One name that something in the show refers to, and where.
struct Reference {
    std::string body;      // the resource it sits in: "track.efx", "scenes.sg", "renderer.rend"
    std::string path;      // the referring object in its tree: "Main/Title"
    std::string className; // its registered class: "TextEffect"
    std::string field;     // the variable, field or list that holds the name: "Font"
    // The name; a few effects take the first of two programs that exists,
    // and then both are given.
    std::vector<std::string> names;
    ReferenceKind kind = ReferenceKind::Texture;
    bool found = false;
};

// `track.efx: Main/Title TextEffect "Font" -> "sans.ttf": no such font`
std::string describeMissing(const Reference& reference);

class PackageCheck {
public:
    // Collects what `package` holds and every reference in it. Meshes are
    // read (without GL) to learn their surfaces; the process-wide registries
    // are left as they were.
    explicit PackageCheck(Core::QXCFormat& package);

    const std::vector<Reference>& references() const { return references_; }
    std::vector<Reference> missing() const;
    // Where a bound on an effect's work would act, as the player says so
    // when it draws the effect: "track.efx: Main/dust BitmapExplosionEffect:
    // picture 8192x8192 has more pixels than 16777216; no particles".
    // Counts the player evaluates as it draws are looked at at the node's
    // start, at the keys of their envelopes and at its end, and the first
    // that a bound cuts short is told, as the player tells the first.
    //
    // Then the other warnings, each a line naming the resource or the
    // node path: "sun.jpg: not a JPEG file (it is a PNG)", "cube.msh:
    // part 0 surface "steel" names no shader in renderer.rend; ...",
    // "track.efx: Main/Sky ImageEffect "Alpha": SEL "10-time-1" is read
    // 10-(time-1), not (10-time)-1". They come in this one list so that
    // whoever tells the bounds tells them all.
    const std::vector<std::string>& limits() const { return limits_; }
    // "check: N references, none missing" or "check: N references, M
    // missing", followed by "; K limit warnings" and "; L warnings" when
    // there are any.
    std::string summary() const;

private:
    std::vector<Reference> references_;
    std::vector<std::string> limits_; // the bounds' first, then the others
    size_t limitCount_ = 0;
};

// Prints each missing name on a line of its own, then each warning, then
// the summary. Returns the exit status of a check: 1 when anything is
// missing, else 0. A warning does not change it: the show plays, only less
// or otherwise than it asks.
int printCheck(const PackageCheck& check, std::FILE* out);
