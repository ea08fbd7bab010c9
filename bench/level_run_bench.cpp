// Ten minutes of a real run, headless and as fast as the CPU allows: the
// gameplay scene "Level" for 36000 frames of 1/60 s, trace and debug log off.
// The autopilot rides, as a player would: it leans with swipes fed in as
// touches (and the key "s" to ride straight), and after a crash it taps
// through the level-failed dialog into a fresh run, so the benchmark runs its
// whole length; the crashes are a counter.
//
// Counters: the wall and CPU time and the ratio of game time to each; live
// scene objects and live patches (children of the slide container) after the
// first and the last minute, and the most of either seen after minute 1 (a
// restart reloads the scene: a count then starts over);
// peak resident memory (ru_maxrss) and resident memory after the first and
// the last minute (/proc/self/statm); the CPU time of every frame, from which
// it reports the median and the costliest frames, and apart from them the
// frames that laid a new patch ("spawn frames") and the frames that dropped
// one, and the frames right after each, each against the median. A healthy run keeps objects, patches
// and memory flat after the first minute. Per-minute samples and the run's
// exact end state go to stderr: an optimisation that keeps the game's
// behaviour leaves that end line as it was.
//
// Sounds go to a backend that only counts them: the headless runner's
// recorder keeps the latest 4096 operations, which would show as a slow rise
// of memory until it is full.
//
//   build/release/level_run_bench

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include "run/Autopilot.h"
#include "run/Session.h"
#include "core/GameManagerScript.h"
#include "core/RunState.h"
#include "core/ScoreScript.h"
#include "core/StoredSettings.h"
#include "platform/Engine.h"
#include "platform/TweenEngine.h"

