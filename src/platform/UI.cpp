/*
 * Lays out UI elements in canvas units around the canvas centre and turns the first touch into
 * button presses, releases and clicks. Layout starts from how far the screen's shape enlarges the
 * reference canvas, and passes that growth down the parent chain through the anchors. Hit testing,
 * the list of reachable buttons and taps made from code all use the rectangle this gives, computed
 * afresh on each call. The pressed button is held by the engine between touch-down and lift.
 * Handlers may change the scene, so a click is sent after a new hit test.
 */
#include "platform/UI.h"

#include <algorithm>

#include "platform/Engine.h"

namespace flume {

// Edges count as inside, so a point on a shared border lies in both neighbours.
bool UI::Rect::Contains(Vec2 p) const {
  return std::abs(p.x - center.x) <= size.x * 0.5f && std::abs(p.y - center.y) <= size.y * 0.5f;
}

// One axis keeps the reference size and the other grows: at twice the reference width and the same
// height, fit is 1 and the canvas is twice as wide. The max keeps rounding in the division from
// producing a negative growth.
Vec2 UI::CanvasExtent(Vec2 screen) {
  const Vec2 reference(kCanvasWidth, kCanvasHeight);
  if (!(screen.x > 0 && screen.y > 0)) return reference;
  // Fitted inside, the canvas touches the screen's edges along one axis.
  const float fit = std::min(screen.x / kCanvasWidth, screen.y / kCanvasHeight);
  return glm::max(reference, screen / fit);
}

Vec2 UI::CanvasGrowth(Vec2 screen) { return CanvasExtent(screen) - Vec2(kCanvasWidth, kCanvasHeight); }

UI::Placement UI::Place(const UIRect* rect, Vec2 parentGrowth) {
  // A node without a rect passes its parent's growth on unchanged, so its children still follow
  // the canvas edges.
  if (!rect) return Placement{Vec2(0), parentGrowth};
  // The parent's point at fraction a moves by (a - 1/2) of its growth.
  const Vec2 lo = (rect->anchorMin - 0.5f) * parentGrowth;
  const Vec2 hi = (rect->anchorMax - 0.5f) * parentGrowth;
  // With a parent growth of 200 in x, anchors 0 and 1 give lo -100 and hi 100: no shift, 200
  // wider. Both anchors at 1 give a shift of 100 and no growth.
  Vec2 growth = hi - lo;
  const Vec2 size = glm::abs(rect->size);
  if (rect->keepShape && size.x > 0 && size.y > 0) {
    // Both axes take the larger of the two stretch factors: size 100x50 with growth 100x0 has
    // factors 2 and 1, so the growth becomes 100x50.
    const Vec2 stretched = size + growth;
    growth = size * std::max(stretched.x / size.x, stretched.y / size.y) - size;
  }
  return Placement{(lo + hi) * 0.5f, growth};
}

UI::Rect UI::CanvasRect(const GameObject& element) {
  return CanvasRect(element, CanvasGrowth(element.engine().input().screenSize));
}

UI::Rect UI::CanvasRect(const GameObject& element, Vec2 canvasGrowth) {
  // Walk up to the canvas, then compose offsets, anchors and scales down again.
  std::vector<const GameObject*> chain;
  bool onCanvas = false;
  for (const GameObject* o = &element; o; o = o->parent()) {
    // The canvas stays out of the chain, so its own transform does not count.
    if (o->GetComponent<Canvas>()) {
      onCanvas = true;
      break;
    }
    chain.push_back(o);
  }
  Vec2 center(0), scale(1), growth = onCanvas ? canvasGrowth : Vec2(0);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform& t = (*it)->transform();
    const UIRect* r = (*it)->GetComponent<UIRect>();
    const Placement p = Place(r, growth);
    // The offset is in the parent's units, so it takes the scales gathered so far, before this
    // node's own scale joins them: under a parent scaled by 2, a local x of 10 moves the centre by
    // 20.
    center += scale * (Vec2(t.localPosition()) + p.shift);
    growth = p.growth;
    scale *= Vec2(t.localScale());
  }
  Vec2 size(0);
  if (auto* r = element.GetComponent<UIRect>()) size = r->size + growth;
  // A mirrored element has a negative scale; without the abs its size would be negative and
  // Contains would never match.
  return Rect{center, glm::abs(size * scale)};
}

