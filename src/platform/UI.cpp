#include "platform/UI.h"

#include <algorithm>

#include "platform/Engine.h"

namespace flume {

bool UI::Rect::Contains(Vec2 p) const {
  return std::abs(p.x - center.x) <= size.x * 0.5f && std::abs(p.y - center.y) <= size.y * 0.5f;
}

UI::Rect UI::CanvasRect(const GameObject& element) {
  // Walk up to the canvas, composing centre offsets and scales.
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &element; o; o = o->parent()) {
    if (o->GetComponent<Canvas>()) break;
    chain.push_back(o);
  }
  Vec2 center(0), scale(1);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform& t = (*it)->transform();
    center += scale * Vec2(t.localPosition());
    scale *= Vec2(t.localScale());
  }
  Vec2 size(0);
  if (auto* r = element.GetComponent<UIRect>()) size = r->size;
  return Rect{center, glm::abs(size * scale)};
}

Vec2 UI::ScreenToCanvas(Vec2 screen, Vec2 screenSize) {
  const float fit = std::min(screenSize.x / kCanvasWidth, screenSize.y / kCanvasHeight);
  const Vec2 centre = screenSize * 0.5f;
  return (screen - centre) / (fit > 0 ? fit : 1.0f);
}

namespace {
void CollectHits(GameObject& o, Vec2 p, GameObject*& topmost) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  const Image* img = o.GetComponent<Image>();
  const Button* btn = o.GetComponent<Button>();
  if ((btn || (img && img->enabled && img->raycastTarget && img->color.w > 0)) &&
      o.GetComponent<UIRect>() && UI::CanvasRect(o).Contains(p))
    topmost = &o;
  for (GameObject* c : o.children()) CollectHits(*c, p, topmost);
}
}  // namespace

Button* UI::HitTest(Vec2 p) {
  std::vector<std::pair<int, GameObject*>> canvases;
  Engine& e = Engine::Current();
  std::vector<GameObject*> stack(e.roots().rbegin(), e.roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Canvas>()) {
      canvases.push_back({c->sortOrder, o});
      continue;
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  GameObject* topmost = nullptr;
  for (auto& [order, canvas] : canvases)
    for (GameObject* c : canvas->children()) CollectHits(*c, p, topmost);
  for (GameObject* o = topmost; o && !o->GetComponent<Canvas>(); o = o->parent())
    if (auto* b = o->GetComponent<Button>()) return b->interactable ? b : nullptr;
  return nullptr;
}

void Button::Press() {
  Engine& e = gameObject().engine();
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
    if (Button* b = UI::HitTest(p)) {
      pressed = b;
      b->Press();
    }
  } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    if (Button* b = pressed.get()) {
      pressed.reset();
      b->Release();
      if (t.phase == TouchPhase::Ended && UI::HitTest(p) == b && b->gameObject().activeInHierarchy())
        b->Click();
    }
  }
}

}  // namespace flume
