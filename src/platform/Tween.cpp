#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/TweenEngine.h"
#include "platform/PortableMath.h"

namespace flume {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseOutExpo:
      // The curve only approaches 1; the end must land exactly on it.
      return t >= 1.0f ? 1.0f : 1.0f - math::Exp2(-10.0f * t);
    case Ease::EaseOutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

namespace {

enum class Phase : uint8_t { Delayed, Running, Done };

constexpr double kEndTolerance = 1e-6;

struct Item {
  uint64_t id = 0;
  Ref<GameObject> obj;
  const GameObject* key = nullptr;  // identity of the object, for lookups only
  TweenSpec settings;
  Phase phase = Phase::Delayed;
  float delayLeft = 0;
  uint64_t startedInFrame = 0;  // a tween started during a frame begins with the next one
  double elapsed = 0;  // double and a tolerance, as waits have: summed frames land on the end
  float duration = 0;
  Vec3 from{0};
  Vec3 to{0};  // the value at the end, axes outside the subset already at their start
};

bool AxisOn(const TweenSpec& s, int axis) {
  return axis == 0 ? s.axisX : axis == 1 ? s.axisY : s.axisZ;
}

Vec3 ReadValue(const Transform& t, const TweenSpec& s) {
  switch (s.kind) {
    case TweenKind::Move:
      return s.local ? t.localPosition() : t.position();
    case TweenKind::Rotate:
      return s.local ? t.localEulerAngles() : t.eulerAngles();
    case TweenKind::Scale:
      return t.localScale();
  }
  return Vec3(0);
}

void WriteValue(Transform& t, const TweenSpec& s, const Vec3& v) {
  switch (s.kind) {
    case TweenKind::Move:
      if (s.local)
        t.SetLocalPosition(v);
      else
        t.SetPosition(v);
      break;
    case TweenKind::Rotate:
      if (s.local)
        t.SetLocalRotation(EulerToQuat(v));
      else
        t.SetRotation(EulerToQuat(v));
      break;
    case TweenKind::Scale:
      t.SetLocalScale(v);
      break;
  }
}

}  // namespace

struct TweenEngine::Impl {
  // In id order: tweens are appended with growing ids and compaction keeps
  // the order, so lookups by id are binary searches.
  std::vector<Item> items;
  uint64_t nextId = 1;
  int advancing = 0;
  size_t dead = 0;
  std::vector<std::pair<size_t, float>> starting;  // scratch of Advance: index, time left

  Item* Find(uint64_t id) {
    auto it = std::lower_bound(items.begin(), items.end(), id,
                               [](const Item& a, uint64_t v) { return a.id < v; });
    if (it == items.end() || it->id != id) return nullptr;
    return &*it;
  }

  void Kill(Item& it) {
    if (it.phase == Phase::Done) return;
    it.phase = Phase::Done;
    ++dead;
    Compact();
  }

