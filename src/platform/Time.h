#pragma once
// Game time: frame time = unscaled frame time x time scale. The game clock and
// the time since the scene was loaded sum the scaled frame times.

#include <cstdint>

namespace flume {

struct TimeState {
  float unscaledDeltaTime = 0;
  float deltaTime = 0;
  float timeScale = 1;
  double time = 0;               // game clock
  double timeSinceLevelLoad = 0;
  double unscaledTime = 0;       // run time, unscaled
  uint64_t frameCount = 0;       // frames begun so far
};

// The longest frame time a front end that measures real time feeds the game:
// a stall (a dragged window, a busy machine, a debugger) becomes one step of
// this length, never one giant step. A tenth of a second keeps the steps the
// scripts see small (the ride itself holds up to a third of a second).
inline constexpr float kMaxFrameSeconds = 0.1f;

namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double timeSinceLevelLoad();
double unscaledTime();
float timeScale();
void SetTimeScale(float scale);
uint64_t frameCount();
}  // namespace Time

}  // namespace flume
