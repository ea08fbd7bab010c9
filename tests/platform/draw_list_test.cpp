// The frame's draw list, built without a renderer: what is left out, which
// camera the frame is seen from, the order of the draws and of the UI items.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "EngineFixture.h"
#include "platform/DrawList.h"

namespace flume {
namespace {

using testing::EngineTest;

constexpr int kW = 540, kH = 960;

// A unit square in the xy plane, centred on the origin.
std::shared_ptr<const Mesh> Square() {
  auto m = std::make_shared<Mesh>();
  m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

class DrawListTest : public EngineTest {
 protected:
  void SetUp() override {
    camera = Objects::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
  }
  MeshRenderer* Add(const std::string& name, Vec3 pos, Vec3 scale = Vec3(1), GameObject* parent = nullptr) {
    GameObject* o = Objects::Create(name, parent);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = square;
    return r;
  }
  const DrawList& Build() { return builder.Build(engine, kW, kH); }
  static std::vector<std::string> Names(const std::vector<MeshDraw>& draws) {
    std::vector<std::string> out;
    for (const MeshDraw& d : draws) out.push_back(NameOf(d));
    return out;
  }
  // Draws carry their material; the tests name objects by their material's texture.
  static std::string NameOf(const MeshDraw& d) { return d.material->texture; }

  std::shared_ptr<const Mesh> square = Square();
  GameObject* camera = nullptr;
  DrawListBuilder builder;
};

TEST_F(DrawListTest, LeavesOutWhatIsOffOutOfViewOrTooSmall) {
  struct Case {
    const char* what;
    std::function<void(MeshRenderer&)> setup;
    size_t drawn;
    int culled;  // counted only for what the view leaves out
  } cases[] = {
      {"in view", [](MeshRenderer&) {}, 1, 0},
      {"renderer switched off", [](MeshRenderer& r) { r.enabled = false; }, 0, 0},
      {"object inactive", [](MeshRenderer& r) { r.gameObject().SetActive(false); }, 0, 0},
      {"parent inactive",
       [](MeshRenderer& r) {
         GameObject* p = Objects::Create("Parent");
         r.gameObject().SetParent(p);
         p->SetActive(false);
       },
       0, 0},
      {"no mesh", [](MeshRenderer& r) { r.mesh = nullptr; }, 0, 0},
      {"indices past the vertices",
       [](MeshRenderer& r) {
         auto m = std::make_shared<Mesh>(*r.mesh);
         m->indices = {0, 1, 9};
         r.mesh = m;
       },
       0, 0},
      {"behind the camera", [](MeshRenderer& r) { r.transform().SetLocalPosition(Vec3(0, 0, -5)); }, 0, 1},
      {"far off to the side", [](MeshRenderer& r) { r.transform().SetLocalPosition(Vec3(50, 0, 10)); }, 0, 1},
      {"under a pixel far ahead", [](MeshRenderer& r) { r.transform().SetLocalScale(Vec3(0.01f)); }, 0, 1},
      {"invisible transparent material",
       [](MeshRenderer& r) {
         r.material().transparent = true;
         r.material().color.w = 0;
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer* r = Add(c.what, Vec3(0, 0, 20));
    c.setup(*r);
    const DrawList& list = Build();
    EXPECT_EQ(list.opaque.size() + list.transparent.size(), c.drawn);
    EXPECT_EQ(list.culled, c.culled);
    Objects::Destroy(r->gameObject().root());
  }
}

TEST_F(DrawListTest, WhatIsBeingDestroyedIsLeftOut) {
  MeshRenderer* r = Add("Going", Vec3(0, 0, 20));
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* img = Objects::Create("Image", canvas);
  img->AddComponent<UIRect>();
  img->AddComponent<Image>();
  // Inside a frame (here: a build) a destroy waits for the frame's end.
  engine.BeginBuild();
  Objects::Destroy(&r->gameObject());
  Objects::Destroy(img);
  const DrawList& list = Build();
  EXPECT_TRUE(list.opaque.empty());
  EXPECT_TRUE(list.ui.empty());
  engine.EndBuild();
}

TEST_F(DrawListTest, ChoosesTheMainCameraElseTheFirstActiveOne) {
  camera->transform().SetLocalPosition(Vec3(1, 2, 3));
  GameObject* other = Objects::Create("Other");
  other->transform().SetLocalPosition(Vec3(7, 0, 0));
  other->AddComponent<Camera>()->fieldOfView = 40;
  EXPECT_EQ(Build().camera.position, Vec3(1, 2, 3));
  // The main camera wins over one earlier in the scene.
  camera->SetTag("Untagged");
  other->SetTag("MainCamera");
  EXPECT_EQ(Build().camera.position, Vec3(7, 0, 0));
  // Without a main camera: the first active one in hierarchy order.
  other->SetTag("Untagged");
  EXPECT_EQ(Build().camera.position, Vec3(1, 2, 3));
  camera->SetActive(false);
  EXPECT_EQ(Build().camera.position, Vec3(7, 0, 0));
  EXPECT_EQ(Build().camera.fieldOfView, 40);

  // Without a camera the list carries no mesh draws, but the UI still shows.
  other->SetActive(false);
  Add("Box", Vec3(0, 0, 20));
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* img = Objects::Create("Image", canvas);
  img->AddComponent<UIRect>();
  img->AddComponent<Image>();
  const DrawList& list = Build();
  EXPECT_FALSE(list.hasCamera);
  EXPECT_TRUE(list.opaque.empty());
  EXPECT_EQ(list.ui.size(), 1u);
}

TEST_F(DrawListTest, CameraMatricesMapTheViewAheadIntoClipSpace) {
  camera->transform().SetLocalPosition(Vec3(0, 1, 0));
  camera->transform().SetLocalEulerAngles(Vec3(0, 90, 0));  // looking along +x
  const DrawList& list = Build();
  EXPECT_FLOAT_EQ(list.camera.aspect, static_cast<float>(kW) / kH);
  const Vec4 ahead = list.camera.viewProj * Vec4(10, 1, 0, 1);
  EXPECT_NEAR(ahead.x / ahead.w, 0, 1e-4f);
  EXPECT_NEAR(ahead.y / ahead.w, 0, 1e-4f);
  EXPECT_GT(ahead.w, 0);
  const Vec4 behind = list.camera.viewProj * Vec4(-10, 1, 0, 1);
  EXPECT_LT(behind.w, 0);
}

TEST_F(DrawListTest, OpaqueOwnObjectsThenStaticGroupsEachByQueueThenNearToFarTransparentFarToNear) {
  struct Case {
    const char* name;
    float z;
    int queue;
    bool transparent;
    bool inGroup;
  } cases[] = {
      {"far", 30, 0, false, false},      {"near", 10, 0, false, false},      {"water", 40, -1, false, false},
      {"late", 5, 1, false, false},      {"glass near", 8, 0, true, false},  {"glass far", 25, 0, true, false},
      {"glass mid", 15, 0, true, false}, {"glass mid 2", 15, 0, true, false},
      // The track: nearer than all of the above, one part in the lowest queue.
      {"track far", 4, 0, false, true},  {"track near", 3, 0, false, true}, {"track water", 3.5f, -1, false, true},
  };
  GameObject* group = Objects::Create("Track");
  group->AddComponent<StaticMeshGroup>();
  for (const Case& s : cases) {
    // The track's parts share a chunk; their looks differ, so each is a batch of its own.
    Material& m = Add(s.name, Vec3(0, 0, s.z), Vec3(1), s.inGroup ? group : nullptr)->material();
    m.texture = s.name;
    m.renderQueue = s.queue;
    m.transparent = s.transparent;
  }
  const DrawList& list = Build();
  EXPECT_EQ(Names(list.opaque),
            (std::vector<std::string>{"water", "near", "far", "late", "track water", "track near", "track far"}));
  // Equal depths keep their scene order.
  EXPECT_EQ(Names(list.transparent),
            (std::vector<std::string>{"glass far", "glass mid", "glass mid 2", "glass near"}));
  EXPECT_FLOAT_EQ(list.opaque[1].depth, 10);
}

TEST_F(DrawListTest, EveryMaterialOfARendererIsADrawWithTheObjectsWorldMatrix) {
  GameObject* parent = Objects::Create("Parent");
  parent->transform().SetLocalPosition(Vec3(0, 0, 20));
  MeshRenderer* r = Add("Child", Vec3(1, 0, 0), Vec3(2), parent);
  r->materials = {Material{}, Material{}};
  r->materials[1].transparent = true;
  const DrawList& list = Build();
  ASSERT_EQ(list.opaque.size(), 1u);
  ASSERT_EQ(list.transparent.size(), 1u);
  EXPECT_EQ(list.opaque[0].material, &r->materials[0]);
  EXPECT_EQ(list.transparent[0].material, &r->materials[1]);
  EXPECT_EQ(Vec3(list.opaque[0].model[3]), Vec3(1, 0, 20));
  EXPECT_EQ(list.opaque[0].mesh, &r->mesh);
}

TEST_F(DrawListTest, AStaticGroupsPartsAreBatchedByLookAndChunk) {
  // Ahead of the camera: a group with two parts alike, one of another colour,
  // one alike but far along the group's z, one transparent, and one alike
  // behind the camera, out of view.
  GameObject* group = Objects::Create("Track");
  group->AddComponent<StaticMeshGroup>();
  group->transform().SetLocalPosition(Vec3(0, 0, 10));
  auto part = [&](Vec3 pos, Vec4 color, bool transparent = false) {
    MeshRenderer* r = Add("Part", pos, Vec3(1), group);
    r->material().color = color;
    r->material().transparent = transparent;
    return r;
  };
  const Vec4 grey(0.5f, 0.5f, 0.5f, 1);
  MeshRenderer* a = part(Vec3(-1, 0, 0), grey);
  part(Vec3(1, 0, 1), grey);
  part(Vec3(0, 1, 0), Vec4(1, 0, 0, 1));
  part(Vec3(0, 0, 60), grey);
  part(Vec3(0, 0, 2), Vec4(1, 1, 1, 0.5f), true);
  part(Vec3(0, 0, -40), grey);
  const DrawList& list = Build();
  ASSERT_EQ(list.transparent.size(), 1u);
  EXPECT_LT(list.transparent[0].batch, 0);
  ASSERT_EQ(list.opaque.size(), 3u);  // the near grey pair, the red one, the far grey one
  // By chunk and colour: the parts and the signature of each batch drawn.
  auto batches = [&] {
    std::map<std::pair<bool, float>, std::pair<size_t, uint64_t>> out;  // by (first chunk?, colour)
    for (const MeshDraw& d : Build().opaque) {
      EXPECT_GE(d.batch, 0);
      EXPECT_EQ(d.model, group->transform().localToWorld());
      const MeshBatch& b = list.batches[static_cast<size_t>(d.batch)];
      out[{b.chunk == 0, d.material->color.x}] = {b.parts.size(), b.signature};
    }
    return out;
  };
  const auto before = batches();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before.at({true, 0.5f}).first, 2u);  // the near grey pair
  EXPECT_EQ(before.at({true, 1.0f}).first, 1u);
  EXPECT_EQ(before.at({false, 0.5f}).first, 1u);
  EXPECT_EQ(list.culled, 1);  // the chunk behind the camera, with its one part

  // The signature follows the parts' places in the group, not the group's own.
  group->transform().SetLocalPosition(Vec3(0, 0.5f, 10));
  EXPECT_EQ(batches(), before);
  a->gameObject().transform().SetLocalPosition(Vec3(-1.5f, 0, 0));
  const auto moved = batches();
  EXPECT_NE(moved.at({true, 0.5f}).second, before.at({true, 0.5f}).second);
  EXPECT_EQ(moved.at({true, 1.0f}), before.at({true, 1.0f}));
  EXPECT_EQ(moved.at({false, 0.5f}), before.at({false, 0.5f}));
  a->mesh = Square();  // another mesh, the same shape
  EXPECT_NE(batches().at({true, 0.5f}).second, moved.at({true, 0.5f}).second);
}

TEST_F(DrawListTest, TheFirstLightInTheSceneLightsTheFrameElseADefaultOne) {
  const Vec3 fallback = Build().light.direction;
  EXPECT_NEAR(glm::length(fallback), 1, 1e-5f);
  EXPECT_LT(fallback.y, 0);  // from above
  GameObject* sun = Objects::Create("Sun");
  sun->transform().SetLocalEulerAngles(Vec3(90, 0, 0));  // straight down
  auto* light = sun->AddComponent<DirectionalLight>();
  light->color = Vec3(1, 0.5f, 0);
  light->intensity = 2;
  Objects::Create("Moon")->AddComponent<DirectionalLight>()->color = Vec3(0, 0, 1);
  const DrawList& list = Build();
  EXPECT_NEAR(list.light.direction.y, -1, 1e-5f);
  EXPECT_EQ(list.light.color, Vec3(2, 1, 0));
}

TEST_F(DrawListTest, UiItemsByCanvasOrderThenHierarchyParentsBeforeChildren) {
  auto canvas = [&](const char* name, int order) {
    GameObject* c = Objects::Create(name);
    c->AddComponent<Canvas>()->sortOrder = order;
    return c;
  };
  auto image = [&](const char* sprite, GameObject* parent) {
    GameObject* o = Objects::Create(sprite, parent);
    o->AddComponent<UIRect>()->size = Vec2(100, 50);
    o->AddComponent<Image>()->sprite = sprite;
    return o;
  };
  GameObject* top = canvas("Top", 5);
  GameObject* base = canvas("Base", 0);
  GameObject* panel = image("panel", base);
  image("panel child", panel);
  auto* label = panel->AddComponent<Text>();
  label->text = "Hi";
  image("after panel", base);
  image("on top", top);
  image("hidden", base)->SetActive(false);
  image("clear", base)->GetComponent<Image>()->color.w = 0;
  GameObject* noRect = Objects::Create("no rect", base);
  noRect->AddComponent<Image>()->sprite = "no rect";
  GameObject* inner = canvas("Inner", 99);  // a canvas inside a canvas is part of it
  inner->SetParent(base);
  image("inner", inner);

  const DrawList& list = Build();
  std::vector<std::string> order;
  for (const UiItem& item : list.ui)
    order.push_back(item.kind == UiItem::Kind::Text ? "text " + item.text->text : *item.sprite);
  EXPECT_EQ(order, (std::vector<std::string>{"panel", "text Hi", "panel child", "after panel", "inner", "on top"}));
}

TEST_F(DrawListTest, UiTransformsComposeAndTintsArePremultiplied) {
  GameObject* c = Objects::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* parent = Objects::Create("Parent", c);
  parent->transform().SetLocalPosition(Vec3(100, 200, 0));
  parent->transform().SetLocalScale(Vec3(2, 2, 1));
  parent->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
  GameObject* child = Objects::Create("Child", parent);
  child->transform().SetLocalPosition(Vec3(10, 0, 0));
  child->AddComponent<UIRect>()->size = Vec2(30, 40);
  auto* img = child->AddComponent<Image>();
  img->color = Vec4(1, 0.5f, 0, 0.5f);
  const DrawList& list = Build();
  ASSERT_EQ(list.ui.size(), 1u);
  const UiItem& item = list.ui[0];
  EXPECT_EQ(*item.sprite, "white");  // an image without a sprite is a plain rectangle
  EXPECT_EQ(item.size, Vec2(30, 40));
  EXPECT_EQ(item.tint, Vec4(0.5f, 0.25f, 0, 0.5f));
  // The child's centre: 10 units along the parent's x axis, turned a quarter and doubled.
  const glm::vec3 centre = item.transform * glm::vec3(0, 0, 1);
  EXPECT_NEAR(centre.x, 100, 1e-3f);
  EXPECT_NEAR(centre.y, 220, 1e-3f);
}

TEST_F(DrawListTest, TheFocusedButtonIsRingedAfterItsChildren) {
  engine.focus().enabled = true;
  GameObject* c = Objects::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* button = Objects::Create("Button", c);
  button->AddComponent<UIRect>()->size = Vec2(-200, 100);  // a mirrored rectangle rings as its size
  button->AddComponent<Image>()->sprite = "button";
  button->AddComponent<Button>();
  GameObject* label = Objects::Create("Label", button);
  label->AddComponent<UIRect>();
  label->AddComponent<Text>()->text = "Go";
  EXPECT_EQ(Build().ui.size(), 2u);  // no ring until a key shows the focus

  InputFrame in;
  in.keysDown = {"down"};
  engine.SetInput(in);
  Frames(1);
  const DrawList& list = Build();
  ASSERT_EQ(list.ui.size(), 3u);
  const UiItem& ring = list.ui[2];
  EXPECT_EQ(*ring.sprite, "focus_ring");
  EXPECT_EQ(ring.size, Vec2(252, 152));
  EXPECT_GE(ring.tint.w, 0.6f);
  EXPECT_LE(ring.tint.w, 1.0f);
}

}  // namespace
}  // namespace flume
