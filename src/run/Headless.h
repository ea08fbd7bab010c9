#pragma once
// `flume --headless`: no window, no audio device, a fixed frame time, as fast
// as the CPU allows.

#include "run/Options.h"

namespace flume {

// Runs the session to its end; returns the process exit code.
int RunHeadless(const AppOptions& options);

}  // namespace flume
