// The renderer on small scenes of its own, drawn offscreen in this process:
// left-handed view, mirrored objects, per-renderer texture offsets, the
// upload-once mesh cache, textured and untextured draws in one frame, the
// sky, fog, the 3D view's own target and the UI pass.

#include <gtest/gtest.h>

#include "desktop/GlUtil.h"

#include <cstdio>
#include <functional>

#include "content/GameAssets.h"
#include "desktop/DesktopWindow.h"
#include "desktop/SceneRenderer.h"
#include "desktop/SceneTarget.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "scenes/Meshes.h"

namespace {

using namespace flume;

constexpr int kW = 120, kH = 200;

class Renderer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new DesktopWindow();
    AppOptions o;
    o.mode = RunMode::Offscreen;
    o.width = kW;
    o.height = kH;
    int code = 0;
    std::string message;
    ok_ = window_->Open(o, &code, &message);
    if (!ok_) message_ = new std::string(message);
  }
  static void TearDownTestSuite() {
    delete window_;
    delete message_;
  }
  void SetUp() override {
    ASSERT_TRUE(ok_) << *message_;
    engine = std::make_unique<Engine>(EngineConfig{});
    RegisterGameAssets();
    engine->environment().fogStart = 1000;
    engine->environment().fogEnd = 2000;
    GameObject* cam = Objects::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetLocalPosition(Vec3(0, 0, -6));
    cam->AddComponent<Camera>()->fieldOfView = 60;
    GameObject* sun = Objects::Create("Sun");
    sun->transform().SetLocalEulerAngles(Vec3(30, 0, 0));
    sun->AddComponent<DirectionalLight>();
  }
  MeshRenderer* Add(const std::string& name, meshes::MeshPtr mesh, Vec3 pos, Vec3 scale, Vec4 color,
                    GameObject* parent = nullptr) {
    GameObject* o = Objects::Create(name, parent);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material().color = color;
    r->material().unlit = true;
    return r;
  }
  void Draw() {
    window_->Render(*engine);
    pixels.resize(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // Pixel with y from the top.
  Vec3 At(int x, int yTop) const {
    const unsigned char* p = &pixels[(static_cast<size_t>(kH - 1 - yTop) * kW + x) * 4];
    return Vec3(p[0], p[1], p[2]);
  }

  static DesktopWindow* window_;
  static bool ok_;
  static std::string* message_;
  std::unique_ptr<Engine> engine;
  std::vector<unsigned char> pixels;
};
DesktopWindow* Renderer::window_ = nullptr;
bool Renderer::ok_ = false;
std::string* Renderer::message_ = nullptr;

std::string Str(Vec3 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

bool Near(Vec3 a, Vec3 b, float tol = 12) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(tol))); }

TEST_F(Renderer, RightIsPlusXUpIsPlusYAndTheSkyFillsTheRest) {
  Add("Red", meshes::Box(), Vec3(1.5f, 0, 0), Vec3(1), Vec4(1, 0, 0, 1));
  Add("Blue", meshes::Box(), Vec3(0, 2.2f, 0), Vec3(1), Vec4(0, 0, 1, 1));
  Draw();
  EXPECT_TRUE(Near(At(kW / 2 + 45, kH / 2), Vec3(255, 0, 0))) << Str(At(kW / 2 + 45, kH / 2));
  EXPECT_FALSE(Near(At(kW / 2 - 45, kH / 2), Vec3(255, 0, 0)));
  EXPECT_TRUE(Near(At(kW / 2, kH / 2 - 69), Vec3(0, 0, 255))) << Str(At(kW / 2, kH / 2 - 69));
  // Sky: the horizon colour at the centre line, bluer above.
  const RenderEnvironment& env = engine->environment();
  EXPECT_TRUE(Near(At(5, kH / 2), env.skyHorizon * 255.0f, 20)) << Str(At(5, kH / 2));
  EXPECT_GT(At(5, 2).z - At(5, 2).x, At(5, kH / 2).z - At(5, kH / 2).x);
}

TEST_F(Renderer, MirroredObjectsStayVisible) {
  // A quad facing the camera, mirrored along x, keeps facing it.
  Add("Mirrored", meshes::QuadFront(), Vec3(0), Vec3(-2, 2, 1), Vec4(0, 1, 0, 1));
  Draw();
  EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(0, 255, 0))) << Str(At(kW / 2, kH / 2));
}

