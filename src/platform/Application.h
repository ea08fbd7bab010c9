#pragma once
// Application settings the game sets at boot, and quitting.

namespace flume {

struct ApplicationState {
  int targetFrameRate = -1;  // -1: the platform's default
  int vSyncCount = 1;
  int sleepTimeout = -2;     // seconds; kNeverSleep keeps the screen on; -2 is the system setting
  bool quitRequested = false;
  // The game runs in a desktop window: the player leaves it from the game's
  // own menu, where a phone has the system's buttons. Set by the front end.
  bool desktopWindow = false;
};

namespace Application {
inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSleep = -2;
void SetTargetFrameRate(int fps);
void SetVSyncCount(int count);
void SetSleepTimeout(int seconds);
void Quit();
const ApplicationState& state();
}  // namespace Application

}  // namespace flume
