/*
 * Implements the object tree: placement relative to parents, ownership of children and components,
 * weak references and teardown. World placement is not stored but worked out by climbing the
 * parents on each call, so moving a parent moves everything below it. An object is owned by its
 * parent's child list or, without a parent, by its scene's roots, and SetParent moves it between
 * them.
 */
#include "platform/engine/SceneObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

#include <algorithm>

namespace golfview::platform {

Vector3 Transform::Position() const {
    const SceneObject* parent = _owner.Parent();
    return parent ? parent->GetTransform().TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& position) {
    const SceneObject* parent = _owner.Parent();
    _localPosition = parent ? parent->GetTransform().InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const {
    const SceneObject* parent = _owner.Parent();
    return parent ? glm::normalize(parent->GetTransform().Rotation() * _localRotation)
                  : _localRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    const SceneObject* parent = _owner.Parent();
    // Undoes the parent's turn: under a parent turned 90 degrees, a world turn of 120 about the
    // same axis is stored as 30.
    _localRotation = glm::normalize(
        parent ? glm::inverse(parent->GetTransform().Rotation()) * rotation : rotation);
}

Matrix4 Transform::LocalToWorld() const {
    // Applied right to left: scale, turn, move. With scale 2, a quarter turn about z and position
    // (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and then (5, 2, 0).
    Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1.0f), _localScale);
    const SceneObject* parent = _owner.Parent();
    return parent ? parent->GetTransform().LocalToWorld() * local : local;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorld() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocal() * glm::vec4(world, 1.0f));
}

ObjectRef::ObjectRef(SceneObject* object)
    : _target(object ? std::weak_ptr<SceneObject*>(object->_self) : std::weak_ptr<SceneObject*>{}) {
}

// Gives null once the object is gone, and already while it still exists but reports itself
// destroyed.
SceneObject* ObjectRef::Get() const {
    auto target = _target.lock();
    return target && !(*target)->IsDestroyed() ? *target : nullptr;
}

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : _engine(engine),
      _scene(&scene),
      _name(std::move(name)),
      _transform(*this),
      _self(std::make_shared<SceneObject*>(this)) {}

SceneObject::~SceneObject() {
    // Dropped first, so that references to this object read null while the destructors below run.
    _self.reset();
    // Children first, then components, so that a component's destructor still finds its object.
    _children.clear();
    _components.clear();
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::unique_ptr<SceneObject>(new SceneObject(_engine, *_scene, std::move(name)));
    child->_parent = this;
    // The layer is copied once; a later SetLayer on the parent doesn't reach its children.
    child->_layer = _layer;
    SceneObject& ref = *child;
    _children.push_back(std::move(child));
    return ref;
}

namespace {

void SetSceneRecursive(SceneObject& object, Scene& scene, void (*assign)(SceneObject&, Scene&)) {
    assign(object, scene);
    for (const auto& child : object.Children()) SetSceneRecursive(*child, scene, assign);
}

}  // namespace

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == _parent) return;
    // Climbs from the new parent: with A above B above C, moving A under C meets A itself and
    // leaves the tree unchanged.
    for (SceneObject* p = parent; p != nullptr; p = p->_parent) {
        if (p == this) return;  // would make a cycle
    }
    // Read before the parent changes, since both values depend on the current chain of parents.
    const Vector3 position = _transform.Position();
    const Quaternion rotation = _transform.Rotation();

    std::unique_ptr<SceneObject> self;
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& c) { return c.get() == this; });
        // Ownership moves into the local pointer before the slot is erased; erasing a slot that
        // still owned the object would destroy it in the middle of this call.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = _scene->TakeRoot(*this);
    }

    _parent = parent;
    if (parent != nullptr) {
        if (parent->_scene != _scene) {
            // The whole subtree has to follow, because each object keeps its own scene pointer.
            SetSceneRecursive(*this, *parent->_scene,
                              [](SceneObject& o, Scene& s) { o._scene = &s; });
        }
        parent->_children.push_back(std::move(self));
    } else {
        _scene->AdoptRoot(std::move(self));
    }
    if (keepWorldPlacement) {
        // Only position and rotation are restored. The local scale stays, so the world size can
        // change under a scaled parent.
        _transform.SetPosition(position);
        _transform.SetRotation(rotation);
    }
}

// Each step takes the first child of that name and never goes back to try a later one of the same
// name. An empty path returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->_name == head) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (!o->_activeSelf) return false;
    }
    return true;
}

// Out-of-range layers are pulled to the nearest end: -1 becomes 0 and 40 becomes 31.
void SceneObject::SetLayer(int layer) { _layer = std::clamp(layer, 0, 31); }

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->_owner = this;
    _components.push_back(std::move(component));
}

// Marks the subtree and stops its components' routines, but frees nothing.
void SceneObject::MarkDestroyed() {
    _destroyPending = true;
    for (const auto& component : _components) _engine.StopRoutines(*component);
    for (const auto& child : _children) child->MarkDestroyed();
}

// Children hear of it before their parent's components, the same order as in the destructor.
// OnDestroy must not add or remove children or components in the lists being walked here.
void SceneObject::RunOnDestroy() {
    for (const auto& child : _children) child->RunOnDestroy();
    for (const auto& component : _components) component->OnDestroy();
}

SceneObject* Instantiate(const ObjectTemplate& objectTemplate, SceneObject& parent) {
    return objectTemplate ? objectTemplate(parent) : nullptr;
}

}  // namespace golfview::platform