TEST_F(Renderer, TextureOffsetScrollsOnlyTheRendererItIsSetOn) {
  MeshRenderer* a = Add("A", meshes::QuadFront(), Vec3(-1.2f, 0, 0), Vec3(2), Vec4(1));
  MeshRenderer* b = Add("B", meshes::QuadFront(), Vec3(1.2f, 0, 0), Vec3(2), Vec4(1));
  a->material().texture = b->material().texture = "checker";
  Draw();
  const Vec3 before = At(kW / 2 + 20, kH / 2 - 10);
  EXPECT_TRUE(Near(At(kW / 2 - 38, kH / 2 - 10), before, 6));  // same place on both quads
  b->material().SetTextureOffset("_MainTex", Vec2(0.5f, 0));  // half a checker period
  Draw();
  EXPECT_TRUE(Near(At(kW / 2 - 38, kH / 2 - 10), before, 6));  // A has not moved
  EXPECT_GT(glm::length(At(kW / 2 + 20, kH / 2 - 10) - before), 40.0f);
}

TEST_F(Renderer, TexturesComeFromTheEnginesAssetRegistry) {
  engine->assets().SetTextures([](std::string_view name) {
    ImageData img;
    if (name != "plain_red") return img;
    img.width = img.height = 2;
    img.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    return img;
  });
  Add("Red", meshes::QuadFront(), Vec3(0), Vec3(2), Vec4(1))->material().texture = "plain_red";
  Add("Unknown", meshes::QuadFront(), Vec3(0, 2.2f, 0), Vec3(1), Vec4(0, 1, 0, 1))->material().texture = "plain_unknown";
  Draw();
  EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(255, 0, 0), 8)) << Str(At(kW / 2, kH / 2));
  // A name the registry does not know draws the material's colour alone.
  const Vec3 unknown = At(kW / 2, kH / 2 - 69);
  EXPECT_TRUE(Near(unknown, Vec3(0, 255, 0), 8)) << Str(unknown);
}

TEST_F(Renderer, TexturedAndUntexturedDrawsInOneFrameKeepTheirOwnColourAndTexture) {
  // Textured and untextured materials go through different programs; in one
  // frame, taken in turn, each must keep its own tint, texture and place.
  engine->assets().SetTextures([](std::string_view name) {
    ImageData img;
    const bool red = name == "solid_red";
    if (!red && name != "solid_white") return img;
    img.width = img.height = 2;
    img.rgba.assign(16, 255);
    for (size_t i = 0; red && i < 16; i += 4) img.rgba[i + 1] = img.rgba[i + 2] = 0;
    return img;
  });
  const struct {
    float x;
    const char* texture;
    Vec4 tint;
    Vec3 expected;
  } cases[] = {
      {-1.5f, "solid_red", Vec4(1), Vec3(255, 0, 0)},
      {-0.5f, "", Vec4(0, 0, 1, 1), Vec3(0, 0, 255)},
      {0.5f, "solid_white", Vec4(1, 1, 0, 1), Vec3(255, 255, 0)},
      {1.5f, "", Vec4(0, 1, 0, 1), Vec3(0, 255, 0)},
  };
  for (const auto& c : cases) Add("Quad", meshes::QuadFront(), Vec3(c.x, 0, 0), Vec3(0.9f), c.tint)->material().texture = c.texture;
  Draw();
  for (const auto& c : cases) {
    const int x = kW / 2 + static_cast<int>(c.x * 28.9f);
    EXPECT_TRUE(Near(At(x, kH / 2), c.expected, 8)) << c.x << ": " << Str(At(x, kH / 2));
  }
}

TEST_F(Renderer, EachDistinctMeshIsUploadedOnce) {
  Draw();
  const int base = window_->sceneStats().meshesUploaded;
  const auto shared = meshes::Sphere();
  for (int i = 0; i < 10; ++i) Add("Sphere", shared, Vec3(i * 0.3f - 1.5f, 0, 0), Vec3(0.3f), Vec4(1));
  Draw();
  EXPECT_EQ(window_->sceneStats().meshesUploaded, base + 1);
  EXPECT_EQ(window_->sceneStats().drawCalls, 10);
  EXPECT_EQ(window_->sceneStats().triangles, 10 * static_cast<int64_t>(shared->indices.size() / 3));
}

