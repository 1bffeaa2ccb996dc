#pragma once

#include "platform/engine/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

class Engine;

// A loaded scene: the root objects built for one build index.
class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int BuildIndex() const { return _buildIndex; }
    const std::string& Name() const { return _name; }
    Engine& GetEngine() const { return _engine; }

    SceneObject& CreateRoot(std::string name);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    // The first object of that name, searched depth-first through every root.
    SceneObject* Find(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Engine;

    std::unique_ptr<SceneObject> TakeRoot(SceneObject& object);
    void AdoptRoot(std::unique_ptr<SceneObject> object);

    Engine& _engine;
    int _buildIndex;
    std::string _name;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace golfview::platform
