/*
 * Plays a parsed script into the engine, frame by frame. BeginFrame runs the commands that have
 * come due and merges scripted keys and touches into the frame's input; dumps and quits are put
 * aside for EndFrame, so they act after the frame's work. Call both once a frame, in that order,
 * with the front end's own input set before BeginFrame. A command whose target is not found or not
 * usable is reported through Error and the script goes on.
 */
#include "run/ScriptPlayer.h"

#include <algorithm>

#include "run/ObjectPath.h"
#include "run/StrCat.h"
#include "run/StateDump.h"
#include "run/JsonTrace.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {
// Absorbs the rounding of summed float frame times: "at 1" with 1/60-s frames
// is due in frame 60, whichever way the sum rounds.
constexpr double kDueEpsilon = 1e-6;

bool IsEndOfFrame(CommandKind k) { return k == CommandKind::Dump || k == CommandKind::Quit; }
}  // namespace

ScriptPlayer::ScriptPlayer(ScriptProgram program) : program_(std::move(program)) {}

void ScriptPlayer::Error(Engine& engine, const ScriptCommand& c, const std::string& text) {
  std::string msg = StrCat({program_.file, ":", std::to_string(c.line), ": ", CommandName(c.kind), ": ", text});
  Diagnostic(msg);
  if (auto* t = engine.trace()) t->Emit("error", {{"text", msg}});
}

// Reports the first check that fails; a null result means the error is already out, so callers add
// none.
Button* ScriptPlayer::FindButton(Engine& engine, const ScriptCommand& c, bool mustBeUsable) {
  ObjectLookup found = FindObjectByPath(engine, c.arg);
  if (!found.object) {
    Error(engine, c, found.error);
    return nullptr;
  }
  Button* b = found.object->GetComponent<Button>();
  if (!b) {
    Error(engine, c, StrCat({"\"", found.object->path(), "\" is not a button"}));
    return nullptr;
  }
  if (mustBeUsable && !found.object->activeInHierarchy()) {
    Error(engine, c, StrCat({"button \"", found.object->path(), "\" is not active"}));
    return nullptr;
  }
  if (mustBeUsable && !b->interactable) {
    Error(engine, c, StrCat({"button \"", found.object->path(), "\" is not interactable"}));
    return nullptr;
  }
  return b;
}

