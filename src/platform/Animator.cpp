/*
 * Moves, turns and fades target objects towards the poses of the first state whose conditions
 * hold. The animator is registered with the engine from Awake() until OnDestroy(). Each Advance()
 * picks a state with Match(), has Enter() record the starting values if the state is new, then
 * lets Apply() write the mix until the blend is complete. Entry i of blendFrom_ belongs to pose i
 * of the current state.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/UI.h"

namespace flume {

namespace {

// An image wins over a renderer, and a renderer's first material speaks for the rest. When there
// is nothing to read, `alpha` is left alone, so the caller's default of 1 stays in Enter().
bool ReadAlpha(const GameObject& obj, float& alpha) {
  if (auto* img = obj.GetComponent<Image>()) {
    alpha = img->color.w;
    return true;
  }
  if (auto* r = obj.GetComponent<MeshRenderer>(); r && !r->materials.empty()) {
    alpha = r->materials.front().color.w;
    return true;
  }
  return false;
}

// Looks for components in the same order as ReadAlpha(), but sets every material, so materials
// with different alphas all take one value at the first write.
void WriteAlpha(GameObject& obj, float alpha) {
  if (auto* img = obj.GetComponent<Image>()) {
    img->color.w = alpha;
    return;
  }
  if (auto* r = obj.GetComponent<MeshRenderer>())
    for (Material& m : r->materials) m.color.w = alpha;
}

}  // namespace

const std::pair<std::string, bool>* Animator::Find(const std::string& name) const {
  for (const auto& p : params_)
    if (p.first == name) return &p;
  return nullptr;
}

std::pair<std::string, bool>* Animator::Find(const std::string& name) {
  // as_const selects the const overload; without it this function would call itself forever.
  return const_cast<std::pair<std::string, bool>*>(std::as_const(*this).Find(name));
}

void Animator::AddParameter(const std::string& name, bool initial) {
  if (auto* p = Find(name))
    p->second = initial;
  else
    params_.emplace_back(name, initial);
}

void Animator::SetBool(const std::string& name, bool value) {
  if (auto* p = Find(name)) p->second = value;
}

bool Animator::GetBool(const std::string& name) const {
  const auto* p = Find(name);
  return p && p->second;
}

void Animator::Awake() { gameObject().engine().RegisterAnimator(this); }

void Animator::OnDestroy() { gameObject().engine().UnregisterAnimator(this); }

// An undeclared parameter reads as false and so meets a condition that asks for false. A state
// without conditions matches whenever it is reached, so states listed after it are never chosen.
const AnimatorState* Animator::Match() const {
  for (const AnimatorState& s : states) {
    const bool all = std::all_of(s.conditions.begin(), s.conditions.end(),
                                 [&](const auto& c) { return GetBool(c.first) == c.second; });
    if (all) return &s;
  }
  return nullptr;
}

void Animator::Enter(const AnimatorState& s) {
  current_ = s.name;
  // Kept as an index because it stays usable if states reallocates, and it tells apart two states
  // that share a name.
  currentIndex_ = &s - states.data();
  blendElapsed_ = 0;
  blendDone_ = false;
  // The blend starts from wherever the targets are now, mid-blend included.
  blendFrom_.assign(s.poses.size(), Blend{});
  for (size_t i = 0; i < s.poses.size(); ++i) {
    GameObject* t = s.poses[i].target.get();
    if (!t) continue;
    Blend& b = blendFrom_[i];
    b.fromPos = t->transform().localPosition();
    b.fromRot = t->transform().localRotation();
    b.fromEuler = t->transform().localEulerAngles();
    ReadAlpha(*t, b.fromAlpha);
  }
}

void Animator::Apply(const AnimatorState& s, float t) {
  // At the end the pose's own values are written, not a mix that rounding could leave slightly
  // off.
  const bool end = t >= 1;
  for (size_t i = 0; i < s.poses.size() && i < blendFrom_.size(); ++i) {
    const AnimatorPose& pose = s.poses[i];
    GameObject* obj = pose.target.get();
    if (!obj) continue;
    const Blend& b = blendFrom_[i];
    // Only the properties the pose names are written; the rest stay the scripts'.
    if (pose.localPosition)
      obj->transform().SetLocalPosition(end ? *pose.localPosition
                                            : glm::mix(b.fromPos, *pose.localPosition, t));
    if (pose.localEulerAngles) {
      const Quat to = EulerToQuat(*pose.localEulerAngles);
      obj->transform().SetLocalRotation(end ? to : Slerp(b.fromRot, to, t));
    }
    if (pose.alpha) WriteAlpha(*obj, end ? *pose.alpha : b.fromAlpha + (*pose.alpha - b.fromAlpha) * t);
  }
}

void Animator::Advance(float dt) {
  const AnimatorState* s = Match();
  if (!s) return;  // no state holds: the targets are left as they are
  // Frames in which no state matched don't reset this: if the same state matches again, its blend
  // resumes where it stopped, or stays done, without a new Enter().
  if (!started_ || &*s - states.data() != currentIndex_) {
    started_ = true;
    Enter(*s);
  }
  if (blendDone_) return;
  blendElapsed_ += dt;
  // With a blendTime of 0.25 and frames of 0.1 s, t runs 0.4, 0.8, then 1.2 cut to 1. A blendTime
  // of zero or less reaches the pose in one step and avoids the division.
  const float t = s->blendTime > 0 ? std::min(1.0f, blendElapsed_ / s->blendTime) : 1.0f;
  Apply(*s, t);
  // Once the pose is reached the animator stops writing, so a script may move
  // the same properties until the next state change.
  if (t >= 1) blendDone_ = true;
}

}  // namespace flume
