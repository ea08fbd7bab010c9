#include "desktop/RenderBench.h"

#include "desktop/GlUtil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "run/Autopilot.h"
#include "run/RunSession.h"
#include "desktop/DesktopWindow.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultBenchSeconds = 60;
constexpr double kTargetP99Ms = 16.7;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

double Percentile(std::vector<double> v, double percent) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double rank = std::ceil(percent / 100.0 * static_cast<double>(v.size()));
  const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1;
  return v[i];
}

int RunRenderBench(const AppOptions& given, DesktopWindow& window) {
  AppOptions options = given;
  if (options.scene.empty()) options.scene = "Level";
  if (options.seconds <= 0 && options.frames == 0) options.seconds = kDefaultBenchSeconds;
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
  std::vector<double> frameMs, renderMs, draws, tris;
  const auto dt = static_cast<float>(options.dt);
  int w = 0, h = 0;
  window.DrawableSize(&w, &h);

  RunLoop loop;
  loop.what = "the benchmark";
  loop.setup = [&](Session& session) {
    Engine& engine = session.engine();
    // Straight to the countdown: the first-run help pages are not what is measured.
    engine.settings().SetInt("Help", 1);

    engine.onRender = [&window, &renderTime, e = &engine] {
      const auto t0 = Clock::now();
      window.Render(*e);
      glFinish();
      renderTime = Clock::now() - t0;
    };
  };
  loop.frame = [&](Session& session) {
    InputFrame in;
    in.screenSize = Vec2(w, h);
    session.engine().SetInput(in);
    const auto t0 = Clock::now();
    const bool more = session.Step(dt);
    const auto t1 = Clock::now();
    frameMs.push_back(Ms(t1 - t0));
    renderMs.push_back(Ms(renderTime));
    draws.push_back(window.sceneStats().drawCalls + window.uiStats().drawCalls);
    tris.push_back(static_cast<double>(window.sceneStats().triangles + 2 * window.uiStats().quads));
    window.Swap();
    if (!more) pilot = session.autopilot()->stats();
    return more;
  };
  if (const int code = RunSession(options, backends, loop); code != 0) return code;

  BenchSummary s;
  s.frames = frameMs.size();
  s.medianMs = Percentile(frameMs, 50);
  s.p99Ms = Percentile(frameMs, 99);
  s.maxMs = *std::max_element(frameMs.begin(), frameMs.end());
  s.renderMedianMs = Percentile(renderMs, 50);
  s.renderP99Ms = Percentile(renderMs, 99);
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
  };
  s.meanDrawCalls = mean(draws);
  s.maxDrawCalls = *std::max_element(draws.begin(), draws.end());
  s.meanTriangles = mean(tris);
  s.maxTriangles = *std::max_element(tris.begin(), tris.end());

  std::printf("render benchmark: scene %s, %dx%d, %zu frames of %.4f s, %s\n", options.scene.c_str(), w, h,
              s.frames, options.dt, window.rendererName().c_str());
  std::printf("frame time (ms): median %.2f, p99 %.2f, max %.2f (drawing alone: median %.2f, p99 %.2f)\n",
              s.medianMs, s.p99Ms, s.maxMs, s.renderMedianMs, s.renderP99Ms);
  std::printf("draw calls per frame: mean %.0f, max %.0f; triangles per frame: mean %.0f, max %.0f\n",
              s.meanDrawCalls, s.maxDrawCalls, s.meanTriangles, s.maxTriangles);
  // What the slowest frames have in common: their share of the run and their load.
  std::vector<size_t> order(frameMs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frameMs[a] > frameMs[b]; });
  const size_t slowest = std::max<size_t>(1, order.size() / 100);
  double slowTris = 0, slowDraws = 0;
  for (size_t i = 0; i < slowest; ++i) {
    slowTris += tris[order[i]];
    slowDraws += draws[order[i]];
  }
  const auto over = std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > kTargetP99Ms; });
  std::printf("slowest 1%% of frames: triangles mean %.0f, draw calls mean %.0f; frames over %.1f ms: %td\n",
              slowTris / static_cast<double>(slowest), slowDraws / static_cast<double>(slowest), kTargetP99Ms, over);
  std::printf("autopilot: %d rides, %d crashes, %d hits thrown aside by a power-up, %d lean inputs\n", pilot.rides,
              pilot.crashes, pilot.shrugged, pilot.leanInputs);
  std::printf("p99 target %.1f ms: %s\n", kTargetP99Ms, s.p99Ms <= kTargetP99Ms ? "met" : "missed");
  return 0;
}

}  // namespace flume
