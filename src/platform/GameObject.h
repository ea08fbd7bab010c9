#pragma once
// Scene objects: name, tag, active flag, ordered children, a transform and
// components. Objects are owned by the engine; scripts hold Ref handles.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace flume {

class Engine;
class GameObject;
class Script;

// Which object of a cloned tree stands for which object of its original, for
// components whose references point into the tree they belong to.
class CloneMap {
 public:
  virtual ~CloneMap() = default;
  // The copy of `original`, or `original` itself when it lies outside the tree.
  virtual GameObject* Copy(GameObject* original) const = 0;
  // A handle into the original tree, turned to the copy's counterpart.
  template <class T>
  void Remap(Ref<T>& ref) const;
};

// Position, rotation and scale relative to the parent object.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  GameObject& gameObject() const { return owner_; }
  const std::shared_ptr<bool>& lifeToken() const;  // the owner's, so Ref<Transform> works

  Transform* parent() const;

  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRot_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  // Turns about the world up axis by the given degrees.
  void RotateAboutUp(float degrees);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  const Mat4& localToWorld() const;
  Vec3 TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
  // Grows every time the world placement of this transform changes (seen
  // from whoever reads it: changes nobody has read since are not counted
  // one by one).
  uint64_t worldVersion() const;

 private:
  friend class GameObject;
  friend class Engine;
  // `turnedInPlace`: only this transform's own rotation changed (its origin
  // and scale stand), which volumes that look the same at any turn ignore.
  void Invalidate(bool turnedInPlace = false);
  // Everything but the owner, caches included (a clone is in the state its
  // original was built in).
  void CopyStateFrom(const Transform& o);
  // Builds the local matrix now if it waits (nothing else: the world
  // placement stays as it was). A kept tree's transforms have theirs built
  // once, and every clone copies them: a freshly laid patch's placements are
  // then one product per object.
  void PrepareLocal() const;

  GameObject& owner_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable bool dirty_ = true;
  // The local matrix, rebuilt only when this transform's own values change:
  // a moving parent dirties its children's world matrices, not their locals.
  mutable Mat4 local_{1};
  mutable bool localDirty_ = true;
  // World rotation and scale, computed on demand like world_ and dropped by
  // Invalidate: volumes and scripts ask for them every frame.
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1};
  mutable bool rotDirty_ = true;
  mutable bool scaleDirty_ = true;
  uint64_t version_ = 1;
  // The version of this transform or of one below it has been read since
  // this transform was last invalidated. A transform that is wholly dirty
  // and unwatched has nothing below it that could notice another
  // invalidation, so Invalidate stops there. Watched below implies watched
  // above.
  mutable bool watched_ = false;
  // The physics world's list of this object's volumes, null for none: a new
  // version is reported to it, so that it need not ask every volume whether
  // it moved.
  void* volumes_ = nullptr;

 public:
  // Physics bookkeeping.
  void*& volumeList() { return volumes_; }
};

class Component;

// The destroy state of a tree cloned from a kept one, kept by the engine for
// the whole tree (see Engine::CloneRecord). While `held`, the stage stands for
// marks its objects would otherwise carry one by one: asked to go (every
// object of the clone in the tree), being destroyed, and, for the objects
// before `cursor` in the order of a walk, all their components going.
struct CloneTreeMarks {
  enum Stage : uint8_t { kLive, kRequested, kDying, kGone };
  Stage stage = kLive;
  bool held = false;
  uint32_t cursor = 0;
};

