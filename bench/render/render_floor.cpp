// The renderer's floor on this machine: a window of the game's size (540 x 960
// unless --width/--height say otherwise) drawn through the same offscreen
// driver as `flume --offscreen --bench-render`, first only cleared and
// swapped, then with one full-screen textured quad under the depth test.
// Prints min, median, p99 and max of the drawing time (up to glFinish) and of
// the swap for each, over --frames frames (600 by default), --runs times.
//
//   build/release/render_floor [--width W] [--height H] [--frames N] [--runs R]

#include <cstdio>
#include <vector>

#include "BenchWindow.h"
#include "desktop/BenchReport.h"
#include "desktop/RenderFloor.h"

using namespace flume;

int main(int argc, char** argv) {
  int width = kDefaultWindowWidth, height = kDefaultWindowHeight, frames = 600, runs = 1;
  if (!bench::ParsePositiveFlags(argc, argv,
                                 {{"--width", &width}, {"--height", &height}, {"--frames", &frames}, {"--runs", &runs}},
                                 "render_floor", "[--width W] [--height H] [--frames N] [--runs R]"))
    return 2;
  DesktopWindow window;
  int code = 0;
  if (!bench::OpenOffscreen(window, width, height, "render_floor", &code)) return code;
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
