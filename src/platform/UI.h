#pragma once
// UI elements on a 1080 x 1920 canvas. An element's centre is its transform's
// local position (x, y) relative to the parent's centre, in canvas units, and
// its transform's scale scales it; UIRect gives its size.
//
// The canvas is laid out for a 9:16 screen. On a screen of another shape it is
// fitted inside, centred, and grows along the longer side to fill the screen
// (UI::CanvasExtent); an element's anchors say how it follows its parent's
// growth: it stays centred at its size (the default), keeps its distance to an
// edge or corner, or stretches with the parent.

#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace flume {

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

using Sprite = std::string;  // a named picture; the front end draws it

// Root of a UI tree. Elements draw in hierarchy order, later siblings on top.
class Canvas : public Component {
 public:
  int sortOrder = 0;  // canvases with a higher order are drawn (and hit) on top
};

class UIRect : public Component {
 public:
  Vec2 size{100, 100};  // as laid out on the 9:16 canvas
  // Where the element's edges are held when its parent is larger than laid
  // out, as fractions of the parent (0: its left or bottom edge, 1: its right
  // or top edge): the left and bottom edges follow the parent's point at
  // anchorMin, the right and top edges the one at anchorMax. Equal anchors
  // keep the size and the distance to that point; 0 and 1 stretch.
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  // Grows evenly instead, keeping its shape, just enough to cover the
  // rectangle its anchors give it (a picture behind a whole screen).
  bool keepShape = false;

  UIRect& AnchorTo(Vec2 at) {
    anchorMin = anchorMax = at;
    return *this;
  }
  UIRect& Stretch() {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    return *this;
  }
  UIRect& Cover() {
    keepShape = true;
    return Stretch();
  }
};

class Image : public Component {
 public:
  Sprite sprite;
  Vec4 color{1, 1, 1, 1};
  bool enabled = true;
  bool raycastTarget = true;  // blocks pointers from reaching what lies below
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 60;  // canvas units
  Vec4 color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool bold = true;
};

// What a button means to the keys besides the pointer: the back key (Escape,
// a gamepad's B) presses the Back button the player can reach; the pause key
// (a gamepad's Start, Pause) and losing the window press the Pause button.
enum class ButtonRole { None, Back, Pause };

class Button : public Component {
 public:
  bool interactable = true;
  ButtonRole role = ButtonRole::None;
  // Where a fresh keyboard focus lands on its screen or dialog (the first
  // button in reading order otherwise).
  bool focusFirst = false;
  // Set by UI::MarkUnavailable: the device lacks what the button leads to.
  bool unavailable = false;
  // Handlers added at run time (or by the scene data).
  void AddClickHandler(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
  void AddPressHandler(std::function<void()> fn) { onPress_.push_back(std::move(fn)); }
  void AddReleaseHandler(std::function<void()> fn) { onRelease_.push_back(std::move(fn)); }
  void RemoveAllClickHandlers() { onClick_.clear(); }
  // Press, release and click as a pointer would; each handler's exception is reported.
  void Press();
  void Release();
  void Click();
  size_t clickHandlerCount() const { return onClick_.size(); }
  // Run time (unscaled) at which the button last became active.
  double shownAt() const { return shownAt_; }
  void OnEnable() override;

 private:
  std::vector<std::function<void()>> onClick_, onPress_, onRelease_;
  double shownAt_ = 0;
};

// Marks a modal layer (a dialog, an advert page) on its root: its buttons take
// no press in their first moments on screen, so a click or key meant for what
// was there before does not land on them.
class Dialog : public Component {};
inline constexpr double kDialogPressGuardSeconds = 0.5;

namespace UI {
// Anchor points for UIRect::AnchorTo.
inline constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1};
inline constexpr Vec2 kLeft{0, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

// The canvas as a screen of this size shows it, in canvas units: 1080 x 1920
// grown along the screen's longer side (wider for a wide screen, taller for a
// narrow one), so that it fills the screen. 1080 x 1920 for an empty screen.
Vec2 CanvasExtent(Vec2 screenSize);
// How much larger than laid out a canvas's rectangle is on that screen.
Vec2 CanvasGrowth(Vec2 screenSize);
// An element placed in a parent `parentGrowth` larger than laid out: how far
// its centre moves and how much it grows, what it adds to its size and what
// its children are placed in. All in the parent's units, before the element's
// own scale (a scaled element is a scaled copy of its layout). An element
// without a UIRect does not move and hands its parent's growth on.
struct Placement {
  Vec2 shift{0};
  Vec2 growth{0};
};
Placement Place(const UIRect* rect, Vec2 parentGrowth);

// Canvas rectangle of an element: centre and size in canvas units, laid out
// for the engine's screen (or for a canvas grown by `canvasGrowth`).
struct Rect {
  Vec2 center;
  Vec2 size;
  bool Contains(Vec2 p) const;
};
Rect CanvasRect(const GameObject& element);
Rect CanvasRect(const GameObject& element, Vec2 canvasGrowth);
// Maps screen pixels (y up, origin bottom-left) to canvas units (origin at the
// centre), fitting the canvas inside the screen.
Vec2 ScreenToCanvas(Vec2 screen, Vec2 screenSize);
// The topmost active, interactable button under a canvas point, or null.
Button* HitTest(Vec2 canvasPoint);
// Buttons the pointer could press now (active, interactable, on top at their
// centre) in reading order: rows from the top, left to right in a row.
// `rows`, when given, receives each button's row number.
std::vector<Button*> ReachableButtons(std::vector<int>* rows = nullptr);
// True while the button sits in a dialog that has only just come up.
bool InFirstMoments(const Button& b);
// A tap as the pointer makes it: press, release, then click when the button
// is still there to take it. Refused (false) in a dialog's first moments.
bool Tap(Button& b);
// Greys a button out for good and takes it out of the pointer's and the
// focus's reach: for a feature this device lacks (a phone-only page on a
// desktop), so the button does not look alive and does nothing.
void MarkUnavailable(Button& b);
inline constexpr float kUnavailableShade = 0.5f;  // opacity kept
}  // namespace UI

class Engine;
// The engine's own step of the frame: routes the first finger to buttons
// (press on touch-down, release on lift, click when the lift is still over the
// pressed button).
void RouteUIPointer(Engine& e);

}  // namespace flume