TEST_F(Renderer, AStaticGroupDrawsAsOneMeshAndFollowsEveryChangeOfItsParts) {
  // The same scene drawn part by part and merged: pixel for pixel alike, in
  // fewer draws, after each change made to it (a part moved, mirrored, given
  // another mesh, another look, switched off), and the group moved whole.
  std::vector<unsigned char> apart, merged;
  int apartDraws = 0, mergedDraws = 0;
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "merged" : "part by part");
    engine.reset();
    SetUp();
    GameObject* group = Objects::Create("Track");
    group->transform().SetLocalPosition(Vec3(0.3f, -0.2f, 1));
    group->transform().SetLocalEulerAngles(Vec3(0, 20, 0));
    if (grouped) group->AddComponent<StaticMeshGroup>();
    std::vector<MeshRenderer*> parts;
    for (int i = 0; i < 4; ++i) {
      MeshRenderer* r = Add("Part", meshes::Box(), Vec3(i * 0.9f - 1.4f, 0.4f * i - 0.6f, 0.5f * i), Vec3(0.7f),
                            Vec4(0.2f, 0.5f, 0.9f, 1), group);
      r->material().unlit = false;
      parts.push_back(r);
    }
    parts[3]->material().color = Vec4(0.9f, 0.3f, 0.1f, 1);
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { parts[1]->gameObject().transform().SetLocalPosition(Vec3(0, 1.2f, 0)); },
        [&] { parts[0]->gameObject().transform().SetLocalScale(Vec3(-0.7f, 0.7f, 0.7f)); },
        [&] { parts[2]->mesh = meshes::Sphere(); },
        [&] { parts[2]->material().color = parts[3]->material().color; },
        [&] { parts[1]->gameObject().SetActive(false); },
        [&] { group->transform().SetLocalPosition(Vec3(-0.4f, 0.3f, 0)); },
    };
    std::vector<unsigned char>& frames = grouped ? merged : apart;
    int& draws = grouped ? mergedDraws : apartDraws;
    for (const auto& change : changes) {
      change();
      Draw();
      frames.insert(frames.end(), pixels.begin(), pixels.end());
      draws += window_->sceneStats().drawCalls;
    }
  }
  ASSERT_EQ(apart.size(), merged.size());
  size_t differing = 0;
  for (size_t i = 0; i < apart.size(); ++i) differing += apart[i] != merged[i];
  EXPECT_LE(differing, apart.size() / 20000) << "of " << apart.size() << " channel values";
  EXPECT_LT(mergedDraws, apartDraws);
}

TEST_F(Renderer, ObjectsOutOfViewOrSwitchedOffAreNotDrawn) {
  Add("Behind", meshes::Box(), Vec3(0, 0, -20), Vec3(1), Vec4(1));
  MeshRenderer* off = Add("Off", meshes::Box(), Vec3(0), Vec3(1), Vec4(1));
  off->enabled = false;
  GameObject* hidden = Add("Hidden", meshes::Box(), Vec3(0), Vec3(1), Vec4(1))->gameObject().root();
  hidden->SetActive(false);
  Draw();
  EXPECT_EQ(window_->sceneStats().drawCalls, 0);
  EXPECT_EQ(window_->sceneStats().culled, 1);
}

TEST_F(Renderer, TransparentMaterialsBlendOverWhatIsBehind) {
  Add("Back", meshes::QuadFront(), Vec3(0, 0, 2), Vec3(4), Vec4(0, 0, 1, 1));
  MeshRenderer* fade = Add("Fade", meshes::QuadFront(), Vec3(0), Vec3(4), Vec4(1, 0, 0, 0.5f));
  fade->material().transparent = true;
  Draw();
  EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(128, 0, 128), 8)) << Str(At(kW / 2, kH / 2));
}

TEST_F(Renderer, FogTurnsDistantObjectsToTheFogColour) {
  engine->environment().fogStart = 5;
  engine->environment().fogEnd = 10;
  engine->environment().fogColor = Vec3(1, 1, 0);
  Add("Far", meshes::QuadFront(), Vec3(0, 0, 30), Vec3(30), Vec4(0, 0, 1, 1));
  Draw();
  EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(255, 255, 0), 6)) << Str(At(kW / 2, kH / 2));
}

// Where the driver allows it the depth a frame leaves is the next frame's
// start instead of a clear (desktop/DepthHalves.h): a near surface of the
// frames before must neither show through nor hide what lies behind it in
// the frames after, in either half of the depth range.
TEST_F(Renderer, AFrameKeepsNothingOfTheFramesBefore) {
  MeshRenderer* nearQuad = Add("Near", meshes::QuadFront(), Vec3(0, 0, -3), Vec3(1.5f), Vec4(1, 0, 0, 1));
  MeshRenderer* wall = Add("Wall", meshes::QuadFront(), Vec3(0, 0, 8), Vec3(40), Vec4(0, 0, 1, 1));
  for (int frame = 0; frame < 3; ++frame) {
    Draw();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(255, 0, 0))) << "frame " << frame << " " << Str(At(kW / 2, kH / 2));
  }
  nearQuad->gameObject().SetActive(false);
  for (int frame = 0; frame < 3; ++frame) {
    Draw();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), Vec3(0, 0, 255))) << "frame " << frame << " " << Str(At(kW / 2, kH / 2));
  }
  // Then the sky alone where the wall was.
  wall->gameObject().SetActive(false);
  for (int frame = 0; frame < 2; ++frame) {
    Draw();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), engine->environment().skyHorizon * 255.0f, 20))
        << "frame " << frame << " " << Str(At(kW / 2, kH / 2));
  }
}

