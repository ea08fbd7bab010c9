// The renderer's floor on this machine: a window of the game's size (540 x 960
// unless --width/--height say otherwise) drawn through the same offscreen
// driver as `flume --offscreen --bench-render`, first only cleared and
// swapped, then with one full-screen textured quad under the depth test.
// Prints min, median, p99 and max of the drawing time (up to glFinish) and of
// the swap for each, over --frames frames (600 by default), --runs times.
//
//   build/release/render_floor [--width W] [--height H] [--frames N] [--runs R]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/BenchReport.h"
#include "desktop/RenderFloor.h"

using namespace flume;

int main(int argc, char** argv) {
  AppOptions options;
  options.mode = RunMode::Offscreen;
  options.width = kDefaultWindowWidth;
  options.height = kDefaultWindowHeight;
  int frames = 600, runs = 1;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    const int value = hasValue ? std::atoi(argv[i + 1]) : 0;
    if (hasValue && std::strcmp(argv[i], "--width") == 0) options.width = value;
    else if (hasValue && std::strcmp(argv[i], "--height") == 0) options.height = value;
    else if (hasValue && std::strcmp(argv[i], "--frames") == 0) frames = value;
    else if (hasValue && std::strcmp(argv[i], "--runs") == 0) runs = value;
    else {
      std::fprintf(stderr, "usage: render_floor [--width W] [--height H] [--frames N] [--runs R]\n");
      return 2;
    }
    ++i;
  }
  if (options.width <= 0 || options.height <= 0 || frames <= 0 || runs <= 0) {
    std::fprintf(stderr, "render_floor: sizes, frames and runs must be positive\n");
    return 2;
  }
  DesktopWindow window;
  int code = 0;
  std::string message;
  if (!window.Open(options, &code, &message)) {
    std::fprintf(stderr, "render_floor: %s\n", message.c_str());
    return code;
  }
  RenderFloor floor;
  if (!floor.Init()) {
    std::fprintf(stderr, "render_floor: the floor's shader does not build\n");
    return 1;
  }
  int w = 0, h = 0;
  window.DrawableSize(&w, &h);
  std::printf("render floor: %dx%d, %d frames per run, %s\n", w, h, frames, window.rendererName().c_str());
  for (int run = 1; run <= runs; ++run)
    for (FloorKind kind : {FloorKind::Clear, FloorKind::Quad}) {
      const std::vector<FloorFrame> f = floor.Measure(kind, w, h, frames, [&] { window.Swap(); });
      std::vector<double> draw, swap;
      for (const FloorFrame& x : f) {
        draw.push_back(x.drawMs);
        swap.push_back(x.swapMs);
      }
      std::printf("run %d %-5s draw (ms): min %.2f median %.2f p99 %.2f max %.2f; swap: median %.2f p99 %.2f\n",
                  run, FloorName(kind), Percentile(draw, 0), Percentile(draw, 50), Percentile(draw, 99),
                  Percentile(draw, 100), Percentile(swap, 50), Percentile(swap, 99));
    }
  return 0;
}