namespace {

using namespace flume;

constexpr int kFps = 60;
constexpr float kDt = 1.0f / kFps;
constexpr int kFramesPerMinute = 60 * kFps;

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The clock of the per-frame times. The CPU-time clocks are system calls of
// a few microseconds here, as long as a frame; the monotonic clock is read
// without one, and on a core of its own (taskset) a frame's wall time is its
// CPU time.
double FrameClockMicros() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a frame did, beside its CPU time.
enum class FrameKind { Plain, Spawn, Drop };

struct FrameCost {
  double micros = 0;
  FrameKind kind = FrameKind::Plain;
  int index = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// The per-frame summary on stderr, and its counters.
void ReportFrames(const std::vector<FrameCost>& frames, benchmark::State& state) {
  // The frame after a lay builds the new patch's volumes in its physics
  // step: a spike there is as visible as one in the spawn frame.
  // The frames right after a drop free the dropped patch a slice at a time.
  std::vector<double> all, spawn, drop, afterSpawn, afterDrop;
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameCost& f = frames[i];
    all.push_back(f.micros);
    if (f.kind == FrameKind::Spawn) spawn.push_back(f.micros);
    if (f.kind == FrameKind::Drop) drop.push_back(f.micros);
    if (i > 0 && frames[i - 1].kind == FrameKind::Spawn && f.kind != FrameKind::Spawn) afterSpawn.push_back(f.micros);
    if (i > 0 && frames[i - 1].kind == FrameKind::Drop && f.kind == FrameKind::Plain) afterDrop.push_back(f.micros);
  }
  const double median = Percentile(all, 0.5);
  // A dropped patch is freed a slice a frame over the frames after its drop:
  // those frames' excess over the median frame, summed per drop, is what
  // freeing it costs (the first kFreeingFrames plain frames after it).
  constexpr size_t kFreeingFrames = 25;
  std::vector<double> freeing, freeingExcess;
  for (size_t d = 0; d < frames.size(); ++d) {
    if (frames[d].kind != FrameKind::Drop) continue;
    double excess = 0;
    for (size_t i = d + 1; i < frames.size() && i <= d + kFreeingFrames && frames[i].kind == FrameKind::Plain; ++i) {
      if (i > d + 1) freeing.push_back(frames[i].micros);
      excess += frames[i].micros - median;
    }
    freeingExcess.push_back(excess);
  }
  auto most = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
  std::fprintf(stderr, "frame us: median %.2f, p99 %.2f, p99.9 %.2f, max %.2f\n", median,
               Percentile(all, 0.99), Percentile(all, 0.999), most(all));
  std::fprintf(stderr, "spawn frames: %zu, median %.2f us (%.1fx the median frame), max %.2f us (%.1fx)\n",
               spawn.size(), Percentile(spawn, 0.5), Percentile(spawn, 0.5) / median, most(spawn),
               most(spawn) / median);
  std::fprintf(stderr, "frames after a spawn: %zu, median %.2f us (%.1fx), max %.2f us (%.1fx)\n",
               afterSpawn.size(), Percentile(afterSpawn, 0.5), Percentile(afterSpawn, 0.5) / median,
               most(afterSpawn), most(afterSpawn) / median);
  std::fprintf(stderr, "drop frames: %zu, median %.2f us (%.1fx), max %.2f us (%.1fx)\n", drop.size(),
               Percentile(drop, 0.5), Percentile(drop, 0.5) / median, most(drop), most(drop) / median);
  std::fprintf(stderr, "frames after a drop: %zu, median %.2f us (%.1fx), max %.2f us (%.1fx)\n",
               afterDrop.size(), Percentile(afterDrop, 0.5), Percentile(afterDrop, 0.5) / median,
               most(afterDrop), most(afterDrop) / median);
  std::fprintf(stderr, "frames 2 to %zu after a drop: median %.2f us (%.1fx); all %zu after a drop over the median frame, per drop: median %.1f us\n",
               kFreeingFrames, Percentile(freeing, 0.5), Percentile(freeing, 0.5) / median, kFreeingFrames,
               Percentile(freeingExcess, 0.5));
  std::vector<FrameCost> costliest = frames;
  const size_t shown = std::min<size_t>(8, costliest.size());
  std::partial_sort(costliest.begin(), costliest.begin() + static_cast<long>(shown), costliest.end(),
                    [](const FrameCost& a, const FrameCost& b) { return a.micros > b.micros; });
  std::fprintf(stderr, "costliest frames:");
  for (size_t i = 0; i < shown; ++i) {
    const FrameCost& f = costliest[i];
    const FrameKind before = f.index > 0 ? frames[static_cast<size_t>(f.index) - 1].kind : FrameKind::Plain;
    const char* kind = f.kind == FrameKind::Spawn  ? "spawn"
                       : f.kind == FrameKind::Drop  ? "drop"
                       : before == FrameKind::Spawn ? "after-spawn"
                       : before == FrameKind::Drop  ? "after-drop"
                                                    : "plain";
    std::fprintf(stderr, " #%d %s %.1f us (%.1fx);", f.index + 1, kind, f.micros, f.micros / median);
  }
  std::fprintf(stderr, "\n");
  state.counters["frame_median_us"] = median;
  state.counters["frame_p99_us"] = Percentile(all, 0.99);
  state.counters["spawn_frame_median_us"] = Percentile(spawn, 0.5);
  state.counters["spawn_frame_max_us"] = most(spawn);
  state.counters["spawn_max_x_median"] = most(spawn) / median;
  state.counters["after_spawn_frame_median_us"] = Percentile(afterSpawn, 0.5);
  state.counters["after_spawn_frame_max_us"] = most(afterSpawn);
  state.counters["drop_frame_max_us"] = most(drop);
  state.counters["drop_freeing_excess_us"] = Percentile(freeingExcess, 0.5);
}

class CountingAudio : public AudioBackend {
 public:
  void OnSourceOp(AudioSource&, SoundOp, const std::string&) override { ++ops; }
  void OnSourceDestroyed(AudioSource&) override {}
  void SetGlobalPause(bool) override {}
  void SetGroupVolume(AudioGroup, float) override {}
  uint64_t ops = 0;
};

struct Sample {
  size_t objects = 0;
  size_t patches = 0;
  size_t tweens = 0;
  double rssMiB = 0;
};

void BM_LevelRun(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(1)) * kFramesPerMinute;
  for (auto _ : state) {
    state.PauseTiming();
    ResetRunState();
    AppOptions options;
    options.mode = RunMode::Headless;
    options.scene = "Level";
    options.seedGiven = true;
    options.seed = static_cast<uint64_t>(state.range(0));
    options.frames = static_cast<uint64_t>(frames);  // settings in memory, no script, no trace
    options.autopilot = true;
    options.autopilotWords = "swipes";
    SessionError error;
    CountingAudio audio;
    std::unique_ptr<Session> session = Session::Create(options, {.audio = &audio}, &error);
    if (!session) {
      state.SkipWithError(error.message.c_str());
      return;
    }
    Engine& engine = session->engine();
    Debug::SetLogEnabled(false);  // as the game has it once the advert bridge has started
    engine.settings().SetInt(keys::kHelp, 1);  // the countdown, not the first-run help
    std::vector<Sample> minutes;
    size_t mostObjects = 0, mostPatches = 0, mostPatchesAfterMinute1 = 0;
    // Found again after each restart: a scene load makes them anew.
    Ref<GameObject> slide;
    Ref<GameManagerScript> manager;
    const Transform* newestPatch = nullptr;
    int patchesLaid = 0;
    size_t patchesBefore = 0;
    std::vector<FrameCost> frameCosts(static_cast<size_t>(frames));
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    for (int frame = 0; frame < frames; ++frame) {
      const double frameStart = FrameClockMicros();
      session->Step(kDt);
      FrameCost& cost = frameCosts[static_cast<size_t>(frame)];
      cost.micros = FrameClockMicros() - frameStart;
      cost.index = frame;

      if (!slide && engine.activeSceneName() == "Level") {
        slide = Objects::Find("Slide");
        if (GameObject* m = Objects::Find("GameManager")) manager = m->GetComponent<GameManagerScript>();
        if (manager) newestPatch = manager->currentSlidePatch.get();  // the scene's own
      }
      if (manager && manager->currentSlidePatch.get() != newestPatch) {
        newestPatch = manager->currentSlidePatch.get();
        ++patchesLaid;
        cost.kind = FrameKind::Spawn;
      }
      const size_t patches = slide ? slide->childCount() : 0;
      if (patches < patchesBefore && cost.kind == FrameKind::Plain) cost.kind = FrameKind::Drop;
      patchesBefore = patches;
      mostPatches = std::max(mostPatches, patches);
      if ((frame + 1) % kFramesPerMinute == 0) {
        minutes.push_back({engine.liveObjectCount(), patches, engine.tweens().count(), ResidentMiB()});
      } else if (frame >= kFramesPerMinute) {
        mostObjects = std::max(mostObjects, engine.liveObjectCount());
        mostPatchesAfterMinute1 = std::max(mostPatchesAfterMinute1, patches);
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;

    state.PauseTiming();
    const double gameSeconds = engine.time().time;
    std::fprintf(stderr, "minute  objects  patches  tweens  rss MiB\n");
    for (size_t m = 0; m < minutes.size(); ++m)
      std::fprintf(stderr, "%6zu  %7zu  %7zu  %6zu  %7.2f\n", m + 1, minutes[m].objects,
                   minutes[m].patches, minutes[m].tweens, minutes[m].rssMiB);
    // Where the run ended, exactly: an optimisation that keeps the game's
    // behaviour leaves this line as it was.
    if (GameObject* player = Objects::FindWithTag("Player")) {
      const Vec3 p = player->transform().position();
      const auto* score = manager ? manager->scoreScript.get() : nullptr;
      std::fprintf(stderr, "end: rider at (%.9g, %.9g, %.9g), score %.9g, speed %.9g\n", p.x, p.y, p.z,
                   score ? score->score : 0.0f,
                   player->GetComponent<PathMover>() ? player->GetComponent<PathMover>()->GetSpeed() : 0.0f);
    }
    ReportFrames(frameCosts, state);
    const Sample first = minutes.front(), last = minutes.back();
    state.counters["wall_s"] = wall;
    state.counters["x_realtime"] = gameSeconds / wall;
    state.counters["cpu_s"] = cpu;
    state.counters["x_realtime_cpu"] = gameSeconds / cpu;
    state.counters["game_s"] = gameSeconds;
    state.counters["objects_min1"] = static_cast<double>(first.objects);
    state.counters["objects_last"] = static_cast<double>(last.objects);
    state.counters["objects_most_after_min1"] = static_cast<double>(mostObjects);
    state.counters["patches_min1"] = static_cast<double>(first.patches);
    state.counters["patches_last"] = static_cast<double>(last.patches);
    state.counters["patches_most"] = static_cast<double>(mostPatches);
    state.counters["patches_most_after_min1"] = static_cast<double>(mostPatchesAfterMinute1);
    state.counters["rss_min1_MiB"] = first.rssMiB;
    state.counters["rss_last_MiB"] = last.rssMiB;
    state.counters["maxrss_MiB"] = PeakResidentMiB();
    const AutopilotStats& pilot = session->autopilot()->stats();
    state.counters["patches_laid"] = patchesLaid;
    state.counters["rides"] = pilot.rides;
    state.counters["crashes"] = pilot.crashes;
    state.counters["hits_thrown_aside"] = pilot.shrugged;
    state.counters["powerups"] = pilot.powerups;
    state.counters["lean_changes"] = pilot.leanInputs;
    state.counters["swipes"] = pilot.swipes;
    state.counters["sound_ops"] = static_cast<double>(audio.ops);
    session.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelRun)->Args({1, 10})->ArgNames({"seed", "minutes"})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
