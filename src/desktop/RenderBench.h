#pragma once
// `flume --offscreen --bench-render`: 60 s of run time of the "Level" scene
// (or --scene, --seconds) at the window's size, at the fixed frame time,
// with the rider steered left, straight and right and kept invincible by
// picking up Shield again every 5 s. Reports the frame time (the CPU time to
// run the frame, build and submit its drawing and finish it on the GPU,
// glFinish included) as median, 99th percentile and maximum, and the draw
// calls and triangles per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "run/Options.h"

namespace flume {

class DesktopWindow;

struct BenchSummary {
  size_t frames = 0;
  double medianMs = 0, p99Ms = 0, maxMs = 0;
  double renderMedianMs = 0, renderP99Ms = 0;  // the drawing part alone
  double meanDrawCalls = 0, maxDrawCalls = 0;
  double meanTriangles = 0, maxTriangles = 0;
};

// Percentile (0..100) of the samples by the nearest-rank rule; 0 when empty.
double Percentile(std::vector<double> samples, double percent);

int RunRenderBench(const AppOptions& options, DesktopWindow& window);

}  // namespace flume