void ScriptPlayer::Run(Engine& engine, const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::Key:
      keys_.push_back(c.arg);
      break;
    case CommandKind::Touch:
      touchQueue_.push_back(Touch{0, c.position, c.phase});
      break;
    case CommandKind::Swipe: {
      // On a 1080x1920 screen the swipe starts at {540, 960}. BeginFrame hands out one queued
      // touch a frame, so the three phases fall in three successive frames, after any touches
      // already waiting.
      const Vec2 from = engine.input().screenSize * 0.5f;
      Vec2 step(0);
      switch (c.direction) {
        case SwipeDirection::Left: step = {-kSwipeDistance, 0}; break;
        case SwipeDirection::Right: step = {kSwipeDistance, 0}; break;
        case SwipeDirection::Up: step = {0, kSwipeDistance}; break;  // y grows upwards
        case SwipeDirection::Down: step = {0, -kSwipeDistance}; break;
      }
      touchQueue_.push_back(Touch{0, from, TouchPhase::Began});
      touchQueue_.push_back(Touch{0, from + step, TouchPhase::Moved});
      touchQueue_.push_back(Touch{0, from + step, TouchPhase::Ended});
      break;
    }
    case CommandKind::Click:
      if (Button* b = FindButton(engine, c, true)) {
        Ref<Button> keep(b);  // a handler may destroy the button
        b->Press();
        if (keep) keep->Release();
        if (keep) keep->Click();
      }
      break;
    case CommandKind::Press:
      if (Button* b = FindButton(engine, c, true)) {
        Ref<Button> ref(b);
        // A button pressed twice is listed once, so that the single erase on release forgets it
        // completely.
        if (std::none_of(pressed_.begin(), pressed_.end(), [&](auto& p) { return p.get() == b; }))
          pressed_.push_back(ref);
        b->Press();
      }
      break;
    case CommandKind::Release:
      // Unlike a press, a release is accepted on a button that has become inactive or not
      // interactable: Release() still runs, but the click below is left out.
      if (Button* b = FindButton(engine, c, false)) {
        auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& p) { return p.get() == b; });
        const bool wasPressed = it != pressed_.end();
        if (wasPressed) pressed_.erase(it);
        Ref<Button> keep(b);
        b->Release();
        // Like a finger lifted over the button it went down on: a click, if
        // the button still takes one.
        if (wasPressed && keep && keep->gameObject().activeInHierarchy() && keep->interactable)
          keep->Click();
      }
      break;
    case CommandKind::Android: {
      GameObject* receiver = Objects::Find(kAndroidReceiverName);
      if (!receiver) {
        Error(engine, c, StrCat({"no active object named \"", kAndroidReceiverName, "\" to receive ", c.arg}));
        break;
      }
      // A name that no script on the receiver lists is reported and not sent.
      bool handled = false;
      for (Script* s : receiver->GetComponents<Script>())
        for (const MessageEntry& e : s->Messages())
          if (e.name == c.arg) handled = true;
      if (!handled) {
        Error(engine, c, StrCat({"\"", receiver->path(), "\" has no handler for ", c.arg}));
        break;
      }
      Objects::SendMessage(receiver, c.arg, c.text);
      break;
    }
    case CommandKind::Capture:
      ScreenCapture::CaptureScreenshot(c.arg);
      break;
    case CommandKind::Dump: {
      GameObject* root = nullptr;
      if (!c.arg.empty()) {
        ObjectLookup found = FindObjectByPath(engine, c.arg);
        if (!found.object) {
          Error(engine, c, found.error);
          break;
        }
        root = found.object;
      }
      EmitOrdered(engine.trace(), "state", BuildStateDump(engine, root));
      break;
    }
    case CommandKind::Quit:
      // Raises a flag and no more: a dump due in the same frame but later in the script still
      // runs, since EndFrame goes through its whole list.
      quit_ = true;
      break;
  }
}

void ScriptPlayer::BeginFrame(Engine& engine) {
  keys_.clear();
  endOfFrame_.clear();
  // Commands that came due since the last frame run together: if this frame starts at 0.52, those
  // at 0.50 and 0.51 both belong to it.
  const double now = engine.time().unscaledTime + kDueEpsilon;
  while (next_ < program_.commands.size() && program_.commands[next_].at <= now) {
    // endOfFrame_ keeps the address of this element, so program_.commands must not change before
    // EndFrame.
    const ScriptCommand& c = program_.commands[next_++];
    if (IsEndOfFrame(c.kind))
      endOfFrame_.push_back(&c);
    else
      Run(engine, c);
  }

  InputFrame in = engine.input();  // what the front end set for this frame
  for (auto& k : keys_) in.keysDown.push_back(k);
  std::optional<Touch> touch;
  if (!touchQueue_.empty()) {
    touch = touchQueue_.front();
    touchQueue_.pop_front();
    fingerPos_ = touch->position;
    // With "began" sent in frame 10 and "ended" in frame 13, the finger stays down between them,
    // so frames 11 and 12 get Stationary at the last position.
    fingerDown_ = touch->phase != TouchPhase::Ended && touch->phase != TouchPhase::Canceled;
  } else if (fingerDown_) {
    touch = Touch{0, fingerPos_, TouchPhase::Stationary};
  }
  if (touch) {
    // The scripted finger takes the place of the front end's first touch; further touches stay.
    if (in.touches.empty())
      in.touches.push_back(*touch);
    else
      in.touches.front() = *touch;
  }
  engine.SetInput(std::move(in));
}

void ScriptPlayer::EndFrame(Engine& engine) {
  // The list is emptied before its commands run, so a second call before the next BeginFrame runs
  // nothing.
  auto due = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (const ScriptCommand* c : due) Run(engine, *c);
}

}  // namespace flume