// A target's depth is drawn over only by the frame right after its own: a
// frame into another framebuffer between them makes the next one clear.
TEST_F(Renderer, FramesTakingTurnsBetweenTargetsKeepNoOldDepth) {
  struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
  };
  auto make = [] {
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return t;
  };
  Target a = make(), b = make();
  SceneRenderer renderer;
  DrawListBuilder lists;
  auto drawInto = [&](const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    RenderStats stats;
    renderer.Render(lists.Build(*engine, kW, kH), engine->assets(), kW, kH, stats);
    unsigned char p[4] = {};
    glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return Vec3(p[0], p[1], p[2]);
  };
  MeshRenderer* nearQuad = Add("Near", meshes::QuadFront(), Vec3(0, 0, -3), Vec3(1.5f), Vec4(1, 0, 0, 1));
  Add("Wall", meshes::QuadFront(), Vec3(0, 0, 8), Vec3(40), Vec4(0, 0, 1, 1));
  const Vec3 first = drawInto(a);
  EXPECT_TRUE(Near(first, Vec3(255, 0, 0))) << Str(first);
  nearQuad->gameObject().SetActive(false);
  const Vec3 other = drawInto(b);
  EXPECT_TRUE(Near(other, Vec3(0, 0, 255))) << Str(other);
  const Vec3 back = drawInto(a);
  EXPECT_TRUE(Near(back, Vec3(0, 0, 255))) << Str(back);
  for (Target* t : {&a, &b}) {
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteRenderbuffers(1, &t->colour);
    glDeleteRenderbuffers(1, &t->depth);
  }
}

// The 3D view is drawn into a target of its own and put into the window.
// At full scale every texel must arrive as it is, in its place: a picture
// of noise, one texel a pixel, read back from the window.
TEST_F(Renderer, TheFullScaleViewReachesTheWindowTexelForTexel) {
  std::vector<unsigned char> noise(static_cast<size_t>(kW) * kH * 4);
  uint32_t x = 12345;
  for (unsigned char& c : noise) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<unsigned char>(x >> 24);
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  std::string error;
  const GLuint program = gl::BuildProgram(R"(out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})",
                                          R"(in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); })",
                                          &error);
  ASSERT_NE(program, 0u) << error;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  {
    SceneTarget target;
    ASSERT_TRUE(target.Bind(kW, kH));
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    target.PresentTo(kW, kH);
  }
  pixels.resize(noise.size());
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  int wrong = 0;
  for (size_t i = 0; i < noise.size(); i += 4)
    for (size_t k = 0; k < 3; ++k) wrong += pixels[i + k] != noise[i + k] ? 1 : 0;
  EXPECT_EQ(wrong, 0);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteTextures(1, &tex);
}

// A change of render scale resizes the 3D view's target between frames:
// the depth a near surface left at one size must not hide what lies behind
// it at the next, nor when the view comes back to the first size.
TEST_F(Renderer, RenderScaleChangesKeepNoOldDepth) {
  MeshRenderer* nearQuad = Add("Near", meshes::QuadFront(), Vec3(0, 0, -3), Vec3(1.5f), Vec4(1, 0, 0, 1));
  Add("Wall", meshes::QuadFront(), Vec3(0, 0, 8), Vec3(40), Vec4(0, 0, 1, 1));
  ApplicationState app;
  auto atScale = [&](double scale) {
    app.renderScale = scale;
    window_->ApplySettings(app);
    Draw();
    return At(kW / 2, kH / 2);
  };
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Near(atScale(1), Vec3(255, 0, 0)));
  nearQuad->gameObject().SetActive(false);
  for (const double scale : {0.5, 1.0, 1.0, 0.75, 0.5, 1.0}) {
    const Vec3 centre = atScale(scale);
    EXPECT_TRUE(Near(centre, Vec3(0, 0, 255))) << "scale " << scale << " " << Str(centre);
  }
  atScale(1);
}

