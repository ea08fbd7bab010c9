#pragma once
// `flume --offscreen --bench-render`: 60 s of run time of the "Level" scene
// (or --scene, --seconds) at the window's size, at the fixed frame time,
// ridden by the runner's autopilot. Reports the frame time (the CPU time to
// run the frame, build and submit its drawing and finish it on the GPU,
// glFinish included) as median, 99th percentile and maximum beside this
// machine's floor measured in the same window before and after the run, the
// draw calls and triangles per frame, the render scale and the frames that
// spawn a patch; --bench-csv writes every frame's figures.

#include "run/Options.h"

namespace flume {

class DesktopWindow;

int RunRenderBench(const AppOptions& options, DesktopWindow& window);

}  // namespace flume
