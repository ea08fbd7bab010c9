#pragma once
// Plays an input script into the engine, frame by frame.
//
// A command falls due in the first frame whose unscaled run time has reached
// its time. Input-like commands (key, touch, swipe, click, press, release,
// android, capture) act at the start of that frame, before the game's scripts
// run; dump and quit act at its end. Commands due in the same frame keep file
// order.
//
// The first finger has one phase per frame: touch events falling due in the
// same frame, and a swipe's three steps, are played on successive frames.
// Between began and ended the finger stays down and reads as stationary in
// frames without an event of its own.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "run/ScriptParser.h"
#include "platform/Input.h"
#include "platform/Ref.h"

namespace flume {

class Button;
class Engine;

// Name of the object that receives the Android side's named messages.
inline constexpr const char* kAndroidReceiverName = "AdEmpty";
// How far a swipe moves the finger, in screen pixels.
inline constexpr float kSwipeDistance = 120;

class ScriptPlayer {
 public:
  explicit ScriptPlayer(ScriptProgram program);

  // Call at the start of a frame, once the engine's clocks have advanced
  // (Engine::onFrameStart): runs the due input commands and sets the frame's
  // input, merged with what the front end put there (its keys stay, its
  // first finger gives way to the script's while the script's is in use).
  void BeginFrame(Engine& engine);
  // Call after the frame: runs the due dump and quit commands.
  void EndFrame(Engine& engine);

  bool quitRequested() const { return quit_; }
  bool finished() const {
    return next_ >= program_.commands.size() && endOfFrame_.empty() && touchQueue_.empty();
  }
  const ScriptProgram& program() const { return program_; }
  bool fingerDown() const { return fingerDown_; }

 private:
  void Run(Engine& engine, const ScriptCommand& c);
  void Error(Engine& engine, const ScriptCommand& c, const std::string& text);
  Button* FindButton(Engine& engine, const ScriptCommand& c, bool mustBeUsable);

  ScriptProgram program_;
  size_t next_ = 0;                          // first command not yet due
  std::vector<const ScriptCommand*> endOfFrame_;  // dump/quit due this frame
  std::vector<std::string> keys_;            // keys going down this frame
  std::deque<Touch> touchQueue_;             // one per frame
  bool fingerDown_ = false;
  Vec2 fingerPos_{0};
  std::vector<Ref<Button>> pressed_;         // pressed by `press`, not yet released
  bool quit_ = false;
};

}  // namespace flume
