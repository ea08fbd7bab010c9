#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"

namespace flume {
namespace {

float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}

class AnimatorTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* rig = engine.CreateObject("Rig", nullptr);
  GameObject* body = engine.CreateObject("Body", rig);
  GameObject* badge = engine.CreateObject("Badge", rig);
  Image* image = badge->AddComponent<Image>();
  Animator* anim = nullptr;

  // Lean states in order, a default last.
  void SetUp() override {
    anim = rig->AddComponent<Animator>();
    anim->AddParameter("Left");
    anim->AddParameter("Right");
    AnimatorState left{"Left", {{"Left", true}}, {}, 1.0f};
    left.poses.push_back({body, Vec3(-2, 0, 0), Vec3(0, 0, 20), std::nullopt});
    AnimatorState right{"Right", {{"Right", true}, {"Left", false}}, {}, 1.0f};
    right.poses.push_back({body, Vec3(2, 0, 0), Vec3(0, 0, 340), std::nullopt});
    right.poses.push_back({badge, std::nullopt, std::nullopt, 0.0f});
    AnimatorState ghost{"Ghost", {{"Ghost", true}}, {}, 0};
    ghost.poses.push_back({body, Vec3(50, 50, 50), std::nullopt, std::nullopt});
    AnimatorState idle{"Idle", {}, {}, 0.5f};
    idle.poses.push_back({body, Vec3(0), Vec3(0), std::nullopt});
    idle.poses.push_back({badge, std::nullopt, std::nullopt, 1.0f});
    anim->states = {left, right, ghost, idle};
  }
  void Run(float seconds, float dt = 0.125f) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) engine.Frame(dt);
  }
};

TEST_F(AnimatorTest, FirstMatchingStateWinsAndUnknownParametersAreIgnored) {
  Run(0.125f);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetBool("Right", true);
  Run(0.125f);
  EXPECT_EQ(anim->currentState(), "Right");
  anim->SetBool("Left", true);  // both hold for Left; Right now needs Left false
  Run(0.125f);
  EXPECT_EQ(anim->currentState(), "Left");
  anim->SetBool("Left", false);
  anim->SetBool("Right", false);
  anim->SetBool("Ghost", true);  // never declared: ignored
  EXPECT_FALSE(anim->GetBool("Ghost"));
  Run(0.125f);
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_NE(body->transform().localPosition(), Vec3(50, 50, 50));
}

TEST_F(AnimatorTest, BlendsFromWhereTheTargetsAreOverTheBlendTime) {
  body->transform().SetLocalPosition(Vec3(0, 1, 0));
  Run(0.5f);  // Idle from (0, 1, 0) to (0, 0, 0) over 0.5 s
  EXPECT_EQ(body->transform().localPosition(), Vec3(0));

  anim->SetBool("Left", true);
  Run(0.5f);
  EXPECT_NEAR(glm::length(body->transform().localPosition() - Vec3(-1, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(AngleBetween(body->transform().localRotation(), EulerToQuat(Vec3(0, 0, 10))), 0, 0.01f);

  // Changing state mid-blend starts the next blend from the current pose.
  anim->SetBool("Left", false);
  anim->SetBool("Right", true);
  Run(0.5f);
  EXPECT_NEAR(glm::length(body->transform().localPosition() - Vec3(0.5f, 0, 0)), 0, 1e-5f);
  // From 10 degrees to -20 the short way: halfway is -5.
  EXPECT_NEAR(AngleBetween(body->transform().localRotation(), EulerToQuat(Vec3(0, 0, -5))), 0, 0.01f);
  Run(0.5f);
  EXPECT_EQ(body->transform().localPosition(), Vec3(2, 0, 0));
  EXPECT_NEAR(AngleBetween(body->transform().localRotation(), EulerToQuat(Vec3(0, 0, 340))), 0, 1e-3f);
}

TEST_F(AnimatorTest, BlendsAlphaOfAnImageOrAMeshRenderer) {
  GameObject* tube = engine.CreateObject("Tube", rig);
  auto* renderer = tube->AddComponent<MeshRenderer>();
  renderer->materials = {Material{}, Material{}};
  anim->states[1].poses.push_back({tube, std::nullopt, std::nullopt, 0.2f});
  anim->SetBool("Right", true);
  Run(0.5f);
  EXPECT_NEAR(image->color.w, 0.5f, 1e-5f);
  EXPECT_NEAR(renderer->materials[0].color.w, 0.6f, 1e-5f);
  EXPECT_NEAR(renderer->materials[1].color.w, 0.6f, 1e-5f);
  EXPECT_EQ(image->color.x, 1.0f);  // only the alpha
  Run(0.5f);
  EXPECT_EQ(image->color.w, 0.0f);
  EXPECT_EQ(renderer->materials[0].color.w, 0.2f);
}

TEST_F(AnimatorTest, LeavesPropertiesWithoutAPoseToScripts) {
  Run(0.5f);  // Idle reached
  anim->SetBool("Right", true);
  // The badge's pose has only alpha: its position and rotation are a script's.
  for (int i = 0; i < 8; ++i) {
    badge->transform().SetLocalPosition(Vec3(0, 0.25f * i, 0));
    badge->transform().SetLocalEulerAngles(Vec3(0, 10.0f * i, 0));
    engine.Frame(0.125f);
    EXPECT_EQ(badge->transform().localPosition(), Vec3(0, 0.25f * i, 0));
  }
  // Once the pose is reached the animator stops writing, so a script may
  // move the same properties without being pulled back every frame.
  body->transform().SetLocalPosition(Vec3(7, 0, 0));
  Run(0.5f);
  EXPECT_EQ(body->transform().localPosition(), Vec3(7, 0, 0));
  anim->SetBool("Right", false);  // a new state takes over again
  Run(0.25f);
  EXPECT_NEAR(body->transform().localPosition().x, 3.5f, 1e-5f);
}

}  // namespace
}  // namespace flume
