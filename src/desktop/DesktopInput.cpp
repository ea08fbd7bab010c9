/*
 * Collects SDL events between frames and hands them out as one InputFrame. Handle passes presses,
 * moves and releases to Down, Move and Up, which keep a list of fingers, each with a queue of
 * phases. NextFrame takes at most one queued phase from each finger and then removes those both
 * lifted and drained. Positions are converted as events arrive, so SetSizes must have been called
 * with the current sizes before then.
 */
#include "desktop/DesktopInput.h"

#include <algorithm>
#include <cctype>

namespace flume {

// At least 1, since FromWindow divides by the window size.
void DesktopInput::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
  windowW_ = std::max(windowW, 1);
  windowH_ = std::max(windowH, 1);
  drawableW_ = std::max(drawableW, 1);
  drawableH_ = std::max(drawableH, 1);
}

// The half aims at the pixel's centre. With a 100 x 100 window and a 200 x 200 drawable, a click
// at (0, 0) becomes (1, 199).
Vec2 DesktopInput::FromWindow(int x, int y) const {
  // Screen pixels with y growing upwards.
  return Vec2((x + 0.5f) * drawableW_ / windowW_, (windowH_ - (y + 0.5f)) * drawableH_ / windowH_);
}

// SDL gives finger positions as fractions of the window from its top left, hence the flipped y.
Vec2 DesktopInput::FromNormalised(float x, float y) const {
  return Vec2(x * drawableW_, (1 - y) * drawableH_);
}

std::string DesktopInput::KeyName(SDL_Keycode key) {
  if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "escape";
  if (key == SDLK_F11) return {};
  // SDL's key codes for letters and digits are their ASCII values, so the cast gives the character
  // itself.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
    return std::string(1, static_cast<char>(key));
  std::string name = SDL_GetKeyName(key);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of a
  // non-ASCII key name can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Lifted fingers are passed over, so an id pressed again before its old release was reported
// starts a fresh entry.
DesktopInput::Finger* DesktopInput::Find(int64_t sdlId) {
  for (Finger& f : fingers_)
    if (f.sdlId == sdlId && !f.lifted) return &f;
  return nullptr;
}

void DesktopInput::Down(int64_t sdlId, Vec2 pos) {
  // A second press of a finger still down is ignored.
  if (Find(sdlId)) return;
  Finger f;
  f.sdlId = sdlId;
  f.id = sdlId == -1 ? 0 : nextId_++;
  f.pos = pos;
  f.queue.push_back({TouchPhase::Began, pos});
  fingers_.push_back(std::move(f));
}

// Moves between two frames collapse into the last position. A mouse moving with no button held has
// no finger here, so hovering changes nothing.
void DesktopInput::Move(int64_t sdlId, Vec2 pos) {
  if (Finger* f = Find(sdlId)) {
    f->pos = pos;
    f->moved = true;
  }
}

void DesktopInput::Up(int64_t sdlId, Vec2 pos, TouchPhase phase) {
  if (Finger* f = Find(sdlId)) {
    f->pos = pos;
    // The entry stays in the list until NextFrame has reported the queued phase.
    f->lifted = true;
    f->queue.push_back({phase, pos});
  }
}

bool DesktopInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Down(-1, FromWindow(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      Move(-1, FromWindow(e.motion.x, e.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Up(-1, FromWindow(e.button.x, e.button.y), TouchPhase::Ended);
      return true;
    case SDL_FINGERDOWN:
      Down(static_cast<int64_t>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      Move(static_cast<int64_t>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERUP:
      Up(static_cast<int64_t>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y), TouchPhase::Ended);
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // Marking the fingers lifted also makes Up ignore the real release if it arrives later, so
        // a touch does not end twice.
        case SDL_WINDOWEVENT_FOCUS_LOST:
          hasFocus_ = false;
          // Focus lost with a finger down: the touch is cancelled, as a phone would.
          for (Finger& f : fingers_)
            if (!f.lifted) {
              f.lifted = true;
              f.queue.push_back({TouchPhase::Canceled, f.pos});
            }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: hasFocus_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        default: break;
      }
      // False even for the events acted on above, as they are not input.
      return false;
    case SDL_KEYDOWN: {
      // Auto-repeat counts as input but adds no key, so a held key is reported once.
      if (e.key.repeat) return true;
      if (e.key.keysym.sym == SDLK_F11) {
        fullscreenToggle_ = true;
        return true;
      }
      std::string name = KeyName(e.key.keysym.sym);
      if (!name.empty()) keys_.push_back(std::move(name));
      return true;
    }
    default:
      return false;
  }
}

InputFrame DesktopInput::NextFrame() {
  InputFrame frame;
  frame.screenSize = Vec2(drawableW_, drawableH_);
  frame.keysDown = std::move(keys_);
  // A moved-from vector has an unspecified state; clearing makes it surely empty.
  keys_.clear();
  frame.unattended = unattended();
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    // Queued phases go before movement. A press and drag reads as began at the press position,
    // then moved to the latest one in the next frame; if the release came too, the next frame
    // reads ended and no move is reported.
    if (!f.queue.empty()) {
      t.phase = f.queue.front().phase;
      t.position = f.queue.front().pos;
      f.queue.pop_front();
      // Movement since the began is reported on the following frame.
      if (t.phase != TouchPhase::Began) f.moved = false;
    } else {
      t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
      t.position = f.pos;
      f.moved = false;
    }
    frame.touches.push_back(t);
  }
  // Done after the loop, so a finger still appears in the frame that reports its end.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [](const Finger& f) { return f.lifted && f.queue.empty(); }),
                 fingers_.end());
  return frame;
}

// Keys join the same list as the keyboard's, so they must be added before NextFrame to count in
// that frame.
void DesktopInput::AddKeys(std::vector<std::string> keys) {
  for (std::string& k : keys) keys_.push_back(std::move(k));
}

// Reading resets the flag; several presses since the last call count as one.
bool DesktopInput::TakeFullscreenToggle() {
  const bool t = fullscreenToggle_;
  fullscreenToggle_ = false;
  return t;
}

}  // namespace flume