Vec2 UI::ScreenToCanvas(Vec2 screen, Vec2 screenSize) {
  const float fit = std::min(screenSize.x / kCanvasWidth, screenSize.y / kCanvasHeight);
  const Vec2 centre = screenSize * 0.5f;
  // The fallback divisor avoids dividing by zero while the screen size is zero.
  return (screen - centre) / (fit > 0 ? fit : 1.0f);
}

namespace {
// Visits parents before children and siblings in order, overwriting the result, so the last match
// wins. Children are tried even when the parent's rectangle misses the point.
void CollectHits(GameObject& o, Vec2 p, GameObject*& topmost) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  const Image* img = o.GetComponent<Image>();
  const Button* btn = o.GetComponent<Button>();
  if ((btn || (img && img->enabled && img->raycastTarget && img->color.w > 0)) &&
      o.GetComponent<UIRect>() && UI::CanvasRect(o).Contains(p))
    topmost = &o;
  for (GameObject* c : o.children()) CollectHits(*c, p, topmost);
}

// Active canvases, bottom first (by sort order, then scene order).
std::vector<GameObject*> ActiveCanvases(Engine& e) {
  std::vector<std::pair<int, GameObject*>> canvases;
  // Pushed in reverse so that popping yields scene order, which the stable sort then keeps among
  // equal sort orders.
  std::vector<GameObject*> stack(e.roots().rbegin(), e.roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Canvas>()) {
      canvases.push_back({c->sortOrder, o});
      // A canvas nested in this one gets no entry of its own; its elements are reached through the
      // outer canvas's children.
      continue;
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<GameObject*> out;
  for (auto& [order, canvas] : canvases) out.push_back(canvas);
  return out;
}

Button* HitTestIn(const std::vector<GameObject*>& canvases, Vec2 p) {
  GameObject* topmost = nullptr;
  for (GameObject* canvas : canvases)
    for (GameObject* c : canvas->children()) CollectHits(*c, p, topmost);
  // The topmost hit may be an image inside a button, so the nearest button above it answers. A
  // plain image blocks what lies beneath, and so does a button that is not interactable.
  for (GameObject* o = topmost; o && !o->GetComponent<Canvas>(); o = o->parent())
    if (auto* b = o->GetComponent<Button>()) return b->interactable ? b : nullptr;
  return nullptr;
}

void CollectButtons(GameObject& o, std::vector<Button*>& out) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  if (auto* b = o.GetComponent<Button>(); b && b->interactable && o.GetComponent<UIRect>()) out.push_back(b);
  for (GameObject* c : o.children()) CollectButtons(*c, out);
}

// Reading order: rows from the top (two buttons share a row when their
// heights overlap by more than half the smaller one), left to right.
void SortReadingOrder(std::vector<Button*>& buttons, std::vector<int>* rowOf) {
  struct Item {
    Button* b;
    UI::Rect r;
  };
  std::vector<Item> items;
  for (Button* b : buttons) items.push_back({b, UI::CanvasRect(b->gameObject())});
  auto top = [](const Item& i) { return i.r.center.y + i.r.size.y * 0.5f; };
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return top(a) > top(b); });
  std::vector<std::vector<Item>> rows;
  for (const Item& i : items) {
    bool joined = false;
    if (!rows.empty()) {
      // Comparing with the row's first button, not its latest, stops a staircase of buttons from
      // merging into one row. For heights of 40, centres at 100 and 85 overlap by 25 and share a
      // row; at 100 and 80 the overlap is exactly 20 and a new row starts.
      const Item& lead = rows.back().front();
      const float lo = std::max(lead.r.center.y - lead.r.size.y * 0.5f, i.r.center.y - i.r.size.y * 0.5f);
      const float hi = std::min(top(lead), top(i));
      joined = hi - lo > 0.5f * std::min(lead.r.size.y, i.r.size.y);
    }
    if (joined)
      rows.back().push_back(i);
    else
      rows.push_back({i});
  }
  buttons.clear();
  if (rowOf) rowOf->clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r];
    std::stable_sort(row.begin(), row.end(), [](const Item& a, const Item& b) { return a.r.center.x < b.r.center.x; });
    for (const Item& i : row) {
      buttons.push_back(i.b);
      if (rowOf) rowOf->push_back(static_cast<int>(r));
    }
  }
}
}  // namespace

Button* UI::HitTest(Vec2 p) { return HitTestIn(ActiveCanvases(Engine::Current()), p); }

