#pragma once
// The windowed and offscreen front end (SDL2), built when its libraries are
// present (FLUME_HAVE_DESKTOP). It drives a Session like the headless loop.

#include "run/Options.h"

namespace flume {

// Runs the game in a window (or offscreen); returns the process exit code
// (1 when there is no display).
int RunDesktop(const AppOptions& options);

}  // namespace flume
