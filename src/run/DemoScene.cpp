// The engine demo scene "Demo": a rider loops round a track on a path mover,
// switching paths when it meets the trigger volumes at either end; a ticker
// writes a debug line every second from a timed sequence; a beacon pulses with
// tweens that chain through their completion message; music plays, and a
// button counts its clicks (label, setting, click sound). Keys and touches are
// echoed into the log, and an "AdEmpty" object echoes what the Android side
// sends. It is what a headless run shows before the game's scenes exist, and
// the example of docs/automation.md.

#include "run/DemoScene.h"

#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PortableMath.h"

namespace flume {

namespace {

std::string Fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::shared_ptr<const Mesh> BoxMesh() {
  static std::shared_ptr<const Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    // Six faces, four vertices each, outward normals.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
      const Vec3 a = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
      const Vec3 u = glm::cross(n, a), v = glm::cross(n, u);
      const auto base = static_cast<uint32_t>(m->positions.size());
      const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const Vec2& c : corners) {
        m->positions.push_back(0.5f * (n + c.x * u + c.y * v));
        m->normals.push_back(n);
        m->uvs.push_back(0.5f * (c + Vec2(1)));
      }
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    return std::shared_ptr<const Mesh>(std::move(m));
  }();
  return mesh;
}

GameObject* Box(const std::string& name, GameObject* parent, Vec3 pos, Vec3 scale, Vec4 color) {
  GameObject* o = Objects::Create(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = BoxMesh();
  r->material().color = color;
  return o;
}

// ---- scripts ----

// Writes "Demo: tick N" every second of game time.
class DemoTicker : public Script {
 public:
  void Start() override { StartSequence(Tick()); }

 private:
  Sequence Tick() {
    for (int n = 1;; ++n) {
      co_await Wait(1);
      Debug::Log("Demo: tick " + std::to_string(n));
    }
  }
};

// Scales its object up and down; each tween's completion starts the next.
class DemoPulse : public Script {
 public:
  void Start() override { Pulse(); }
  void Pulse() {
    grow_ = !grow_;
    TweenSpec tween;
    tween.kind = TweenKind::Scale;
    tween.target = Vec3(grow_ ? 1.6f : 1.0f);
    tween.duration = 0.75f;
    tween.ease = grow_ ? Ease::EaseOutBack : Ease::Linear;
    tween.completeMessage = "Pulse";
    Tween::Start(gameObject(), tween);
  }
  const MessageTable& Messages() const override {
    static const MessageTable t{On("Pulse", &DemoPulse::Pulse)};
    return t;
  }

 private:
  bool grow_ = false;
};

// Rides the track: out along one half, back along the other, switching
// paths when its volume meets the trigger at either end.
class DemoRider : public Script {
 public:
  Ref<GameObject> outbound, inbound;

  void Start() override {
    mover_ = GetMover();
    mover_->SetPath(outbound.get());
    mover_->StartMoving();
    onOutbound_ = true;
  }
  void OnTriggerEnter(GameObject& other) override {
    const bool east = other.name() == "Switch East";
    if (east == onOutbound_) {
      onOutbound_ = !east;
      if (!east) ++laps_;
      Debug::Log("Demo: trigger " + other.name() + " met; taking the " +
                 (east ? "inbound" : "outbound") + " path (lap " + std::to_string(laps_ + 1) + ")");
      mover_->SetPath(east ? inbound.get() : outbound.get());
    }
  }

 private:
  PathMover* GetMover() { return gameObject().GetComponent<PathMover>(); }
  PathMover* mover_ = nullptr;
  bool onOutbound_ = true;
  int laps_ = 0;
};

// Logs the keys going down and the first finger's phases, and names a swipe
// when the finger lifts far enough from where it went down.
class DemoInputEcho : public Script {
 public:
  void Update() override {
    for (const std::string& k : Engine::Current().input().keysDown) Debug::Log("Demo: key " + k);
    if (Input::touchCount() == 0) return;
    const Touch t = Input::GetTouch(0);
    const std::string at = " at (" + Fmt(t.position.x) + ", " + Fmt(t.position.y) + ")";
    switch (t.phase) {
      case TouchPhase::Began:
        down_ = t.position;
        Debug::Log("Demo: touch began" + at);
        break;
      case TouchPhase::Moved:
        Debug::Log("Demo: touch moved" + at);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended: {
        Debug::Log("Demo: touch ended" + at);
        const Vec2 d = t.position - down_;
        if (glm::length(d) >= 50) {
          const char* dir = std::abs(d.x) > std::abs(d.y) ? (d.x < 0 ? "left" : "right")
                                                          : (d.y > 0 ? "up" : "down");
          Debug::Log(std::string("Demo: swipe ") + dir);
        }
        break;
      }
      case TouchPhase::Canceled:
        Debug::Log("Demo: touch cancelled" + at);
        break;
    }
  }

 private:
  Vec2 down_{0};
};

// Stands where the game's advert bridge stands, to show what arrives from
// the Android side.
class DemoAndroidEcho : public Script {
 public:
  void ChangePlatform(const std::string& text) { Debug::Log("Demo: Android ChangePlatform \"" + text + "\""); }
  void ReceiveRewardFromAndroid(const std::string& text) {
    Debug::Log("Demo: Android ReceiveRewardFromAndroid \"" + text + "\"");
  }
  const MessageTable& Messages() const override {
    static const MessageTable t{On("ChangePlatform", &DemoAndroidEcho::ChangePlatform),
                                On("ReceiveRewardFromAndroid", &DemoAndroidEcho::ReceiveRewardFromAndroid)};
    return t;
  }
};

// A waypoint path: a child per point, in order.
GameObject* PathObject(const std::string& name, GameObject* parent, float fromDeg, float toDeg,
                       int steps, float radius) {
  GameObject* path = Objects::Create(name, parent);
  for (int i = 0; i <= steps; ++i) {
    const float a = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180;
    GameObject* w = Objects::Create("Waypoint " + std::to_string(i), path);
    w->transform().SetLocalPosition(Vec3(radius * math::Cos(a), 0, radius * math::Sin(a)));
    Box("Marker", w, Vec3(0, -0.45f, 0), Vec3(0.3f, 0.1f, 0.3f), Vec4(0.95f, 0.95f, 0.9f, 1));
  }
  return path;
}

GameObject* Trigger(const std::string& name, GameObject* parent, Vec3 pos) {
  GameObject* o = Box(name, parent, pos, Vec3(0.3f, 3, 3), Vec4(1, 0.8f, 0.2f, 0.35f));
  o->GetComponent<MeshRenderer>()->material().transparent = true;
  auto* c = o->AddComponent<Collider>();
  c->isTrigger = true;
  return o;
}

GameObject* Label(const std::string& name, GameObject* parent, const std::string& text, Vec2 pos,
                  float fontSize) {
  GameObject* o = Objects::Create(name, parent);
  o->transform().SetLocalPosition(Vec3(pos, 0));
  o->AddComponent<UIRect>()->size = Vec2(1000, fontSize * 1.5f);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  return o;
}

void BuildDemo() {
  constexpr float kRadius = 10;

  GameObject* cam = Objects::Create("Main Camera");
  cam->SetTag("MainCamera");
  // Far enough back that a portrait screen shows the whole track.
  cam->transform().SetLocalPosition(Vec3(0, 28, -23));
  cam->transform().SetLocalEulerAngles(Vec3(50, 0, 0));
  cam->AddComponent<Camera>();

  GameObject* sun = Objects::Create("Sun");
  sun->transform().SetLocalEulerAngles(Vec3(50, 330, 0));
  sun->AddComponent<DirectionalLight>();

  Box("Ground", nullptr, Vec3(0, -0.6f, 0), Vec3(30, 0.2f, 30), Vec4(0.45f, 0.7f, 0.4f, 1))
      ->GetComponent<MeshRenderer>()
      ->material()
      .texture = "grass";

  // The track: two half circles meeting at the switches, each running a
  // little past the far switch so that the rider always meets it.
  GameObject* track = Objects::Create("Track");
  GameObject* outbound = PathObject("Outbound", track, 180, -20, 8, kRadius);
  GameObject* inbound = PathObject("Inbound", track, 0, -200, 8, kRadius);
  Trigger("Switch East", track, Vec3(kRadius, 0, 0));
  Trigger("Switch West", track, Vec3(-kRadius, 0, 0));

  GameObject* rider = Objects::Create("Rider");
  rider->transform().SetLocalPosition(Vec3(-kRadius, 0, 0));
  rider->AddComponent<KinematicBody>();
  auto* mover = rider->AddComponent<PathMover>();
  mover->speed = 6;
  mover->moveToPath = true;
  auto* riderScript = rider->AddComponent<DemoRider>();
  riderScript->outbound = outbound;
  riderScript->inbound = inbound;
  GameObject* body = Box("Body", rider, Vec3(0), Vec3(1), Vec4(0.9f, 0.3f, 0.25f, 1));
  auto* vol = body->AddComponent<Collider>();
  vol->shape = VolumeShape::Sphere;
  vol->radius = 0.5f;

  Box("Beacon", nullptr, Vec3(0, 0.5f, 0), Vec3(1), Vec4(0.3f, 0.6f, 1, 1))->AddComponent<DemoPulse>();

  Objects::Create("Ticker")->AddComponent<DemoTicker>();
  Objects::Create("Input Echo")->AddComponent<DemoInputEcho>();
  Objects::Create(kDemoAndroidReceiver)->AddComponent<DemoAndroidEcho>();

  GameObject* music = Objects::Create("Music");
  auto* src = music->AddComponent<AudioSource>();
  src->clip = "menu_music";
  src->loop = true;
  src->volume = 0.5f;
  src->playOnAwake = true;
  auto* clickSound = Objects::Create("ButtonSound")->AddComponent<AudioSource>();
  clickSound->clip = "click";

  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  Label("Title", canvas, "Flume engine demo", Vec2(0, 820), 80);
  GameObject* count = Label("Clicks", canvas, "Clicks: 0", Vec2(0, 680), 60);

  GameObject* play = Objects::Create("Play", canvas);
  play->transform().SetLocalPosition(Vec3(0, -700, 0));
  play->AddComponent<UIRect>()->size = Vec2(420, 160);
  play->AddComponent<Image>()->sprite = "button_green";
  auto* button = play->AddComponent<Button>();
  Label("Label", play, "Play", Vec2(0), 70);

  Ref<Text> countText(count->GetComponent<Text>());
  Ref<AudioSource> clickRef(clickSound);
  button->AddPressHandler([] { Debug::Log("Demo: Play pressed"); });
  button->AddReleaseHandler([] { Debug::Log("Demo: Play released"); });
  button->AddClickHandler([countText, clickRef] {
    const int clicks = Settings::GetInt(kDemoClicksKey) + 1;
    Settings::SetInt(kDemoClicksKey, clicks);
    if (countText) countText->text = "Clicks: " + std::to_string(clicks);
    if (clickRef) clickRef->PlayOneShot("click");
    Debug::Log("Demo: Play clicked (" + std::to_string(clicks) + ")");
  });
}

}  // namespace

void RegisterDemoScene() { Scenes::Register(kDemoSceneName, kDemoSceneIndex, BuildDemo); }

}  // namespace flume
