// The one renderer under both of its APIs: the same scene drawn through an
// OpenGL 3.3 core context and through an OpenGL ES 3.0 one (the browser's and
// the phone's) comes out the same, lit, fogged, blended, with the UI on top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "desktop/DesktopWindow.h"
#include "desktop/GlUtil.h"
#include "platform/Engine.h"
#include "scenes/Meshes.h"

namespace {

using namespace flume;

constexpr int kW = 120, kH = 200;

void BuildScene(Engine& engine) {
  engine.environment().fogStart = 8;
  engine.environment().fogEnd = 30;
  GameObject* cam = Objects::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetLocalPosition(Vec3(0, 0, -6));
  cam->AddComponent<Camera>()->fieldOfView = 60;
  GameObject* sun = Objects::Create("Sun");
  sun->transform().SetLocalEulerAngles(Vec3(30, 20, 0));
  sun->AddComponent<DirectionalLight>();
  auto add = [](const char* name, meshes::MeshPtr mesh, Vec3 pos, Vec3 scale, Vec4 color) {
    GameObject* o = Objects::Create(name);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    o->transform().SetLocalEulerAngles(Vec3(20, 35, 0));
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material().color = color;
    return r;
  };
  add("Lit box", meshes::Box(), Vec3(-1, 0.5f, 0), Vec3(1.5f), Vec4(0.9f, 0.3f, 0.2f, 1));
  add("Far sphere", meshes::Sphere(), Vec3(1, 0, 20), Vec3(6), Vec4(0.2f, 0.4f, 0.9f, 1))->material().texture =
      "checker";
  add("Glass", meshes::QuadFront(), Vec3(0.8f, -1, -1), Vec3(2), Vec4(0, 1, 0, 0.5f))->material().transparent =
      true;
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* label = Objects::Create("Label", canvas);
  label->transform().SetLocalPosition(Vec3(0, -650, 0));
  label->AddComponent<UIRect>()->size = Vec2(1000, 300);
  auto* t = label->AddComponent<Text>();
  t->text = "WAVE 12";
  t->fontSize = 200;
  t->color = Vec4(1, 1, 0, 1);
}

// Opens a window with the API asked for, draws the scene once and reads it back.
std::vector<unsigned char> Draw(bool gles, std::string* renderer) {
  DesktopWindow window;
  window.PreferGles(gles);
  AppOptions o;
  o.mode = RunMode::Offscreen;
  o.width = kW;
  o.height = kH;
  int code = 0;
  std::string message;
  if (!window.Open(o, &code, &message)) {
    ADD_FAILURE() << (gles ? "ES: " : "core: ") << message;
    return {};
  }
  EXPECT_EQ(gl::ContextIsEs(), gles) << window.rendererName();
  *renderer = window.rendererName();
  Engine engine{EngineConfig{}};
  BuildScene(engine);
  window.Render(engine);
  std::vector<unsigned char> pixels(static_cast<size_t>(kW) * kH * 4);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_GE(window.uiStats().textLabels, 1);
  return pixels;
}

TEST(GlesContext, DrawsTheSameFrameAsTheCoreContext) {
  std::string coreName, esName;
  const auto core = Draw(false, &coreName);
  const auto es = Draw(true, &esName);
  ASSERT_EQ(core.size(), es.size());
  ASSERT_FALSE(core.empty());
  int differing = 0, worst = 0, distinct = 0;
  for (size_t i = 0; i < core.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(core[i + c] - es[i + c]));
    worst = std::max(worst, d);
    differing += d > 2 ? 1 : 0;
    distinct += (core[i] != core[0] || core[i + 1] != core[1] || core[i + 2] != core[2]) ? 1 : 0;
  }
  // Something was drawn, and the two agree but for a few edge pixels.
  EXPECT_GT(distinct, kW * kH / 4);
  EXPECT_LE(differing, kW * kH / 200) << "worst channel difference " << worst << "\ncore: " << coreName
                                      << "\nES: " << esName;
}

}  // namespace
