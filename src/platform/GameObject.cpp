#include "platform/GameObject.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/Engine.h"

namespace flume {

// ---- Transform ----

const std::shared_ptr<bool>& Transform::lifeToken() const { return owner_.lifeToken(); }

Transform* Transform::parent() const {
  return owner_.parent() ? &owner_.parent()->transform() : nullptr;
}

uint64_t Transform::worldVersion() const {
  for (const Transform* t = this; t && !t->watched_; t = t->parent()) t->watched_ = true;
  return version_;
}

void Transform::CopyStateFrom(const Transform& o) {
  localPos_ = o.localPos_;
  localRot_ = o.localRot_;
  localScale_ = o.localScale_;
  world_ = o.world_;
  dirty_ = o.dirty_;
  local_ = o.local_;
  localDirty_ = o.localDirty_;
  worldRot_ = o.worldRot_;
  worldScale_ = o.worldScale_;
  rotDirty_ = o.rotDirty_;
  scaleDirty_ = o.scaleDirty_;
  version_ = o.version_;
  watched_ = o.watched_;
}

void Transform::Invalidate(bool turnedInPlace) {
  // Nothing of this subtree has been computed or read since it was last
  // invalidated: it is all still marked.
  if (dirty_ && rotDirty_ && scaleDirty_ && !watched_) return;
  dirty_ = true;
  rotDirty_ = true;
  scaleDirty_ = true;
  watched_ = false;
  ++version_;
  // A volume left out by a turn in place must still hear of the next move:
  // the physics world then has this transform watched, as a read would.
  if (volumes_ && owner_.engine().physics().OnVolumesMoved(volumes_, turnedInPlace)) (void)worldVersion();
  for (GameObject* c : owner_.children()) c->transform().Invalidate();
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPos_ = p;
  localDirty_ = true;
  Invalidate();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  localDirty_ = true;
  Invalidate(true);
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  localDirty_ = true;
  Invalidate();
}

void Transform::PrepareLocal() const {
  if (!localDirty_) return;
  local_ = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
  localDirty_ = false;
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    PrepareLocal();
    const Transform* p = parent();
    world_ = p ? p->localToWorld() * local_ : local_;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  if (rotDirty_) {
    const Transform* p = parent();
    worldRot_ = p ? glm::normalize(p->rotation() * localRot_) : localRot_;
    rotDirty_ = false;
  }
  return worldRot_;
}

Vec3 Transform::lossyScale() const {
  if (scaleDirty_) {
    const Transform* p = parent();
    worldScale_ = p ? p->lossyScale() * localScale_ : localScale_;
    scaleDirty_ = false;
  }
  return worldScale_;
}

void Transform::SetPosition(const Vec3& world) {
  const Transform* p = parent();
  if (!p) {
    SetLocalPosition(world);
    return;
  }
  SetLocalPosition(Vec3(glm::inverse(p->localToWorld()) * Vec4(world, 1)));
}

void Transform::SetRotation(const Quat& world) {
  const Transform* p = parent();
  SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::RotateAboutUp(float degrees) {
  SetRotation(AngleAxis(glm::radians(degrees), Vec3(0, 1, 0)) * rotation());
}

// ---- Component ----

Transform& Component::transform() const { return owner_->transform(); }

static std::string Demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : name;
  std::free(d);
  auto pos = out.rfind("::");
  return pos == std::string::npos ? out : out.substr(pos + 2);
}

bool Component::FirstReportOfMissing(std::string_view wire) {
  for (const std::string& w : missingReported_)
    if (w == wire) return false;
  missingReported_.emplace_back(wire);
  return true;
}

std::string Component::TypeName() const { return Demangle(typeid(*this).name()); }

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() {
  if (tree_) engine_.DropRecordRef(Engine::RecordOf(tree_));
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_.roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_.roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  if (parent_) engine_.NoteTreeChanged(*parent_);  // a cloned tree's record follows no reordering
  engine_.NoteStructureChange();
  engine_.NoteLinksChange();
  list.erase(it);
  const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, this);
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::SetName(std::string n) {
  name_ = std::move(n);
  engine_.NoteStructureChange();
}

void GameObject::SetTag(std::string t) {
  tag_ = std::move(t);
  engine_.NoteStructureChange();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  engine_.SettleOutsideFrame();
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Each object's flag is its own and its parent's: when this one stays, so
  // does every one below it (a subtree that a callback is still switching
  // over is left to the walk that switches it).
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  engine_.NoteStructureChange();
  if (born_ && !Requested()) engine_.OnActiveChanged(*this, now);
  // Children may have been reparented by a callback; walk a copy, kept on a
  // stack shared by the whole walk (by index: it grows as the walk goes down).
  static thread_local std::vector<GameObject*> copies;
  const size_t first = copies.size(), n = children_.size();
  copies.insert(copies.end(), children_.begin(), children_.end());
  for (size_t i = first; i < first + n; ++i) {
    GameObject* c = copies[i];
    if (c->parent_ == this) c->RefreshActive(activeInHierarchy_);
  }
  copies.resize(first);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (Dying()) {  // a destroy callback cannot save an object of the tree going
    Diagnostic("\"" + name_ + "\" is being destroyed; it stays where it is");
    return;
  }
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world placement to keep, read before the move (nothing when the
  // caller sets the local values itself).
  Vec3 wpos{0}, wscale{1};
  Quat wrot{1, 0, 0, 0};
  if (keepWorld) {
    wpos = transform_.position();
    wrot = transform_.rotation();
    wscale = transform_.lossyScale();
  }

  // A cloned tree's record follows its root moving, not another member.
  if (tree_ && Engine::RecordOf(tree_).root != this) engine_.NoteTreeChanged(*this);
  engine_.NoteStructureChange();
  engine_.NoteLinksChange();
  GameObject* const oldParent = parent_;
  auto& oldList = parent_ ? parent_->children_ : engine_.roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  if (parent_) engine_.NoteChildRemoved(parent_, this);
  parent_ = newParent;
  (parent_ ? parent_->children_ : engine_.roots_).push_back(this);
  if (parent_) engine_.NoteChildAdded(parent_, this);

  if (keepWorld) {
    const Transform* p = transform_.parent();
    if (p) {
      transform_.localPos_ = Vec3(glm::inverse(p->localToWorld()) * Vec4(wpos, 1));
      transform_.localRot_ = glm::normalize(glm::inverse(p->rotation()) * wrot);
      const Vec3 ps = p->lossyScale();
      auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
      transform_.localScale_ = Vec3(div(wscale.x, ps.x), div(wscale.y, ps.y), div(wscale.z, ps.z));
    } else {
      transform_.localPos_ = wpos;
      transform_.localRot_ = wrot;
      transform_.localScale_ = wscale;
    }
    transform_.localDirty_ = true;
  }
  transform_.Invalidate();
  engine_.physics().OnHierarchyChanged(oldParent, parent_);
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  if (cloned_ && !addedInLife_) engine_.NoteComponentAdded(*this);
  c->owner_ = this;
  if (componentsGoing_) {  // the new one is not going yet: the others keep their mark
    for (auto& own : components_) own->destroyRequested_ = true;
    componentsGoing_ = false;
  }
  if (Hooked(*c)) ++hookedComponents_;
  if (cloned_) addedInLife_ = true;
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_.OnComponentAttached(*this, ref);
}

}  // namespace flume
