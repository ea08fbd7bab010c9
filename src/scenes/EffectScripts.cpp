/*
 * Three scripts animate their object's local transform from elapsed game time, and the splash also
 * fades its whole subtree and books its own destruction.
 */
#include "scenes/EffectScripts.h"

#include <algorithm>
#include <cmath>

#include "platform/Render.h"
#include "platform/PortableMath.h"

namespace flume {

void SpinScript::Update() {
  Transform& t = transform();
  const Quat turn = turn_(Vec3(0, degreesPerSecond * Time::deltaTime(), 0));
  t.SetLocalRotation(t.localRotation() * turn);
}

void SplashEffectScript::Start() {
  if (!scheduled_) {
    scheduled_ = true;
    Objects::Destroy(&gameObject(), lifetime);
  }
}

void SplashEffectScript::Update() {
  age_ += Time::deltaTime();
  // A lifetime of zero or less counts as finished, so nothing divides by zero.
  const float f = lifetime > 0 ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
  // Ease-out: at f = 0.5 with growth 1.6, s is 1 + 0.6 * 0.75 = 1.45, past the halfway 1.3.
  const float s = 1 + (growth - 1) * (1 - (1 - f) * (1 - f));
  transform().SetLocalScale(Vec3(s));
  // Fade every part of the splash.
  std::vector<GameObject*> stack{&gameObject()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (auto* r = o->GetComponent<MeshRenderer>())
      for (Material& m : r->materials) m.color.w = 0.85f * (1 - f);
    for (GameObject* c : o->children()) stack.push_back(c);
  }
}

void PulseScript::Start() { base_ = transform().localScale(); }

void PulseScript::Update() {
  t_ += Time::deltaTime();
  const float k = 1 + amount * math::Sin(t_ * speed + phase);
  // Height takes half the swing: k = 1.18 scales y by 1.09.
  transform().SetLocalScale(base_ * Vec3(k, 1 + (k - 1) * 0.5f, k));
}

}  // namespace flume
