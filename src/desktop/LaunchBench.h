#pragma once
// `flume --bench-launch [--offscreen] [--scene NAME] [--bench-runs N]`: launches
// the game again and again as child processes and prints, per phase of the
// start-up (see LaunchMarks.h), the least, median and most milliseconds since
// the child was spawned, for a series with a cold asset cache (a new, empty
// one each launch) and one with a warm cache (filled by a launch before the
// series), with the load average before and after each series and the cores
// the children may use. Each child runs until a button takes a click (the
// main menu's first reacting frame, after the boot screen's hold when it
// starts there) or 20 s of run time, whichever comes first.

#include "run/Options.h"

namespace flume {

int RunLaunchBench(const AppOptions& options);

}  // namespace flume
