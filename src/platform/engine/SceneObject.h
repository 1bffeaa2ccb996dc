#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace golfview::platform {

class Engine;
class Scene;
class SceneObject;

// A weak reference to a scene object: Get() is null once the object is destroyed or marked for
// destruction, so holders never touch a freed object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(SceneObject* object);  // NOLINT(google-explicit-constructor)
    SceneObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::weak_ptr<SceneObject*> _target;
};

// A function that builds a subtree under the given parent and returns its root.
using ObjectTemplate = std::function<SceneObject*(SceneObject& parent)>;

// Local placement of an object relative to its parent, and the derived world placement.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position) { _localPosition = position; }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation) { _localRotation = glm::normalize(rotation); }
    Vector3 LocalEulerAngles() const { return EulerFromQuaternion(_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        _localRotation = QuaternionFromEuler(degrees);
    }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale) { _localScale = scale; }

    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 EulerAngles() const { return EulerFromQuaternion(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }

    Vector3 Forward() const { return Rotation() * kForward; }
    Vector3 Right() const { return Rotation() * kRight; }
    Vector3 Up() const { return Rotation() * kUp; }

    Matrix4 LocalToWorld() const;
    Matrix4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

private:
    SceneObject& _owner;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _localScale{1.0f};
};

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    Engine& GetEngine() const { return _engine; }
    Scene& GetScene() const { return *_scene; }
    SceneObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }

    SceneObject& CreateChild(std::string name);
    // Moves this object under another parent (null: to the root of its scene), keeping its world
    // placement when asked to.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    // The direct child of that name, or a path of names separated by '/'.
    SceneObject* FindChild(std::string_view path) const;

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active) { _activeSelf = active; }

    // Render layer 0..31; values outside are clamped into range.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    // Marked for destruction (done at the end of the frame), or already destroyed.
    bool IsDestroyed() const { return _destroyPending; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Components of type T on this object and its descendants, depth first, this object first.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
        }
        for (const auto& child : _children) child->GetComponentsInChildren(out);
    }

private:
    friend class Scene;
    friend class Engine;
    friend class ObjectRef;

    SceneObject(Engine& engine, Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void MarkDestroyed();
    void RunOnDestroy();

    Engine& _engine;
    Scene* _scene;
    SceneObject* _parent = nullptr;
    std::string _name;
    bool _activeSelf = true;
    bool _destroyPending = false;
    int _layer = 0;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::shared_ptr<SceneObject*> _self;
};

// Builds a template's subtree under the parent; null when the template is empty.
SceneObject* Instantiate(const ObjectTemplate& objectTemplate, SceneObject& parent);

}  // namespace golfview::platform
