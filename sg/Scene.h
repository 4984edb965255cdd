#pragma once
#include "core/CreatorRegistry.h"
#include "sg/DrawPass.h"
#include "sg/Node.h"
#include <string>
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

class Collector;

// A named scene tree with the cameras it is seen through, each from its
// start time on. Scene effects find a scene by name, update it at their
// time and draw it.
class Scene : public Core::Streamable {
public:
    static constexpr const char* kTypeName = "SG::Scene";
    ~Scene() override;

    // A camera from `start` seconds on. The name is the one stored, kept
    // even when no node of the tree has it (the node is then null).
    struct CameraEntry {
        std::string name;
        float start = 0.0f;
        Ref<Node> camera;
    };

    void fields(Core::FieldVisitor& v) override;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* root() const { return root_.get(); }
    // Makes `root` the scene tree and links it.
    void setRoot(const Ref<Node>& root);
    const std::vector<CameraEntry>& cameras() const { return cameraList_; }
    // Adds an entry naming a node of the tree; keeps the list in time order.
    void addCamera(const std::string& name, float start);
    Node* currentCamera() const { return currentCamera_.get(); }

    // The camera entry in force at `time`: the one with the latest start
    // not after it (the last listed of several starting together); a list
    // of one entry is in force at any time. Null without a root or camera
    // entries, or when every entry starts later.
    Node* cameraAt(float time) const;
    // Updates the tree at `time` and takes the camera in force, keeping
    // the current one when none is. Every call updates the whole tree, also
    // at the time of the call before: scene effects sharing the scene each
    // update it, and what keeps state from one update to the next (an IK
    // chain still converging, a lag controller) goes on at a held time.
    // Particles advance once per drawn frame whatever the number of calls.
    void update(float time);
    // Sets the current camera (unless skipCamera), draws the tree through
    // `collector`, resets the camera and removes the lights. Without a
    // camera it is drawn with the matrices in use and culled against them.
    void draw(Collector& collector, Rend::Renderer& renderer, bool skipCamera);

    // Collection and sorting as draw() does them, without drawing.
    DrawPass& drawPass() { return drawPass_; }

private:
    void resolveCameras();
    void sortCameras();

    std::string name_;
    Ref<Node> root_;
    Ref<Node> currentCamera_;
    std::vector<CameraEntry> cameraList_;
    DrawPass drawPass_;
};

ZORVO_CREATOR(Scene);

} // namespace SG
