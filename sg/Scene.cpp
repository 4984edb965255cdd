/*
 * Holds a scene tree and its timed camera list. Reading or setRoot links the tree and resolves
 * each camera name to a node in it, and the list is kept sorted by start time. update picks the
 * entry in force, and draw sets that camera around one draw pass.
 */
#include "sg/Scene.h"
#include "rend/Renderer.h"
#include "sg/Camera.h"
#include "sg/Collector.h"
#include <algorithm>
#include <cmath>

namespace SG {

void Scene::fields(Core::FieldVisitor& v)
{
    v.string("name", name_);
    Core::objectField(v, "root", root_);
    // The tree is linked before the cameras are read, so that resolveCameras below finds nodes in
    // it.
    if (v.reading() && root_)
        root_->linkTree(root_);

    const uint32_t stored = v.beginList("cameras", static_cast<uint32_t>(cameraList_.size()));
    if (v.reading()) {
        cameraList_.clear();
        // The count comes from outside: entries stop where the input does.
        for (uint32_t i = 0; i < stored && v.more(); ++i) {
            CameraEntry entry;
            v.beginItem();
            v.string("camera", entry.name);
            v.f32("start", entry.start);
            v.endItem();
            if (!v.more())
                break; // the input ended inside this entry
            cameraList_.push_back(entry);
        }
        resolveCameras();
        sortCameras();
    } else {
        for (CameraEntry& entry : cameraList_) {
            v.beginItem();
            v.string("camera", entry.name);
            v.f32("start", entry.start);
            v.endItem();
        }
    }
    v.endList();
}

Scene::~Scene()
{
    if (root_)
        root_->releaseTree();
}

void Scene::setRoot(const Ref<Node>& root)
{
    // The old tree's children and parents hold each other: break that so
    // the tree goes with its last holder.
    if (root_ && root_ != root)
        root_->releaseTree();
    // If root is already the current tree, it is not released, only linked again.
    root_.reset();
    root_ = root;
    if (root_)
        root_->linkTree(root_);
    // The camera names are looked up again in the new tree; the order by start time is unchanged,
    // so no sort is needed.
    resolveCameras();
}

void Scene::addCamera(const std::string& name, float start)
{
    cameraList_.push_back({name, start, Ref<Node>()});
    resolveCameras();
    sortCameras();
}

void Scene::resolveCameras()
{
    for (CameraEntry& entry : cameraList_) {
        entry.camera.reset();
        if (root_)
            entry.camera = refCast<Node>(root_->findNode(entry.name));
    }
}

void Scene::sortCameras()
{
    // A start time that is not a number sorts last, so the order stays strict.
    std::stable_sort(cameraList_.begin(), cameraList_.end(), [](const CameraEntry& a, const CameraEntry& b) {
        if (std::isnan(a.start) || std::isnan(b.start))
            return !std::isnan(a.start) && std::isnan(b.start);
        return a.start < b.start;
    });
}

Node* Scene::cameraAt(float time) const
{
    if (!root_ || cameraList_.empty())
        return nullptr;
    if (cameraList_.size() == 1)
        return cameraList_.front().camera.get();
    const CameraEntry* chosen = nullptr;
    for (const CameraEntry& entry : cameraList_) {
        // The list is sorted, so the walk stops at the first later start; the negated test also
        // stops at a NaN start, and a NaN time chooses nothing. Starts of 0, 5 and 10 at time 7
        // choose the entry starting at 5.
        if (!(entry.start <= time))
            break;
        chosen = &entry;
    }
    return chosen ? chosen->camera.get() : nullptr;
}

void Scene::update(float time)
{
    if (!root_)
        return;
    root_->update(time);
    if (Node* camera = cameraAt(time))
        currentCamera_ = Ref<Node>(camera);
}

void Scene::draw(Collector& collector, Rend::Renderer& renderer, bool skipCamera)
{
    if (!root_)
        return;
    if (!skipCamera) {
        // Before any update has chosen a camera, the first entry's camera is used.
        if (!currentCamera_ && !cameraList_.empty())
            currentCamera_ = cameraList_.front().camera;
        if (currentCamera_)
            renderer.setCamera(dynamic_cast<Camera*>(currentCamera_.get()));
        else
            renderer.updateFrustum(); // cull against what is drawn with, not a stale camera
    }
    drawPass_.run(root_.get(), collector, renderer);
    // The camera is reset only when one was set above.
    if (!skipCamera && currentCamera_)
        renderer.setCamera(nullptr);
    renderer.removeAllLights();
}

} // namespace SG
