#include "platform/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace flume {

namespace {

// The light a scene without a directional light is lit by.
const Vec3 kDefaultLightDirection = glm::normalize(Vec3(0.3f, -1, 0.5f));

// Sweeping the bounds of meshes that are gone every so many frames.
constexpr uint64_t kSweepEvery = 120;

// Far-off coins, rocks and fronds that would cover less than this many
// pixels cost a software renderer their triangles and show nothing.
constexpr float kSmallestPixels = 0.75f;

// The ring round the button with the keyboard focus: its sprite, how far it
// stands out from the button (canvas units) and its slow pulse of brightness.
constexpr const char* kFocusRingSprite = "focus_ring";
constexpr float kFocusRingMargin = 26;

bool Live(const GameObject& o) { return o.activeInHierarchy() && !o.destroyRequested(); }

}  // namespace

Camera* DrawListBuilder::ChooseCamera(const Engine& engine) {
  if (Camera* cam = Camera::main()) return cam;
  std::vector<GameObject*> stack(engine.roots().rbegin(), engine.roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (Camera* cam = o->GetComponent<Camera>()) return cam;
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

const DrawList& DrawListBuilder::Build(Engine& engine, int width, int height) {
  list_.environment = engine.environment();
  list_.opaque.clear();
  list_.transparent.clear();
  list_.ui.clear();
  list_.culled = 0;
  list_.light = LightView{kDefaultLightDirection, Vec3(1)};

  Camera* cam = width > 0 && height > 0 ? ChooseCamera(engine) : nullptr;
  list_.hasCamera = cam != nullptr;
  if (cam) {
    SetCamera(*cam, width, height);
    std::vector<DirectionalLight*> lights;
    for (GameObject* r : engine.roots()) CollectMeshes(*r, lights);
    if (!lights.empty()) {
      const DirectionalLight* l = lights.front();
      list_.light = LightView{glm::normalize(l->gameObject().transform().forward()), l->color * l->intensity};
    }
    std::sort(list_.opaque.begin(), list_.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.depth < b.depth;
    });
    std::stable_sort(list_.transparent.begin(), list_.transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
  }
  if (++builds_ % kSweepEvery == 0) SweepBounds();

  focused_ = nullptr;
  if (Button* b = engine.focus().focused()) focused_ = &b->gameObject();
  // On run time, so that it goes on while the game is paused.
  focusPulse_ = 0.9f + 0.1f * std::sin(static_cast<float>(engine.time().unscaledTime) * 5.0f);

  // Canvases in scene order (a canvas inside another is part of it), then by sort order.
  std::vector<std::pair<int, GameObject*>> canvases;
  std::vector<GameObject*> stack(engine.roots().rbegin(), engine.roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!Live(*o)) continue;
    if (auto* c = o->GetComponent<Canvas>()) {
      canvases.push_back({c->sortOrder, o});
      continue;
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // Laid out for the viewport, as the hit test lays it out for the screen.
  const Vec2 growth = UI::CanvasGrowth(Vec2(static_cast<float>(width), static_cast<float>(height)));
  for (auto& [order, canvas] : canvases)
    for (GameObject* c : canvas->children()) CollectUi(*c, glm::mat3(1), growth);
  return list_;
}

void DrawListBuilder::SetCamera(const Camera& cam, int width, int height) {
  CameraView& v = list_.camera;
  const Transform& ct = cam.gameObject().transform();
  v.position = ct.position();
  v.rotation = ct.rotation();
  v.fieldOfView = cam.fieldOfView;
  v.nearClip = std::max(cam.nearClip, 0.001f);
  v.farClip = cam.farClip;
  v.aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 camWorld = glm::translate(Mat4(1), v.position) * glm::mat4_cast(v.rotation);
  v.view = glm::inverse(camWorld);
  v.proj = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
  v.viewProj = v.proj * v.view;

  // The view's six planes (normals pointing inwards), from the combined matrix.
  const glm::mat4 t = glm::transpose(v.viewProj);
  frustum_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : frustum_) p /= glm::length(Vec3(p));
  pixelsPerUnitAtDepthOne_ = static_cast<float>(height) / (2 * std::tan(glm::radians(v.fieldOfView) / 2));
}

const DrawListBuilder::Bounds& DrawListBuilder::BoundsOf(const std::shared_ptr<const Mesh>& mesh) {
  auto it = bounds_.find(mesh.get());
  // The same address may belong to a new mesh once the old one is gone.
  if (it != bounds_.end() && !it->second.source.expired() && it->second.source.lock() == mesh) return it->second;
  Bounds b;
  b.source = mesh;
  const Mesh& m = *mesh;
  if (!m.positions.empty()) {
    Vec3 lo(m.positions[0]), hi(m.positions[0]);
    for (const Vec3& p : m.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    b.center = (lo + hi) * 0.5f;
    for (const Vec3& p : m.positions) b.radius = std::max(b.radius, glm::length(p - b.center));
  }
  const size_t n = m.positions.size();
  for (size_t i = 0; i + 2 < m.indices.size() && !b.drawable; i += 3)
    b.drawable = m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n;
  return bounds_.insert_or_assign(mesh.get(), std::move(b)).first->second;
}

void DrawListBuilder::SweepBounds() {
  std::erase_if(bounds_, [](const auto& entry) { return entry.second.source.expired(); });
}

void DrawListBuilder::CollectMeshes(GameObject& obj, std::vector<DirectionalLight*>& lights) {
  if (!Live(obj)) return;
  for (const auto& c : obj.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
      if (!r->enabled || !r->mesh) continue;
      const Bounds& b = BoundsOf(r->mesh);
      if (!b.drawable) continue;
      const Mat4& model = obj.transform().localToWorld();
      const Vec3 centre = Vec3(model * Vec4(b.center, 1));
      const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                    glm::length(Vec3(model[2]))});
      const float radius = b.radius * scale;
      bool outside = std::any_of(frustum_.begin(), frustum_.end(), [&](const Vec4& plane) {
        return glm::dot(Vec3(plane), centre) + plane.w < -radius;
      });
      const float depth = (list_.camera.view * Vec4(centre, 1)).z;
      if (!outside && depth > radius && radius * pixelsPerUnitAtDepthOne_ < kSmallestPixels * depth) outside = true;
      if (outside) {
        ++list_.culled;
        continue;
      }
      for (const Material& m : r->materials) {
        if (m.color.w <= 0.001f && m.transparent) continue;
        (m.transparent ? list_.transparent : list_.opaque).push_back(MeshDraw{&r->mesh, &m, model, depth});
      }
    } else if (auto* l = dynamic_cast<DirectionalLight*>(comp)) {
      lights.push_back(l);
    }
  }
  for (GameObject* ch : obj.children()) CollectMeshes(*ch, lights);
}