  void Compact() {
    if (advancing > 0 || dead == 0) return;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const Item& i) { return i.phase == Phase::Done; }),
                items.end());
    dead = 0;
  }

  // The delay is over: read the start value, settle the duration, and cancel
  // the older running tweens of the same kind on the same object.
  void Begin(size_t index, GameObject& obj) {
    Item& it = items[index];
    it.phase = Phase::Running;
    it.elapsed = 0;
    const TweenSpec& s = it.settings;
    it.from = ReadValue(obj.transform(), s);
    float distanceSq = 0;
    for (int a = 0; a < 3; ++a) {
      if (!AxisOn(s, a)) {
        it.to[a] = it.from[a];
        continue;
      }
      it.to[a] = s.target[a];
      const float d = s.kind == TweenKind::Rotate ? DeltaDegrees(it.from[a], it.to[a])
                                                  : it.to[a] - it.from[a];
      distanceSq += d * d;
    }
    // Speed is per unit of straight-line distance (degrees for rotations,
    // measured the shorter way round on each axis).
    it.duration = s.speed > 0 ? std::sqrt(distanceSq) / s.speed : std::max(0.0f, s.duration);
    const uint64_t id = it.id;
    const TweenKind kind = s.kind;
    for (Item& other : items)
      if (other.id != id && other.key == &obj && other.settings.kind == kind &&
          other.phase == Phase::Running) {
        other.phase = Phase::Done;
        ++dead;
      }
  }

  // Advances a running tween; at the end sets the exact target, then sends
  // the completion message.
  void Step(size_t index, GameObject& obj, float dt) {
    Item& it = items[index];
    it.elapsed += dt;
    if (it.elapsed + kEndTolerance < it.duration) {
      WriteValue(obj.transform(), it.settings,
                 ValueAt(it, Evaluate(it.settings.ease, static_cast<float>(it.elapsed / it.duration))));
      return;
    }
    WriteValue(obj.transform(), it.settings, it.to);
    it.phase = Phase::Done;
    ++dead;
    if (it.settings.completeMessage.empty()) return;
    // The message may start tweens (growing the vector) or destroy objects:
    // take what is needed before sending, touch nothing after.
    GameObject* target = it.settings.completeTarget ? it.settings.completeTarget.get()
                         : it.settings.completeTarget.dangling() ? nullptr
                                                             : &obj;
    if (!target || target->engine().LeftWithScene(*target)) return;
    const std::string message = it.settings.completeMessage;
    target->engine().SendMessage(target, message, nullptr);
  }

  Vec3 ValueAt(const Item& it, float e) const {
    Vec3 v;
    for (int a = 0; a < 3; ++a) {
      const float d = it.settings.kind == TweenKind::Rotate ? DeltaDegrees(it.from[a], it.to[a])
                                                        : it.to[a] - it.from[a];
      v[a] = it.from[a] + d * e;
    }
    return v;
  }
};

TweenEngine::TweenEngine() : impl_(std::make_unique<Impl>()) {}
TweenEngine::~TweenEngine() = default;

uint64_t TweenEngine::Start(GameObject& obj, TweenSpec settings) {
  Impl& m = *impl_;
  const uint64_t id = m.nextId++;
  if (obj.destroyRequested()) return id;  // never runs; the handle reads as finished
  Item it;
  it.id = id;
  it.obj = Ref<GameObject>(&obj);
  it.key = &obj;
  it.delayLeft = std::max(0.0f, settings.delay);
  if (Engine* engine = Engine::CurrentOrNull()) it.startedInFrame = engine->time().frameCount;
  it.settings = std::move(settings);
  m.items.push_back(std::move(it));
  // Started between frames without a delay, a tween starts at once: it reads
  // the value the caller sees now and takes over from older ones. Started
  // during a frame, it starts in that frame's tween phase, after the running
  // ones have taken their step, so one that ends in this very frame still
  // lands on its target before the newcomer takes over.
  Engine* e = Engine::CurrentOrNull();
  const bool duringFrame = e && e->inFrame();
  if (!duringFrame && m.items.back().delayLeft <= 0 && obj.activeInHierarchy()) {
    m.Begin(m.items.size() - 1, obj);
    m.Compact();
  }
  return id;
}