// True when T takes Awake, OnEnable, OnDisable and OnDestroy as Component
// has them (empty): the engine need not call them. A hook it cannot see
// (declared private or protected) counts as its own.
template <class T>
concept InheritsNoLifecycleHooks = requires {
  requires std::is_same_v<decltype(&T::Awake), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>;
};

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  // Name used in diagnostics; scripts get their class name.
  virtual std::string TypeName() const;

  // Lifecycle, called by the engine. Engine components (volumes, sound
  // sources...) use them to register; scripts override them as callbacks.
  virtual void Awake() {}      // once, the first time the object is active
  virtual void OnEnable() {}   // every time the object becomes active
  virtual void OnDisable() {}  // every time it becomes inactive (and before destruction)
  virtual void OnDestroy() {}  // once, when destroyed (only if Awake ran)

  // For the explained guard (platform/Wires.h): true the first time `wire` is
  // reported missing on this component, so a guard in a per-frame callback
  // says it once.
  bool FirstReportOfMissing(std::string_view wire);

  // A copy with the same settings and state, not yet attached to anything, or
  // null for a kind that cannot be copied (a tree with one is built anew).
  // Only components of a tree that has never come alive are cloned.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // After a whole tree is cloned: references into the original tree are
  // turned to the copies.
  virtual void RemapReferences(const CloneMap& /*map*/) {}

 public:
  Component() = default;

 protected:
  // A copy starts as a fresh component: unattached, not awoken, nothing reported.
  Component(const Component& o) : Object(o) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Script;
  std::vector<std::string> missingReported_;
  GameObject* owner_ = nullptr;
  Script* script_ = nullptr;  // this, when it is a script (set by Script; no cast needed)
  bool cloned_ = false;       // made by Clone from a kept tree
  // Its type has no lifecycle hooks of its own (set where the type is known:
  // AddComponent, and copied by a clone). A cloned tree's birth passes over
  // such components unless they are scripts, which have Start to wait for.
  bool plain_ = false;
  bool awoken_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyRequested_ = false;
  bool destroyNotified_ = false;  // OnDestroy ran
};

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t);
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  GameObject* root();
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  int siblingIndex() const;
  // Moves this object to position `index` among its siblings (clamped); 0 is
  // the first child, drawn behind the others.
  void SetSiblingIndex(int index);
  // Child by a '/'-separated path of names, e.g. "Panel/Menu/Restart".
  GameObject* FindChild(std::string_view path) const;
  // Reparent; keepWorld recomputes the local values so the world placement stays.
  void SetParent(GameObject* parent, bool keepWorld = true);
  // Full path from the scene root, names joined by '/'.
  std::string path() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->plain_ = InheritsNoLifecycleHooks<T>;
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(*c)) return Going(*c) ? nullptr : t;
    return nullptr;
  }
  template <class T>
  bool HasComponent() const { return GetComponent<T>() != nullptr; }
  // Whether c is still one of this object's components, not being destroyed.
  bool HasLiveComponent(const Component& c) const {
    for (auto& own : components_)
      if (own.get() == &c) return !Going(c);
    return false;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents<T>(out);
    return out;
  }
  // The same, appended to `out` (a list the caller keeps: no allocation).
  template <class T, class Out>
  void GetComponents(Out& out) const {
    for (auto& c : components_)
      if (auto* t = As<T>(*c); t && !Going(*c)) out.emplace_back(t);
  }
  // First T in this object or its descendants, depth-first, inactive ones included.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroy was called on this object or an ancestor; it gets no more callbacks.
  bool destroyRequested() const { return Requested(); }
  bool surviveLoads() const { return surviveLoads_; }

 private:
  friend class Engine;
  friend class Transform;
  // The component as a T, or null. A script knows it is one (every message
  // and trigger report asks), so that question needs no cast.
  template <class T>
  static T* As(Component& c) {
    if constexpr (std::is_same_v<T, Script>)
      return c.script_;
    else
      return dynamic_cast<T*>(&c);
  }
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive(bool parentActive);
  // Its cloned tree while that holds the destroy marks of its objects, else
  // null (always so outside a drop: no object then looks past the count).
  const CloneTreeMarks* HeldTree() const { return heldTrees_ != 0 && tree_ && tree_->held ? tree_ : nullptr; }
  // One of its components is being destroyed: its own mark, or all of this
  // object's at once (see componentsGoing_), or its cloned tree's mark.
  bool Going(const Component& c) const {
    if (componentsGoing_ || c.destroyRequested_) return true;
    const CloneTreeMarks* t = HeldTree();
    return t && t->stage == CloneTreeMarks::kDying && treeIndex_ < t->cursor;
  }
  // Asked to go: its own mark or its cloned tree's.
  bool Requested() const { return destroyRequested_ || HeldTree(); }
  // Its tree is being destroyed right now.
  bool Dying() const {
    if (dying_) return true;
    const CloneTreeMarks* t = HeldTree();
    return t && t->stage == CloneTreeMarks::kDying;
  }
  // Cloned trees whose marks are held by the tree instead of its objects, on
  // this thread: none most of the time, and then no object looks further.
  static inline thread_local uint32_t heldTrees_ = 0;
  // Components with lifecycle work: hooks of their own, or scripts.
  static bool Hooked(const Component& c) { return !c.plain_ || c.script_; }

  // What a walk of the tree and a destroy read come first, to share the
  // object's first cache lines with its life token: a dropped tree's objects
  // are read once each, most of them cold.
  std::vector<GameObject*> children_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool born_ = false;  // the engine has taken it into the live scene
  bool destroyRequested_ = false;
  bool dying_ = false;  // the engine is destroying its tree right now
  bool surviveLoads_ = false;
  bool cloned_ = false;  // a copy of an object of a kept tree
  bool ended_ = false;   // destroyed; its memory waits in the engine's graveyard
  // Set when a destroy passes an object none of whose components has
  // lifecycle work: they all read as being destroyed from then on, as if each
  // had been marked (their callbacks are the empty ones), without a look at
  // any of them. Cleared, marking them one by one, if a component is added.
  bool componentsGoing_ = false;
  bool addedInLife_ = false;  // cloned, with a component attached since
  // Cloned: its life token and those of the components it was cloned with
  // lie side by side (this many flags), so one write ends them all. 0: not so.
  uint16_t tokenRun_ = 0;
  // How many of its components are Hooked: switching an object without any
  // on or off, or destroying it, need not visit its components, whose
  // callbacks are the empty ones.
  uint32_t hookedComponents_ = 0;
  // Cloned from a kept tree: the clone's record and this object's place in
  // it (the order of a walk of the clone as it was made).
  CloneTreeMarks* tree_ = nullptr;
  uint32_t treeIndex_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  GameObject* parent_ = nullptr;
  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_{*this};
};

template <class T>
void CloneMap::Remap(Ref<T>& ref) const {
  T* target = ref.get();
  if (!target) return;
  if constexpr (std::is_same_v<T, GameObject>) {
    ref = Ref<T>(Copy(target));
    return;
  } else {
    GameObject& owner = target->gameObject();
    GameObject* copy = Copy(&owner);
    if (copy == &owner) return;
    if constexpr (std::is_same_v<T, Transform>) {
      ref = Ref<T>(&copy->transform());
    } else {
      // The component at the same place among the copy's components.
      const auto& from = owner.components();
      const auto& to = copy->components();
      for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == target) {
          ref = Ref<T>(dynamic_cast<T*>(to[i].get()));
          return;
        }
      ref.reset();
    }
  }
}

}  // namespace flume
