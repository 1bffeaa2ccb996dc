/*
 * Holds a scene's root objects and, through them, their whole trees. Objects move between roots
 * and parents by passing their owning pointer through TakeRoot and AdoptRoot.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

namespace golfview::platform {
namespace {

// An object is tested before its children, and a whole branch before the next sibling. Only names
// are compared, so inactive objects are found too.
SceneObject* FindDepthFirst(const SceneObject& object, std::string_view name) {
    if (object.Name() == name) return const_cast<SceneObject*>(&object);
    for (const auto& child : object.Children()) {
        if (SceneObject* found = FindDepthFirst(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : _engine(engine), _buildIndex(buildIndex), _name(std::move(name)) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateRoot(std::string name) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(_engine, *this, std::move(name)));
    SceneObject& ref = *object;
    _roots.push_back(std::move(object));
    return ref;
}

SceneObject* Scene::Find(std::string_view name) const {
    for (const auto& root : _roots) {
        if (SceneObject* found = FindDepthFirst(*root, name)) return found;
    }
    return nullptr;
}

// Gives up ownership without destroying the object; the caller must keep the result. Null means
// the object is not a root here.
std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(),
                           [&object](const auto& r) { return r.get() == &object; });
    if (it == _roots.end()) return nullptr;
    auto taken = std::move(*it);
    _roots.erase(it);
    return taken;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> object) { _roots.push_back(std::move(object)); }

}  // namespace golfview::platform
