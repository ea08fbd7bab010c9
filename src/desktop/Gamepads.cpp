/*
 * Turns SDL game controller events into the navigation keys of the UI. After Start, events go to
 * Handle, which opens and closes pads as they come and go and appends a key for a mapped button
 * press or a push of the left stick. Open pads are kept by SDL instance id, together with the
 * state of their stick axes.
 */
#include "desktop/Gamepads.h"

#include "platform/FocusNavigation.h"

namespace flume {

// Controllers are closed while their subsystem is still running, and it is quit only if Start
// succeeded.
Gamepads::~Gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start(bool withoutFocus, std::string* error) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, withoutFocus ? "1" : "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  started_ = true;
  // The gamepads present at the start arrive as "added" events too.
  return true;
}

namespace {

// Buttons without a navigation meaning give an empty view, which Handle drops.
std::string_view ButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return NavKeys::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return NavKeys::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return NavKeys::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return NavKeys::kRight;
    case SDL_CONTROLLER_BUTTON_A: return NavKeys::kConfirm;
    case SDL_CONTROLLER_BUTTON_B: return NavKeys::kBack;
    case SDL_CONTROLLER_BUTTON_START: return NavKeys::kPause;
    default: return {};
  }
}

// A push beyond kPushAt when the stick was centred; back inside kCentreAt re-arms it.
int StickStep(int& state, Sint16 value) {
  const int v = value;
  // The state holds the side being pushed, -1 or 1, so a held stick steps once. Between the two
  // thresholds nothing changes, which keeps a trembling stick from repeating. Swinging straight to
  // the other side gives no step until an event falls inside the centre.
  if (state == 0 && (v >= Gamepads::kPushAt || v <= -Gamepads::kPushAt)) {
    state = v > 0 ? 1 : -1;
    return state;
  }
  if (state != 0 && v < Gamepads::kCentreAt && v > -Gamepads::kCentreAt) state = 0;
  return 0;
}

}  // namespace

// True means the event was a controller event handled here, even if it added no key; keys already
// in the list are kept.
bool Gamepads::Handle(const SDL_Event& e, std::vector<std::string>& keys) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // a device index here
      if (!c) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      // SDL counts repeated opens of one device, so the close gives back only the extra one.
      if (pads_.count(id)) {
        SDL_GameControllerClose(c);  // already open: SDL reports some pads twice
      } else {
        pads_[id].controller = c;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);  // an instance id here
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second.controller);
        pads_.erase(it);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      const std::string_view key = ButtonKey(e.cbutton.button);
      if (!key.empty()) keys.emplace_back(key);
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      // Motion from a pad that is not open has no stick state to compare with and is dropped.
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      // The axes are tracked separately, so a diagonal push can give two keys, one for each axis
      // event.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        if (const int step = StickStep(pad.stickX, e.caxis.value))
          keys.emplace_back(step < 0 ? NavKeys::kLeft : NavKeys::kRight);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's y axis grows downwards.
        if (const int step = StickStep(pad.stickY, e.caxis.value))
          keys.emplace_back(step < 0 ? NavKeys::kUp : NavKeys::kDown);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace flume