void DrawListBuilder::CollectUi(GameObject& o, const glm::mat3& parent, Vec2 parentGrowth) {
  if (!Live(o)) return;
  const Transform& t = o.transform();
  const UIRect* rect = o.GetComponent<UIRect>();
  const Vec3 ls = t.localScale();
  const UI::Placement place = UI::Place(rect, parentGrowth);
  const Vec2 lp = Vec2(t.localPosition()) + place.shift;
  const Vec2 growth = place.growth;
  // UI elements turn in the canvas plane only: the angle of their x axis.
  const Vec3 xAxis = t.localRotation() * Vec3(1, 0, 0);
  const float angle = std::atan2(xAxis.y, xAxis.x);
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Column-major: translate * rotate * scale.
  const glm::mat3 local(glm::vec3(cs * ls.x, sn * ls.x, 0), glm::vec3(-sn * ls.y, cs * ls.y, 0),
                        glm::vec3(lp.x, lp.y, 1));
  const glm::mat3 m = parent * local;
  const Vec2 size = rect ? rect->size + growth : Vec2(0);

  static const Sprite kWhite = "white";
  if (const Image* img = o.GetComponent<Image>(); img && img->enabled && img->color.w > 0.001f && rect) {
    UiItem item{UiItem::Kind::Image, m, size, Vec4(Vec3(img->color) * img->color.w, img->color.w)};
    item.sprite = img->sprite.empty() ? &kWhite : &img->sprite;
    list_.ui.push_back(item);
  }
  if (const Text* txt = o.GetComponent<Text>(); txt && txt->color.w > 0.001f && !txt->text.empty()) {
    UiItem item{UiItem::Kind::Text, m, size, Vec4(Vec3(txt->color) * txt->color.w, txt->color.w)};
    item.text = txt;
    list_.ui.push_back(item);
  }
  for (GameObject* c : o.children()) CollectUi(*c, m, growth);
  if (&o == focused_ && rect) {
    static const Sprite kRing = kFocusRingSprite;
    UiItem ring{UiItem::Kind::Image, m, glm::abs(size) + Vec2(2 * kFocusRingMargin), Vec4(focusPulse_)};
    ring.sprite = &kRing;
    list_.ui.push_back(ring);
  }
}

}  // namespace flume