std::vector<Button*> UI::ReachableButtons(std::vector<int>* rows) {
  const std::vector<GameObject*> canvases = ActiveCanvases(Engine::Current());
  std::vector<Button*> all, reachable;
  for (GameObject* canvas : canvases)
    for (GameObject* c : canvas->children()) CollectButtons(*c, all);
  // A button counts as reachable when a hit at its centre finds that same button, so one covered
  // there is left out.
  for (Button* b : all)
    if (HitTestIn(canvases, CanvasRect(b->gameObject()).center) == b) reachable.push_back(b);
  SortReadingOrder(reachable, rows);
  return reachable;
}

bool UI::InFirstMoments(const Button& b) {
  for (const GameObject* o = &b.gameObject(); o; o = o->parent())
    if (o->GetComponent<Dialog>())
      return b.gameObject().engine().time().unscaledTime - b.shownAt() < kDialogPressGuardSeconds;
  return false;
}

namespace {
void Shade(GameObject& o) {
  // Darker and see-through, yet still readable: the player can tell what is missing.
  auto dim = [](Vec4& c) { c = Vec4(Vec3(c) * 0.8f, c.w * UI::kUnavailableShade); };
  if (auto* i = o.GetComponent<Image>()) dim(i->color);
  if (auto* t = o.GetComponent<Text>()) dim(t->color);
  for (GameObject* c : o.children()) Shade(*c);
}
}  // namespace

void UI::MarkUnavailable(Button& b) {
  // Shade multiplies the colours in place, so a second pass would darken 0.8 to 0.64.
  if (!b.interactable && b.unavailable) return;  // shaded once only
  b.interactable = false;
  b.unavailable = true;
  Shade(b.gameObject());
}

// False means the dialog guard refused the tap; true does not promise a click, since the press or
// release handlers may have hidden, covered or destroyed the button.
bool UI::Tap(Button& b) {
  if (InFirstMoments(b)) return false;
  Ref<Button> ref(&b);
  b.Press();
  if (Button* still = ref.get()) still->Release();
  Button* still = ref.get();
  if (still && still->gameObject().activeInHierarchy() && !still->gameObject().destroyRequested() &&
      HitTest(CanvasRect(still->gameObject()).center) == still)
    still->Click();
  return true;
}

void Button::OnEnable() { shownAt_ = gameObject().engine().time().unscaledTime; }

void Button::Press() {
  Engine& e = gameObject().engine();
  // Iterates over a copy, so a handler may add or remove handlers without upsetting the loop; the
  // change counts from the next press.
  for (auto fn : std::vector(onPress_)) e.Guard(*this, "press handler", [&] { fn(); });
  e.SettleOutsideFrame();
}
void Button::Release() {
  Engine& e = gameObject().engine();
  for (auto fn : std::vector(onRelease_)) e.Guard(*this, "release handler", [&] { fn(); });
  e.SettleOutsideFrame();
}
void Button::Click() {
  Engine& e = gameObject().engine();
  for (auto fn : std::vector(onClick_)) e.Guard(*this, "click handler", [&] { fn(); });
  e.SettleOutsideFrame();
}

// Routes the first finger to buttons: press on touch-down, release on lift,
// click when the lift is still over the pressed button.
void RouteUIPointer(Engine& e) {
  const auto& touches = e.input().touches;
  if (touches.empty()) return;
  const Touch& t = touches.front();
  const Vec2 p = UI::ScreenToCanvas(t.position, e.input().screenSize);
  Ref<Button>& pressed = e.pressedButton();
  if (t.phase == TouchPhase::Began) {
    // A dialog that has only just come up does not take a press meant for what was there.
    if (Button* b = UI::HitTest(p); b && !UI::InFirstMoments(*b)) {
      // Stored before the handlers run, so that the lift can find the button that took the press.
      pressed = b;
      b->Press();
    }
  } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    if (Button* b = pressed.get()) {
      // Cleared before the handlers run, so they already see no button held.
      pressed.reset();
      b->Release();
      // A cancelled touch releases without clicking. The hit test comes first because it compares
      // the pointer without following it, and the release handlers may have removed the button.
      if (t.phase == TouchPhase::Ended && UI::HitTest(p) == b && b->gameObject().activeInHierarchy())
        b->Click();
    }
  }
}

}  // namespace flume