TEST_F(Renderer, UiImagesAndTextDrawOnTheFittedCanvas) {
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = Objects::Create("Button", canvas);
  button->transform().SetLocalPosition(Vec3(0, -700, 0));
  button->AddComponent<UIRect>()->size = Vec2(600, 200);
  button->AddComponent<Image>()->sprite = "white";
  button->GetComponent<Image>()->color = Vec4(0, 1, 0, 1);
  GameObject* label = Objects::Create("Label", canvas);
  label->transform().SetLocalPosition(Vec3(0, 600, 0));
  label->AddComponent<UIRect>()->size = Vec2(1000, 300);
  auto* t = label->AddComponent<Text>();
  t->text = "WWWW";
  t->fontSize = 260;
  t->color = Vec4(1, 0, 1, 1);
  Draw();
  // 120 x 200 pixels: the canvas is scaled by 1/9 and centred with a margin above and below.
  const float fit = std::min(kW / 1080.0f, kH / 1920.0f);
  EXPECT_TRUE(Near(At(kW / 2, static_cast<int>(kH / 2 + 700 * fit)), Vec3(0, 255, 0)));
  int magenta = 0;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW; ++x) magenta += Near(At(x, y), Vec3(255, 0, 255), 40) ? 1 : 0;
  EXPECT_GT(magenta, 60);
  EXPECT_GE(window_->uiStats().textLabels, 1);
}

// Sprites and glyphs take turns in one pass: each keeps its own texture, so
// a label shows its letters' ink, not the solid quads they are set in, and
// an image after a label shows its own picture.
TEST_F(Renderer, UiImagesAndTextTakingTurnsEachSampleTheirOwnTexture) {
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto image = [&](const char* name, Vec3 pos, Vec2 size, Vec4 color) {
    GameObject* o = Objects::Create(name, canvas);
    o->transform().SetLocalPosition(pos);
    o->AddComponent<UIRect>()->size = size;
    o->AddComponent<Image>()->color = color;
  };
  image("Backdrop", Vec3(0), Vec2(1080, 1920), Vec4(0, 0, 0, 1));
  GameObject* label = Objects::Create("Label", canvas);
  label->transform().SetLocalPosition(Vec3(0, 500, 0));
  label->AddComponent<UIRect>()->size = Vec2(1000, 400);
  auto* t = label->AddComponent<Text>();
  t->text = "WW";
  t->fontSize = 360;
  t->color = Vec4(1, 0, 1, 1);
  image("After", Vec3(0, -600, 0), Vec2(600, 300), Vec4(0, 1, 0, 1));
  Draw();
  int ink = 0, left = kW, right = -1, top = kH, bottom = -1;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW; ++x)
      if (Near(At(x, y), Vec3(255, 0, 255), 100)) {
        ++ink;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(ink, 60);
  // A W leaves much of its box empty; a glyph quad drawn solid fills it.
  EXPECT_LT(ink, (right - left + 1) * (bottom - top + 1) * 3 / 4);
  const float fit = std::min(kW / 1080.0f, kH / 1920.0f);
  EXPECT_TRUE(Near(At(kW / 2, static_cast<int>(kH / 2 + 600 * fit)), Vec3(0, 255, 0)));
}

// The window here is a little wider than 9:16: a stretched backdrop reaches
// into the margins beside the fitted canvas, and a square held to the top
// right corner sits in the window's corner, not the canvas's.
TEST_F(Renderer, UiAnchorsReachTheWindowsEdges) {
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* backdrop = Objects::Create("Backdrop", canvas);
  backdrop->AddComponent<UIRect>()->Stretch().size = Vec2(1080, 1920);
  backdrop->AddComponent<Image>()->color = Vec4(1, 0, 0, 1);
  GameObject* corner = Objects::Create("Corner", canvas);
  corner->transform().SetLocalPosition(Vec3(490, 910, 0));
  corner->AddComponent<UIRect>()->AnchorTo(UI::kTopRight).size = Vec2(100, 100);
  corner->AddComponent<Image>()->color = Vec4(0, 1, 0, 1);
  Draw();
  for (const int y : {20, kH / 2, kH - 2}) {  // below the square
    EXPECT_TRUE(Near(At(0, y), Vec3(255, 0, 0))) << y;
    EXPECT_TRUE(Near(At(kW - 1, y), Vec3(255, 0, 0))) << y;
  }
  EXPECT_TRUE(Near(At(kW - 2, 2), Vec3(0, 255, 0)));
  EXPECT_TRUE(Near(At(kW - 12, 2), Vec3(255, 0, 0)));  // just left of the square
}

}  // namespace
