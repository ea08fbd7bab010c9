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

// The length of a static mesh group's chunks along its z axis: long enough
// that a patch of the slide is a few draws, short enough that what lies behind
// the camera is left out.
constexpr float kChunkLength = 12;

// Parts drawn with equal materials can be drawn as one.
bool SameLook(const Material& a, const Material& b) {
  return a.color == b.color && a.texture == b.texture && a.textureScale == b.textureScale &&
         a.transparent == b.transparent && a.renderQueue == b.renderQueue && a.unlit == b.unlit &&
         a.emission == b.emission && a.textureOffsets == b.textureOffsets;
}

float LargestScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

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

struct DrawListBuilder::Group {
  GameObject* root;
  Mat4 world, toGroup;
  struct Chunk {
    int cell;
    const Material* look;
    size_t batch;
    Vec3 lo, hi;  // the parts' bounding spheres, in the group's space
  };
  std::vector<Chunk> chunks;
};

const DrawList& DrawListBuilder::Build(Engine& engine, int width, int height) {
  list_.environment = engine.environment();
  list_.opaque.clear();
  list_.transparent.clear();
  list_.ui.clear();
  list_.culled = 0;
  list_.batchCount = 0;
  list_.light = LightView{kDefaultLightDirection, Vec3(1)};

  Camera* cam = width > 0 && height > 0 ? ChooseCamera(engine) : nullptr;
  list_.hasCamera = cam != nullptr;
  if (cam) {
    SetCamera(*cam, width, height);
    std::vector<DirectionalLight*> lights;
    for (GameObject* r : engine.roots()) CollectMeshes(*r, lights, nullptr);
    if (!lights.empty()) {
      const DirectionalLight* l = lights.front();
      list_.light = LightView{glm::normalize(l->gameObject().transform().forward()), l->color * l->intensity};
    }
    std::sort(list_.opaque.begin(), list_.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
      // What moves (the rider, what lies in its way) stands on or over the
      // static track and scenery: drawn first, it hides their pixels behind
      // it before they are shaded. The rider alone covers a tenth of the view.
      if ((a.batch < 0) != (b.batch < 0)) return a.batch < 0;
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

bool DrawListBuilder::Hidden(const Vec3& centre, float radius, float* depth) const {
  const bool outside = std::any_of(frustum_.begin(), frustum_.end(), [&](const Vec4& plane) {
    return glm::dot(Vec3(plane), centre) + plane.w < -radius;
  });
  *depth = (list_.camera.view * Vec4(centre, 1)).z;
  return outside || (*depth > radius && radius * pixelsPerUnitAtDepthOne_ < kSmallestPixels * *depth);
}

void DrawListBuilder::AddToGroup(Group& g, const std::shared_ptr<const Mesh>& mesh, const Bounds& b,
                                 const Mat4& model, const Material& m, bool visible) {
  const Mat4 local = g.toGroup * model;
  const Vec3 c = Vec3(local * Vec4(b.center, 1));
  const Vec3 r(b.radius * LargestScale(local));
  const int cell = static_cast<int>(std::floor(c.z / kChunkLength));
  Group::Chunk* chunk = nullptr;
  int looks = 0;
  for (Group::Chunk& k : g.chunks) {
    if (k.cell != cell) continue;
    if (SameLook(*k.look, m)) {
      chunk = &k;
      break;
    }
    ++looks;
  }
  if (!chunk) {
    if (list_.batchCount == list_.batches.size()) list_.batches.emplace_back();
    MeshBatch& batch = list_.batches[list_.batchCount];
    batch.group = g.root;
    batch.chunk = cell;
    batch.look = looks;
    batch.parts.clear();
    g.chunks.push_back(Group::Chunk{cell, &m, list_.batchCount++, c - r, c + r});
    chunk = &g.chunks.back();
  }
  chunk->lo = glm::min(chunk->lo, c - r);
  chunk->hi = glm::max(chunk->hi, c + r);
  list_.batches[chunk->batch].parts.push_back(MeshBatch::Part{&mesh, local, visible});
}

void DrawListBuilder::FinishGroup(Group& g) {
  for (const Group::Chunk& k : g.chunks) {
    MeshBatch& batch = list_.batches[k.batch];
    const Vec3 centre = Vec3(g.world * Vec4((k.lo + k.hi) * 0.5f, 1));
    if (std::none_of(batch.parts.begin(), batch.parts.end(), [](const MeshBatch::Part& p) { return p.visible; }))
      continue;
    const float depth = (list_.camera.view * Vec4(centre, 1)).z;
    uint64_t h = 0xcbf29ce484222325ull;
    for (const MeshBatch::Part& p : batch.parts) {
      const Mesh* mesh = p.mesh->get();
      h = Mix(h, &mesh, sizeof mesh);
      h = Mix(h, &p.local[0][0], sizeof(Mat4));
    }
    batch.signature = h;
    list_.opaque.push_back(MeshDraw{nullptr, k.look, g.world, depth, static_cast<int>(k.batch)});
  }
}

void DrawListBuilder::CollectMeshes(GameObject& obj, std::vector<DirectionalLight*>& lights, Group* group) {
  if (!Live(obj)) return;
  Group own;
  if (obj.GetComponent<StaticMeshGroup>()) {
    own.root = &obj;
    own.world = obj.transform().localToWorld();
    own.toGroup = glm::inverse(own.world);
    group = &own;
  }
  for (const auto& c : obj.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
      if (!r->enabled || !r->mesh) continue;
      const Bounds& b = BoundsOf(r->mesh);
      if (!b.drawable) continue;
      const Mat4& model = obj.transform().localToWorld();
      float depth = 0;
      const bool hidden = Hidden(Vec3(model * Vec4(b.center, 1)), b.radius * LargestScale(model), &depth);
      if (hidden) ++list_.culled;
      // A hidden part of a group still belongs to its chunk: the chunk's
      // merged mesh stays the same while the view moves.
      if (hidden && !group) continue;
      for (const Material& m : r->materials) {
        if (m.color.w <= 0.001f && m.transparent) continue;
        if (group && !m.transparent)
          AddToGroup(*group, r->mesh, b, model, m, !hidden);
        else if (!hidden)
          (m.transparent ? list_.transparent : list_.opaque).push_back(MeshDraw{&r->mesh, &m, model, depth});
      }
    } else if (auto* l = dynamic_cast<DirectionalLight*>(comp)) {
      lights.push_back(l);
    }
  }
  for (GameObject* ch : obj.children()) CollectMeshes(*ch, lights, group);
  if (group == &own) FinishGroup(own);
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
