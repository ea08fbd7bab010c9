// One engine frame under a load like a busy run: 1000 active objects each
// with a trivial every-frame script, 100 running timed sequences, 50 running
// tweens, and a kinematic body with two volumes moving at 30 units/s through
// a line of 300 trigger volumes. The time per iteration is the time of one
// frame; the budget of a 60-Hz frame is 16.7 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/TweenEngine.h"

namespace {

using namespace flume;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kScripts = 1000;
constexpr int kSequences = 100;
constexpr int kTweens = 50;
constexpr int kTriggers = 300;
constexpr float kTriggerSpacing = 2;
constexpr float kSpeed = 30;

uint64_t g_updates = 0, g_resumes = 0, g_triggers = 0;

struct Counter : Script {
  void Update() override { ++g_updates; }
};

struct Sequencer : Script {
  int count = 0;
  void Start() override {
    for (int i = 0; i < count; ++i) StartSequence(Loop(0.05 * (1 + i % 5)));
  }
  Sequence Loop(double wait) {
    for (;;) {
      co_await Wait(wait);
      ++g_resumes;
    }
  }
};

// Carries the body to and fro along the line of triggers (turning round
// rather than jumping back, which would sweep through every trigger at once).
struct Rider : Script {
  float direction = 1;
  void Update() override {
    Vec3 p = transform().localPosition();
    p.x += direction * kSpeed * Time::deltaTime();
    if (p.x > kTriggers * kTriggerSpacing) direction = -1;
    if (p.x < -kTriggerSpacing) direction = 1;
    transform().SetLocalPosition(p);
  }
  void OnTriggerEnter(GameObject&) override { ++g_triggers; }
};

struct Scene {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(EngineConfig{});

  Scene() {
    engine->BeginBuild();
    GameObject* crowd = Objects::Create("Crowd");
    for (int i = 0; i < kScripts; ++i)
      Objects::Create("Walker " + std::to_string(i), crowd)->AddComponent<Counter>();
    Objects::Create("Sequences")->AddComponent<Sequencer>()->count = kSequences;

    GameObject* line = Objects::Create("Triggers");
    for (int i = 0; i < kTriggers; ++i) {
      GameObject* t = Objects::Create("Trigger " + std::to_string(i), line);
      t->transform().SetLocalPosition(Vec3(i * kTriggerSpacing, 0, 0));
      auto* c = t->AddComponent<Collider>();
      c->size = Vec3(0.2f, 3, 3);
      c->isTrigger = true;
    }
    GameObject* rider = Objects::Create("Rider");
    rider->transform().SetLocalPosition(Vec3(-kTriggerSpacing, 0, 0));
    rider->AddComponent<KinematicBody>();
    rider->AddComponent<Rider>();
    auto* ball = Objects::Create("Ball", rider)->AddComponent<Collider>();
    ball->shape = VolumeShape::Sphere;
    ball->radius = 0.5f;
    GameObject* boardObj = Objects::Create("Board", rider);
    boardObj->transform().SetLocalPosition(Vec3(0, -0.5f, 0));
    boardObj->AddComponent<Collider>()->size = Vec3(1.2f, 0.2f, 2);

    GameObject* movers = Objects::Create("Tweened");
    for (int i = 0; i < kTweens; ++i) {
      GameObject* o = Objects::Create("Tweened " + std::to_string(i), movers);
      // Long enough to run through the whole measurement.
      Tween::MoveLocal(*o, Vec3(i, 100, 0), 1e6f);
    }
    engine->EndBuild();
    engine->Frame(kDt);  // starts, first physics step
  }
};

void BM_EngineFrame(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 60; ++i) scene.engine->Frame(kDt);
  g_updates = g_resumes = g_triggers = 0;
  const size_t tweensRunning = scene.engine->tweens().count();
  for (auto _ : state) scene.engine->Frame(kDt);
  const double frames = static_cast<double>(state.iterations());
  state.counters["updates/frame"] = g_updates / frames;
  state.counters["resumes/frame"] = g_resumes / frames;
  state.counters["triggers/frame"] = g_triggers / frames;
  state.counters["tweens"] = static_cast<double>(tweensRunning);
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
