#pragma once
// The moments of a launch, on the steady clock: main entered, SDL started,
// the window and its GL context made, the renderers ready, the session
// built, the first frame drawn, the first frame in which a button takes a
// click. `--bench-launch` prints them as milliseconds since the process was
// spawned (its parent passes that moment in kSpawnedAtVariable).

#include <string>
#include <utility>
#include <vector>

namespace flume::launch {

inline constexpr const char* kSpawnedAtVariable = "FLUME_LAUNCH_SPAWNED_AT_NS";

// Records the phase's moment the first time it is reached; later calls do nothing.
void Mark(const char* phase);
// Whether this process is a launch being timed (its parent set the variable).
bool Timed();
// The phases reached, in order, in milliseconds since the spawn.
std::vector<std::pair<std::string, double>> Phases();
// One line: "launch: main=1.2 sdl=3.4 ..." for the parent to read.
std::string ReportLine();

}  // namespace flume::launch
