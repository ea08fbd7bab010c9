#pragma once
// A player that plays by itself, for demos, benchmarks and soak runs. It
// looks at the slide ahead as drawn (SlideView), picks a lane (ChooseLane)
// and leans through the frame's input, with the keys "a", "d", "s" or with
// swipes, as a player does; after a crash it taps its way through the
// dialogs (and, from the menus, into the next run). Everything it does goes
// through the InputFrame: no power-up given, no state of the game touched.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/LanePlanner.h"
#include "run/SlideView.h"
#include "platform/Input.h"

namespace flume {

class Engine;

enum class SteerBy {
  Keys,    // "a", "d", "s"
  Swipes,  // a swipe to lean to a side, "s" to ride straight (a swipe never straightens)
};

struct AutopilotSettings {
  SteerBy steer = SteerBy::Keys;
  PowerupChoice powerups = PowerupChoice::Seek;
  // Tap through game over (restart), the rate prompt and the menus into the
  // next run. Off: the autopilot only rides.
  bool carryOn = true;
};

// What the autopilot saw when its rider crashed.
struct AutopilotCrash {
  int ride = 0;              // which ride of the session (1 is the first)
  double rideSeconds = 0;    // game time from the rider's start to the crash
  double distance = 0;       // ridden in that ride, world units
  std::string hurdle;        // path of the hurdle nearest the rider
  int hurdleLane = -1;       // its lane as the rider sees it
  int riderLane = -1;        // the lane the rider's body was in
  int plannedLane = -1;      // the lane the autopilot wanted
  bool planReachable = true; // false: it had seen no way through
  bool powered = false;      // a power-up timer was on screen
  // The rider rode on: Flash or Shield threw the hurdle aside. Without that
  // help this hit would have ended the ride.
  bool shrugged = false;
  // "no free lane", "no time to lean", "lane not reached" or "hit in its lane".
  std::string cause;
};

// A slot whose every lane holds a hurdle: a fault of the slide's population.
struct WalledSlot {
  int ride = 0;
  double rideSeconds = 0;
  std::string slot;  // path of the slot
};

struct AutopilotStats {
  int rides = 0;        // rides started (the rider set off)
  int crashes = 0;
  int shrugged = 0;     // hits a power-up threw aside (the crash log has them too)
  int leanInputs = 0;   // keys and swipes sent to steer
  int swipes = 0;
  int taps = 0;         // buttons tapped
  int powerups = 0;     // power-up timers that came on screen
  double rideSeconds = 0;   // game time of the present (or last) ride
  double rideDistance = 0;  // and its distance, world units
  std::vector<AutopilotCrash> crashLog;  // crashes and shrugged-off hits, in order
  std::vector<WalledSlot> walled;
};

class Autopilot {
 public:
  explicit Autopilot(AutopilotSettings settings = {});
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Plays on this engine from now on: adds its input at the start of every
  // frame (after whatever the front end and the input script set). The
  // autopilot must outlive the engine's frames.
  void Attach(Engine& engine);
  // Adds this frame's input to `in`. Called at the start of a frame.
  void Drive(Engine& engine, InputFrame& in);

  const AutopilotStats& stats() const { return stats_; }
  const AutopilotSettings& settings() const { return settings_; }
  // Called at every crash and every shrugged-off hit, after it is logged.
  std::function<void(const AutopilotCrash&)> onCrash;

 private:
  void Ride(Engine& engine, InputFrame& in);
  void Steer(InputFrame& in, int lane);
  void WatchHurdles(Engine& engine);
  void NoteHit(Engine& engine, AutopilotCrash c);
  void NoteWalls(Engine& engine);
  bool TapThrough(Engine& engine, InputFrame& in);
  void CountPowerups();
  void FindSceneObjects(Engine& engine);

  AutopilotSettings settings_;
  AutopilotStats stats_;
  SlideView view_;

  std::string scene_;
  Ref<GameObject> sceneAnchor_;   // a root of the scene the objects below were found in
  Ref<GameObject> pauseDialog_;
  std::vector<Ref<GameObject>> powerupTimers_;
  std::vector<bool> timerShown_;
  struct Target {
    Ref<GameObject> button;
    Vec2 lastCentre{0};
    int stillFrames = 0;
  };
  std::vector<Target> targets_;  // buttons to tap, first that can be tapped wins

  // The ride.
  bool moving_ = false;
  bool crashed_ = false;
  bool rideActive_ = false;
  float lastDt_ = 0;
  Vec3 lastPosition_{0};
  bool havePosition_ = false;
  float speed_ = 0;
  double rideStart_ = 0;
  double distance_ = 0;
  int lean_ = 1;          // the lane the input so far puts the rider in
  int framesSinceInput_ = 0;
  LaneChoice choice_;
  LaneSituation situation_;  // what the planner is given, rebuilt each frame
  std::vector<Ref<GameObject>> seenWalled_;
  // Hurdles the rider is passing, with how things stood while it did: a
  // hit shows a frame or two later, when the hurdle flies off.
  struct Passing {
    Ref<GameObject> hurdle;
    AutopilotCrash seen;
    // seen.hurdle is the hurdle's path at this structure version: a path
    // changes only with the scene's structure.
    uint64_t pathVersion = 0;
    bool pathKnown = false;
    int framesLeft = 0;
    bool reported = false;
  };
  std::vector<Passing> passing_;

  // Touches still to play: a swipe's steps or a tap's lift.
  std::vector<Touch> pendingTouches_;
  int tapCooldown_ = 0;
};

// The autopilot's knobs as given on the command line ("keys", "swipes",
// "seek", "avoid", "ride" joined by commas); false with a message when a word
// is unknown.
bool ParseAutopilotSettings(const std::string& text, AutopilotSettings* out, std::string* error);

}  // namespace flume
