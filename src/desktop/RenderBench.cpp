/*
 * Plays a session under the autopilot, times each frame and prints the figures beside the cost of
 * two trivial kinds of frame drawn in the same window. The order matters: the window finishes its
 * start-up, the floor is measured, the session runs, the floor is measured again and only then are
 * the statistics made. The render callback leaves its duration in a variable that the frame
 * callback clears before each step and reads after it. A nonzero result means no figures were
 * printed; missing the target still returns 0.
 */
#include "desktop/RenderBench.h"

#include "desktop/GlUtil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <SDL.h>

#include "run/Autopilot.h"
#include "run/RunSession.h"
#include "desktop/BenchReport.h"
#include "desktop/DesktopWindow.h"
#include "desktop/RenderFloor.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultBenchSeconds = 60;
constexpr double kTargetP99Ms = 16.7;
// Floor frames measured before and after the run, in the same window.
constexpr int kFloorFrames = 300;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int RunRenderBench(const AppOptions& given, DesktopWindow& window) {
  if (std::string why; !window.FinishStartUp(&why)) {
    Diagnostic(why);
    return 1;
  }
  AppOptions options = given;
  if (options.scene.empty()) options.scene = "Level";
  // The default length applies only when neither limit was given: a run asked for 500 frames keeps
  // just that limit.
  if (options.seconds <= 0 && options.frames == 0) options.seconds = kDefaultBenchSeconds;
  // Without a given seed the run uses a fixed one, so that repeated measurements can be compared.
  if (!given.seedGiven) {
    options.seedGiven = true;
    options.seed = 1;
  }
  // The player's own settings are not touched by a measurement.
  options.settingsPath.clear();
  // The autopilot rides (and, after a crash, restarts through the dialogs
  // as a player would), so the benchmark runs its whole length.
  options.autopilot = true;

  SessionBackends backends;
  backends.capture = &window.capture();
  Clock::duration renderTime{};
  AutopilotStats pilot;  // taken from the session when the run ends
  const auto dt = static_cast<float>(options.dt);
  int w = 0, h = 0;
  // Read once and used for both the floor and the session's input, so the figures assume that the
  // size does not change during the run.
  window.DrawableSize(&w, &h);

  RenderFloor floor;
  if (!floor.Init()) {
    Diagnostic("the render floor's shader does not build");
    return 1;
  }
  std::vector<FloorFrame> clearFloor, quadFloor;
  // Both calls append to the same two vectors, so the summary covers the frames from before and
  // after the run together.
  auto measureFloor = [&] {
    auto swap = [&] { window.Swap(); };
    for (const FloorFrame& f : floor.Measure(FloorKind::Clear, w, h, kFloorFrames, swap)) clearFloor.push_back(f);
    for (const FloorFrame& f : floor.Measure(FloorKind::Quad, w, h, kFloorFrames, swap)) quadFloor.push_back(f);
  };
  measureFloor();
  std::vector<FrameSample> frames;
  bool interrupted = false;

  RunLoop loop;
  loop.what = "the benchmark";
  loop.setup = [&](Session& session) {
    Engine& engine = session.engine();
    // Straight to the countdown: the first-run help pages are not what is measured.
    engine.settings().SetInt("Help", 1);

    // `engine` is a local reference of the setup callback, so its address is captured by value.
    // The window and renderTime outlive the session and can be captured by reference.
    engine.onRender = [&window, &renderTime, e = &engine] {
      const auto t0 = Clock::now();
      window.Render(*e);
      // Waits for the GPU, so the time covers the drawing itself and not just the queueing of
      // commands.
      glFinish();
      renderTime = Clock::now() - t0;
    };
  };
  loop.frame = [&](Session& session) {
    // SDL turns Ctrl-C and SIGTERM into a quit event; the run reads no other
    // events, so it looks for that one or it could only be killed.
    if (SDL_QuitRequested()) {
      // The flag tells this end from a normal one once RunSession has returned.
      interrupted = true;
      return false;
    }
    Engine& engine = session.engine();
    InputFrame in;
    in.screenSize = Vec2(w, h);
    engine.SetInput(in);
    FrameSample f;
    f.timeS = engine.time().unscaledTime;
    const size_t objectsBefore = engine.liveObjectCount();
    // Cleared so that a step which draws nothing reports 0 and not the previous frame's time.
    renderTime = {};
    const auto t0 = Clock::now();
    const bool more = session.Step(dt);
    const auto t1 = Clock::now();
    f.frameMs = Ms(t1 - t0);
    f.drawMs = Ms(renderTime);
    f.draws = window.sceneStats().drawCalls + window.uiStats().drawCalls;
    // Each UI quad is two triangles: 1000 in the scene and 50 quads make 1100.
    f.triangles = window.sceneStats().triangles + 2 * window.uiStats().quads;
    f.renderScale = window.renderScale();
    // Written as a sum because the counts are unsigned: going from 100 objects to 90, a
    // subtraction would wrap to a huge number and pass for a spawn.
    f.spawn = engine.liveObjectCount() >= objectsBefore + kSpawnObjects;
    // The swap may wait for the display, so it is timed apart and kept out of frameMs.
    const auto t2 = Clock::now();
    window.Swap();
    f.swapMs = Ms(Clock::now() - t2);
    frames.push_back(f);
    // Copied on the last step, while the session still exists; the figures are printed after it
    // has ended.
    if (!more) pilot = session.autopilot()->stats();
    return more;
  };
  if (const int code = RunSession(options, backends, loop); code != 0) return code;
  if (interrupted) {
    // A run cut short is not the benchmark: no figures that could pass for it.
    Diagnostic("the render benchmark was interrupted after " + std::to_string(frames.size()) +
               " frames; no figures");
    return 1;
  }
  // The second measurement lets the floor reflect a machine that grew slower or faster during the
  // run.
  measureFloor();
  if (!options.benchCsvPath.empty()) {
    std::string csvError;
    // A file that cannot be written is reported, but the figures are still printed.
    if (!WriteFrameCsv(options.benchCsvPath, frames, &csvError)) Diagnostic(csvError);
  }
  if (frames.empty()) {
    Diagnostic("the benchmark ran no frames");
    return 1;
  }

  std::vector<double> frameMs, drawMs, draws, tris, scales;
  for (const FrameSample& f : frames) {
    frameMs.push_back(f.frameMs);
    drawMs.push_back(f.drawMs);
    draws.push_back(f.draws);
    tris.push_back(static_cast<double>(f.triangles));
    scales.push_back(f.renderScale);
  }
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
  };
  const double median = Percentile(frameMs, 50), p99 = Percentile(frameMs, 99);
  const FloorSummary fl = SummariseFloor(clearFloor, quadFloor);

  std::printf("render benchmark: scene %s, %dx%d, %zu frames of %.4f s, %s\n", options.scene.c_str(), w, h,
              frames.size(), options.dt, window.rendererName().c_str());
  std::printf("frame time (ms): median %.2f, p99 %.2f, max %.2f (drawing alone: median %.2f, p99 %.2f)\n", median,
              p99, Percentile(frameMs, 100), Percentile(drawMs, 50), Percentile(drawMs, 99));
  std::printf("floor of this run (ms): clear median %.2f; one textured quad median %.2f, p99 %.2f; "
              "frame median / quad median: %.2f\n",
              fl.clearMedianMs, fl.quadMedianMs, fl.quadP99Ms, fl.quadMedianMs > 0 ? median / fl.quadMedianMs : 0);
  std::printf("draw calls per frame: mean %.0f, max %.0f; triangles per frame: mean %.0f, max %.0f\n", mean(draws),
              Percentile(draws, 100), mean(tris), Percentile(tris, 100));
  std::printf("render scale of the 3D pass: %s, mean %.2f, min %.2f\n",
              options.renderScale > 0 ? "fixed" : "adaptive", mean(scales), Percentile(scales, 0));
  const SpawnSummary sp = SummariseSpawns(frames);
  std::printf("spawn frames (%zu or more new objects): %zu, frame time median %.2f ms, max %.2f ms "
              "(other frames: median %.2f ms)\n",
              kSpawnObjects, sp.count, sp.medianMs, sp.maxMs, sp.otherMedianMs);
  // What the slowest frames have in common: their share of the run and their load.
  std::vector<size_t> order(frames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts frame numbers, not times, so that the triangles and draw calls of the same frames can be
  // looked up. Times of 5, 9 and 7 ms give the order 1, 2, 0.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frameMs[a] > frameMs[b]; });
  // 3600 frames give 36. A run of fewer than 100 still takes one, which also keeps the divisions
  // below from dividing by zero.
  const size_t slowest = std::max<size_t>(1, order.size() / 100);
  double slowTris = 0, slowDraws = 0;
  for (size_t i = 0; i < slowest; ++i) {
    slowTris += tris[order[i]];
    slowDraws += draws[order[i]];
  }
  // A frame of exactly the target time is not over it, in line with the verdict below, where p99
  // equal to the target counts as met.
  const auto over = std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > kTargetP99Ms; });
  std::printf("slowest 1%% of frames: triangles mean %.0f, draw calls mean %.0f; frames over %.1f ms: %td\n",
              slowTris / static_cast<double>(slowest), slowDraws / static_cast<double>(slowest), kTargetP99Ms, over);
  std::printf("autopilot: %d rides, %d crashes, %d hits thrown aside by a power-up, %d lean inputs\n", pilot.rides,
              pilot.crashes, pilot.shrugged, pilot.leanInputs);
  std::printf("p99 target %.1f ms: %s\n", kTargetP99Ms, p99 <= kTargetP99Ms ? "met" : "missed");
  return 0;
}

}  // namespace flume