void TweenEngine::Advance(float dt) {
  Impl& m = *impl_;
  ++m.advancing;
  // Tweens started by completion messages join after this pass.
  const size_t n = m.items.size();
  const uint64_t frame = Engine::CurrentOrNull() ? Engine::CurrentOrNull()->time().frameCount : 0;
  m.starting.clear();
  for (size_t i = 0; i < n; ++i) {
    Item& it = m.items[i];
    if (it.phase == Phase::Done) continue;
    GameObject* obj = it.obj.get();
    if (!obj || obj->destroyRequested() || obj->engine().LeftWithScene(*obj)) {
      it.phase = Phase::Done;
      ++m.dead;
      continue;
    }
    if (!obj->activeInHierarchy()) continue;
    if (it.phase == Phase::Delayed) {
      if (it.startedInFrame == frame) {
        // Started during this frame, whose time had already passed: its clock
        // begins now, like a wait's, and its first step is the next frame's.
        if (it.delayLeft <= 0) m.starting.push_back({i, 0.0f});
        continue;
      }
      if (dt + kEndTolerance < it.delayLeft) {
        it.delayLeft -= dt;
      } else {
        // The rest of the frame already runs the tween.
        m.starting.push_back({i, std::max(0.0f, dt - it.delayLeft)});
        it.delayLeft = 0;
      }
      continue;
    }
    m.Step(i, *obj, dt);
  }
  // Tweens whose delay ended start after the running ones have taken this
  // frame's step, so they read the value of this frame and then take over.
  for (size_t k = 0; k < m.starting.size(); ++k) {
    const auto [i, rest] = m.starting[k];
    Item& it = m.items[i];
    if (it.phase != Phase::Delayed) continue;  // cancelled by a completion message
    GameObject* obj = it.obj.get();
    if (!obj || obj->destroyRequested() || obj->engine().LeftWithScene(*obj)) {
      it.phase = Phase::Done;
      ++m.dead;
      continue;
    }
    if (!obj->activeInHierarchy()) continue;  // starts when the object is active again
    m.Begin(i, *obj);
    if (rest > 0 || it.duration <= 0) m.Step(i, *obj, rest);
  }
  --m.advancing;
  m.Compact();
}

bool TweenEngine::Running(uint64_t id) const {
  const Item* it = impl_->Find(id);
  return it && it->phase != Phase::Done && it->obj;
}

void TweenEngine::Cancel(uint64_t id) {
  if (Item* it = impl_->Find(id)) impl_->Kill(*it);
}

void TweenEngine::CancelAll(const GameObject& obj) {
  for (Item& it : impl_->items)
    if (it.key == &obj && it.phase != Phase::Done) {
      it.phase = Phase::Done;
      ++impl_->dead;
    }
  impl_->Compact();
}

bool TweenEngine::IsTweening(const GameObject& obj) const {
  for (const Item& it : impl_->items)
    if (it.key == &obj && it.phase != Phase::Done && it.obj) return true;
  return false;
}

size_t TweenEngine::count() const {
  size_t n = 0;
  for (const Item& it : impl_->items)
    if (it.phase != Phase::Done && it.obj) ++n;
  return n;
}

// ---- script-facing calls ----

bool TweenHandle::running() const {
  Engine* e = Engine::CurrentOrNull();
  return id_ != 0 && e && e->tweens().Running(id_);
}

void TweenHandle::Cancel() {
  if (Engine* e = Engine::CurrentOrNull(); e && id_ != 0) e->tweens().Cancel(id_);
}

namespace Tween {

TweenHandle Start(GameObject& obj, TweenSpec settings) {
  return TweenHandle(Engine::Current().tweens().Start(obj, std::move(settings)));
}

namespace {
TweenHandle Simple(GameObject& obj, TweenKind kind, Vec3 target, float duration, float delay,
                   Ease ease) {
  TweenSpec s;
  s.kind = kind;
  s.target = target;
  s.local = true;
  s.duration = duration;
  s.delay = delay;
  s.ease = ease;
  return Start(obj, std::move(s));
}
}  // namespace

TweenHandle MoveLocal(GameObject& obj, Vec3 target, float duration, float delay, Ease ease) {
  return Simple(obj, TweenKind::Move, target, duration, delay, ease);
}
TweenHandle RotateLocal(GameObject& obj, Vec3 eulerDegrees, float duration, float delay,
                        Ease ease) {
  return Simple(obj, TweenKind::Rotate, eulerDegrees, duration, delay, ease);
}
TweenHandle ScaleTo(GameObject& obj, Vec3 scale, float duration, float delay, Ease ease) {
  return Simple(obj, TweenKind::Scale, scale, duration, delay, ease);
}

void CancelAll(GameObject& obj) { Engine::Current().tweens().CancelAll(obj); }
bool IsTweening(const GameObject& obj) { return Engine::Current().tweens().IsTweening(obj); }

}  // namespace Tween

}  // namespace flume
