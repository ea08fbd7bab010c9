/*
 * Assembles the riders from primitive meshes, a table of looks and a set of gameplay components.
 * BuildLook turns a table row into a tube, a body and a jointed model, and returns the parts that
 * others need to move. BuildRider puts that under a root that follows the path, adds animators,
 * power-up models, spray and cameras, and links the scripts to them. BuildRiderModel uses the same
 * look without scripts, animators or a collider. WarmMeshes fills the mesh cache with the shapes
 * used here, so its sizes have to follow those in the builders.
 */
#include "scenes/Riders.h"

#include "core/CharacterCollisionScript.h"
#include "core/CharacterInputScript.h"
#include "core/GameManagerScript.h"
#include "core/PowerupHandlerScript.h"
#include "scenes/EffectScripts.h"
#include "scenes/SceneKit.h"
#include "scenes/SlidePatches.h"

namespace flume::riders {

namespace {

using namespace kit;

enum class Style { Kid, Swimmer, Robot, Bear };

// The colours are slots that each style reads in its own way: hair is the kid's cap, the robot's
// glowing visor and the bear's light fur, while skin is also the robot's metal and the bear's fur.
// Tube and trim colour the ring and its handles for every style.
struct Look {
  const char* name;
  Style style;
  Vec3 skin, top, bottom, hair, tube, trim;
};

// The rider index selects the row, so reordering rows changes which rider an index means. A table
// with fewer rows than kCount would still compile and leave null names at its end.
const Look kLooks[kCount] = {
    {"Sunny", Style::Kid, Rgb(255, 206, 164), Rgb(250, 84, 70), Rgb(40, 110, 225), Rgb(40, 120, 235),
     Rgb(255, 212, 50), Rgb(255, 255, 255)},
    {"Coral", Style::Swimmer, Rgb(238, 186, 146), Rgb(255, 105, 175), Rgb(255, 105, 175), Rgb(70, 42, 30),
     Rgb(70, 215, 200), Rgb(255, 240, 90)},
    {"Bolt", Style::Robot, Rgb(190, 200, 216), Rgb(160, 172, 192), Rgb(110, 118, 136), Rgb(60, 240, 255),
     Rgb(255, 140, 40), Rgb(40, 40, 48)},
    {"Bruno", Style::Bear, Rgb(156, 104, 62), Rgb(156, 104, 62), Rgb(156, 104, 62), Rgb(226, 186, 136),
     Rgb(150, 230, 60), Rgb(30, 30, 34)},
};

// Handles to the nodes that get moved after building. The model hangs under the body and the arms
// under the model, so tilting the model carries the arms along; the tube is separate and stays
// level.
struct Parts {
  GameObject* tube = nullptr;
  GameObject* body = nullptr;
  GameObject* model = nullptr;
  GameObject* armL = nullptr;
  GameObject* armR = nullptr;
};

Material Skin(const Look& l) { return Mat(l.skin); }
Material Black() { return Mat(Rgb(25, 25, 30)); }

GameObject* Arm(const std::string& name, GameObject* model, float side, const Material& upper,
                const Material& hand, bool robot) {
  // The pivot sits at the shoulder and the arm hangs down from it, so turning this one node swings
  // the upper arm and hand together. The initial angles equal those of the Idle state, for example
  // (-35, 0, -20) for side -1.
  GameObject* pivot = Node(name, model, Vec3(side * 0.23f, 0.14f, 0), Vec3(-35, 0, side * 20));
  if (robot) {
    Visual("Upper", pivot, meshes::Cylinder(), upper, Vec3(0, -0.22f, 0), Vec3(0), Vec3(0.12f, 0.46f, 0.12f));
    Visual("Hand", pivot, meshes::Box(), hand, Vec3(0, -0.48f, 0), Vec3(0), Vec3(0.16f, 0.12f, 0.16f));
  } else {
    Visual("Upper", pivot, meshes::Capsule(0.065f, 0.5f), upper, Vec3(0, -0.22f, 0));
    Visual("Hand", pivot, meshes::Sphere(), hand, Vec3(0, -0.47f, 0), Vec3(0), Vec3(0.12f));
  }
  return pivot;
}

// Sitting legs: thighs forward over the tube, shins down its front.
void Legs(GameObject* model, const Material& thigh, const Material& shin, const Material& foot,
          bool robot) {
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 0.11f;
    if (robot) {
      Visual("Thigh", model, meshes::Cylinder(), thigh, Vec3(x, -0.36f, 0.2f), Vec3(90, 0, 0),
             Vec3(0.15f, 0.42f, 0.15f));
      Visual("Shin", model, meshes::Cylinder(), shin, Vec3(x, -0.45f, 0.57f), Vec3(-60, 0, 0),
             Vec3(0.13f, 0.36f, 0.13f));
    } else {
      // A capsule stands along y, so the 90 degree turn lays it along z. At length 0.44 around z =
      // 0.2 it reaches z = 0.42, where the shin begins.
      Visual("Thigh", model, meshes::Capsule(0.09f, 0.44f), thigh, Vec3(x, -0.36f, 0.2f), Vec3(90, 0, 0));
      // Tilted by 60 degrees, the 0.4 long shin runs from about y = -0.35, z = 0.40 at the knee to
      // y = -0.55, z = 0.74, which is where the foot is placed. Changing the length or angle means
      // moving the foot too.
      Visual("Shin", model, meshes::Capsule(0.075f, 0.4f), shin, Vec3(x, -0.45f, 0.57f), Vec3(-60, 0, 0));
    }
    Visual("Foot", model, meshes::Box(), foot, Vec3(x, -0.56f, 0.74f), Vec3(0), Vec3(0.13f, 0.08f, 0.2f));
  }
}

void Eyes(GameObject* model, float y, float z) {
  for (float side : {-1.0f, 1.0f})
    Visual("Eye", model, meshes::Sphere(), Black(), Vec3(side * 0.068f, y, z), Vec3(0), Vec3(0.055f));
}

void BuildKid(GameObject* model, const Look& l) {
  Visual("Hips", model, meshes::Sphere(), Mat(l.bottom), Vec3(0, -0.38f, 0), Vec3(0), Vec3(0.42f, 0.3f, 0.36f));
  Legs(model, Mat(l.bottom), Skin(l), Mat(Rgb(250, 250, 250)), false);
  Visual("Torso", model, meshes::Capsule(0.19f, 0.58f), Mat(l.top), Vec3(0, -0.06f, -0.02f), Vec3(-8, 0, 0));
  // Slightly wider than the torso (0.195 against 0.19) and tilted the same way, so the band shows
  // on the outside of the shirt.
  Visual("Stripe", model, meshes::Capsule(0.195f, 0.2f), Mat(Vec3(1)), Vec3(0, 0.02f, -0.03f), Vec3(-8, 0, 0));
  Visual("Head", model, meshes::Sphere(), Skin(l), Vec3(0, 0.41f, -0.02f), Vec3(0), Vec3(0.34f));
  Eyes(model, 0.44f, 0.14f);
  Visual("Cap", model, meshes::Sphere(), Mat(l.hair), Vec3(0, 0.52f, -0.03f), Vec3(-10, 0, 0),
         Vec3(0.37f, 0.2f, 0.37f));
  Visual("Visor", model, meshes::Box(), Mat(l.hair), Vec3(0, 0.5f, 0.17f), Vec3(-12, 0, 0),
         Vec3(0.24f, 0.03f, 0.16f));
}

void BuildSwimmer(GameObject* model, const Look& l) {
  Visual("Hips", model, meshes::Sphere(), Mat(l.bottom), Vec3(0, -0.38f, 0), Vec3(0), Vec3(0.4f, 0.28f, 0.34f));
  Legs(model, Skin(l), Skin(l), Skin(l), false);
  Visual("Torso", model, meshes::Capsule(0.17f, 0.56f), Mat(l.top), Vec3(0, -0.07f, -0.02f), Vec3(-8, 0, 0));
  Visual("Neck", model, meshes::Cylinder(), Skin(l), Vec3(0, 0.23f, -0.02f), Vec3(0), Vec3(0.12f, 0.1f, 0.12f));
  Visual("Head", model, meshes::Sphere(), Skin(l), Vec3(0, 0.41f, -0.02f), Vec3(0), Vec3(0.33f));
  Eyes(model, 0.44f, 0.135f);
  Visual("Hair", model, meshes::Sphere(), Mat(l.hair), Vec3(0, 0.47f, -0.06f), Vec3(0), Vec3(0.37f, 0.3f, 0.36f));
  Visual("Ponytail", model, meshes::Capsule(0.07f, 0.36f), Mat(l.hair), Vec3(0, 0.36f, -0.24f),
         Vec3(-35, 0, 0));
  Visual("Flower", model, meshes::Sphere(), Glow(l.trim, 0.3f), Vec3(0.15f, 0.56f, 0.02f), Vec3(0),
         Vec3(0.09f));
}

void BuildRobot(GameObject* model, const Look& l) {
  const Material metal = Mat(l.skin, "metal"), dark = Mat(l.bottom, "metal");
  Visual("Hips", model, meshes::Box(), dark, Vec3(0, -0.38f, 0), Vec3(0), Vec3(0.38f, 0.18f, 0.3f));
  Legs(model, dark, metal, dark, true);
  Visual("Torso", model, meshes::Box(), metal, Vec3(0, -0.05f, -0.02f), Vec3(-8, 0, 0), Vec3(0.42f, 0.48f, 0.3f));
  // Centred on the torso's front face at z = -0.02 + 0.15 = 0.13, so half its depth stands out.
  // The visor sits on the head's front in the same way.
  Visual("Panel", model, meshes::Box(), Glow(Rgb(255, 120, 60), 0.6f), Vec3(0, 0.0f, 0.13f), Vec3(-8, 0, 0),
         Vec3(0.14f, 0.1f, 0.03f));
  Visual("Head", model, meshes::Box(), metal, Vec3(0, 0.4f, -0.02f), Vec3(0), Vec3(0.34f, 0.3f, 0.3f));
  Visual("Visor", model, meshes::Box(), Glow(l.hair, 0.9f), Vec3(0, 0.42f, 0.13f), Vec3(0), Vec3(0.28f, 0.08f, 0.04f));
  Visual("Antenna", model, meshes::Cylinder(), dark, Vec3(0, 0.64f, -0.02f), Vec3(0), Vec3(0.03f, 0.18f, 0.03f));
  Visual("Bulb", model, meshes::Sphere(), Glow(Rgb(255, 60, 60), 0.9f), Vec3(0, 0.75f, -0.02f), Vec3(0),
         Vec3(0.08f));
}

void BuildBear(GameObject* model, const Look& l) {
  const Material fur = Mat(l.skin), light = Mat(l.hair);
  Visual("Hips", model, meshes::Sphere(), fur, Vec3(0, -0.37f, 0), Vec3(0), Vec3(0.46f, 0.32f, 0.4f));
  Legs(model, fur, fur, light, false);
  Visual("Torso", model, meshes::Sphere(), fur, Vec3(0, -0.06f, -0.02f), Vec3(-8, 0, 0), Vec3(0.5f, 0.62f, 0.44f));
  Visual("Belly", model, meshes::Sphere(), light, Vec3(0, -0.1f, 0.15f), Vec3(-8, 0, 0), Vec3(0.32f, 0.4f, 0.12f));
  Visual("Head", model, meshes::Sphere(), fur, Vec3(0, 0.42f, -0.02f), Vec3(0), Vec3(0.42f, 0.38f, 0.38f));
  for (float side : {-1.0f, 1.0f}) {
    Visual("Ear", model, meshes::Sphere(), fur, Vec3(side * 0.16f, 0.6f, -0.04f), Vec3(0), Vec3(0.14f, 0.14f, 0.08f));
    // The dark lenses and their bridge take the place of the Eyes the kid and the swimmer have.
    Visual("Lens", model, meshes::Box(), Black(), Vec3(side * 0.08f, 0.47f, 0.17f), Vec3(0), Vec3(0.11f, 0.07f, 0.03f));
  }
  Visual("Bridge", model, meshes::Box(), Black(), Vec3(0, 0.48f, 0.18f), Vec3(0), Vec3(0.08f, 0.02f, 0.02f));
  Visual("Snout", model, meshes::Sphere(), light, Vec3(0, 0.36f, 0.16f), Vec3(0), Vec3(0.17f, 0.12f, 0.12f));
  Visual("Nose", model, meshes::Sphere(), Black(), Vec3(0, 0.39f, 0.22f), Vec3(0), Vec3(0.06f, 0.04f, 0.04f));
}

// Builds the visible rider under character and returns its movable parts. The index goes straight
// into the table, so it must lie in 0 to kCount - 1. withCapsule adds the collider, which a model
// for display does without.
Parts BuildLook(int index, GameObject* character, bool withCapsule) {
  const Look& l = kLooks[index];
  Parts p;
  p.tube = Node("Tube", character, Vec3(0, 0.25f, 0));
  Visual("Ring", p.tube, meshes::Torus(0.5f, 0.2f, 22, 10), Mat(l.tube));
  // The turn about z stands the small rings upright at the tube's sides. Their centres lie just
  // above the ring's surface, so the lower part of each sinks in and looks attached.
  for (float side : {-1.0f, 1.0f})
    Visual("Handle", p.tube, meshes::Torus(0.09f, 0.03f, 10, 6), Mat(l.trim), Vec3(side * 0.62f, 0.2f, 0),
           Vec3(0, 0, 90));
  p.body = Node("Body", character, Vec3(0, kBodyHeight, 0));
  if (withCapsule) {
    // The collider hangs under the body, beside the model and not inside it, so poses that tilt or
    // shift the model, such as the crash, leave the collider where it is.
    GameObject* capsule = Node("Capsule", p.body);
    AddCapsule(capsule, Vec3(0), kCapsuleRadius, kCapsuleHeight);
  }
  p.model = Node("Model", p.body);
  const bool robot = l.style == Style::Robot;
  switch (l.style) {
    case Style::Kid: BuildKid(p.model, l); break;
    case Style::Swimmer: BuildSwimmer(p.model, l); break;
    case Style::Robot: BuildRobot(p.model, l); break;
    case Style::Bear: BuildBear(p.model, l); break;
  }
  // Only the kid has sleeves in the shirt's colour; the others have arms in the skin colour, which
  // for the robot is textured as metal.
  const Material upper = robot ? Mat(l.skin, "metal") : (l.style == Style::Kid ? Mat(l.top) : Mat(l.skin));
  const Material hand = robot ? Mat(l.bottom, "metal") : Mat(l.skin);
  p.armL = Arm("ArmL", p.model, -1, upper, hand, robot);
  p.armR = Arm("ArmR", p.model, 1, upper, hand, robot);
  return p;
}

// Passing nullopt leaves that channel out of the pose, so a state can turn an arm without giving
// it a position, or shift the rider without giving a rotation.
AnimatorPose Pose(GameObject* target, std::optional<Vec3> position, std::optional<Vec3> euler) {
  AnimatorPose pose;
  pose.target = target;
  pose.localPosition = position;
  pose.localEulerAngles = euler;
  return pose;
}

// The rider's states, first match wins: the crash, the two leans, riding,
// and waiting for the start.
void RiderStates(Animator* a, GameObject* character, const Parts& p) {
  for (const char* param : {"Start", "Left", "Right", "Death"}) a->AddParameter(param);
  // An arm at zero hangs straight down, so 125 degrees about z points the right hand outwards and
  // up, along about (0.82, 0.57). The left arm needs the opposite sign.
  const Vec3 armsUpL(0, 0, -125), armsUpR(0, 0, 125);
  // Makes a riding state. Each one places the whole character at x for its lane and also returns
  // the model to zero, which undoes the tilt and shift of the Death pose.
  auto ride = [&](const std::string& name, std::vector<std::pair<std::string, bool>> when, float x,
                  Vec3 armL, Vec3 armR, float blend) {
    AnimatorState s;
    s.name = name;
    s.conditions = std::move(when);
    s.poses = {Pose(character, Vec3(x, 0, 0), std::nullopt), Pose(p.model, Vec3(0), Vec3(0)),
               Pose(p.armL, std::nullopt, armL), Pose(p.armR, std::nullopt, armR)};
    s.blendTime = blend;
    a->states.push_back(std::move(s));
  };
  {
    AnimatorState death;
    death.name = "Death";
    // Pushed first, so a crash wins even while Left, Right or Start is still set.
    death.conditions = {{"Death", true}};
    // Thrown back in the tube, arms flung up; the lane stays where it was.
    death.poses = {Pose(p.model, Vec3(0, -0.15f, -0.15f), Vec3(-65, 0, 0)),
                   Pose(p.armL, std::nullopt, Vec3(20, 0, -110)), Pose(p.armR, std::nullopt, Vec3(20, 0, 110))};
    death.blendTime = 0.3f;
    a->states.push_back(std::move(death));
  }
  ride("Left", {{"Left", true}}, -slide::kLaneOffset, Vec3(0, 0, -150), Vec3(0, 0, 105), kLeanBlend);
  ride("Right", {{"Right", true}}, slide::kLaneOffset, Vec3(0, 0, -105), Vec3(0, 0, 150), kLeanBlend);
  ride("Start", {{"Start", true}}, 0, armsUpL, armsUpR, kLeanBlend);
  // With no conditions this state matches whatever the parameters are, so it has to stay last; a
  // state pushed after it would not be reached.
  ride("Idle", {}, 0, Vec3(-35, 0, -20), Vec3(-35, 0, 20), 0.3f);
}

// Shifts the camera holder sideways with the lanes. It moves by its own distance of 0.75 and not
// by the rider's lane offset, and the cameras keep their own local places beneath the holder.
void CameraStates(Animator* a, GameObject* holder) {
  a->AddParameter("Left");
  a->AddParameter("Right");
  const float y = kHolderHeight, follow = 0.75f;
  auto state = [&](const std::string& name, std::vector<std::pair<std::string, bool>> when, float x) {
    AnimatorState s;
    s.name = name;
    s.conditions = std::move(when);
    // A pose sets the full local position, so the height is repeated here and must agree with the
    // one BuildRider gives the holder.
    s.poses = {Pose(holder, Vec3(x, y, 0), std::nullopt)};
    s.blendTime = 0.3f;
    a->states.push_back(std::move(s));
  };
  state("Left", {{"Left", true}}, -follow);
  state("Right", {{"Right", true}}, follow);
  // The fallback without conditions, last for the same reason as the rider's Idle.
  state("Centre", {}, 0);
}

// Creates the three power-up models under the character, so they shift lanes with it, and returns
// them through the reference parameters. Each is left inactive until its power-up needs it.
void PowerupVisuals(GameObject* character, GameObject*& flash, GameObject*& magnet, GameObject*& shield) {
  flash = Node("FlashModel", character);
  const Material streak = Glow(Rgb(255, 225, 60), 0.9f);
  for (float x : {-0.45f, 0.0f, 0.45f})
    Visual("Streak", flash, meshes::Box(), streak, Vec3(x, 0.35f + (x == 0 ? 0.5f : 0), -1.1f), Vec3(0),
           Vec3(0.07f, 0.07f, 1.3f));
  // The tube's outer edge is at 0.5 + 0.2 = 0.7 and this ring's inner edge at 0.74 - 0.05 = 0.69,
  // so it hugs the tube and the glow shows outside it.
  Visual("Glow", flash, meshes::Torus(0.74f, 0.05f, 22, 6), streak, Vec3(0, 0.25f, 0));
  flash->SetActive(false);

  // Small and just behind the head, so it does not hide the slide ahead.
  magnet = Node("MagnetModel", character, Vec3(0, 1.62f, -0.3f), Vec3(0), Vec3(0.6f));
  magnet->AddComponent<SpinScript>()->degreesPerSecond = 90;
  const Material red = Glow(Rgb(240, 60, 60), 0.4f), tip = Mat(Rgb(225, 230, 240), "metal");
  Visual("Arm", magnet, meshes::Box(), red, Vec3(-0.14f, 0.02f, 0), Vec3(0), Vec3(0.1f, 0.28f, 0.1f));
  Visual("Arm", magnet, meshes::Box(), red, Vec3(0.14f, 0.02f, 0), Vec3(0), Vec3(0.1f, 0.28f, 0.1f));
  // Joins the two arms at the bottom: its width of 0.38 reaches exactly to their outer sides, 0.14
  // + 0.05 = 0.19 from the middle.
  Visual("Bend", magnet, meshes::Box(), red, Vec3(0, -0.13f, 0), Vec3(0), Vec3(0.38f, 0.1f, 0.1f));
  Visual("Tip", magnet, meshes::Box(), tip, Vec3(-0.14f, 0.2f, 0), Vec3(0), Vec3(0.11f, 0.08f, 0.11f));
  Visual("Tip", magnet, meshes::Box(), tip, Vec3(0.14f, 0.2f, 0), Vec3(0), Vec3(0.11f, 0.08f, 0.11f));
  magnet->SetActive(false);

  shield = Node("ShieldModel", character, Vec3(0, 0.8f, 0));
  Visual("Bubble", shield, meshes::Sphere(), Clear(Vec4(Rgb(90, 170, 255), 0.28f)), Vec3(0), Vec3(0),
         Vec3(2.0f, 2.1f, 2.0f));
  // Lies at the tube's height, 0.8 - 0.55 = 0.25 above the character. The bubble is only about
  // 0.85 in radius there, so the ring of radius 1 stands clear around it.
  Visual("Rim", shield, meshes::Torus(1.0f, 0.03f, 28, 6), Glow(Rgb(150, 210, 255), 0.8f), Vec3(0, -0.55f, 0));
  shield->SetActive(false);
}

GameObject* Spray(GameObject* character) {
  GameObject* spray = Node("Spray", character);
  const Material foam = Clear(Vec4(1, 1, 1, 0.7f));
  const Vec3 spots[] = {{-0.5f, 0.08f, -0.45f}, {0.5f, 0.08f, -0.45f}, {0, 0.06f, -0.7f},
                        {-0.3f, 0.05f, -0.75f}, {0.3f, 0.05f, -0.75f}};
  int i = 0;
  for (const Vec3& s : spots) {
    GameObject* puff = Visual("Foam", spray, meshes::Sphere(), foam, s, Vec3(0), Vec3(0.32f, 0.16f, 0.42f));
    auto* pulse = puff->AddComponent<PulseScript>();
    // Gives the puffs phases 0, 1.3, 2.6, 3.9 and 5.2, so that they do not swell in step.
    pulse->phase = 1.3f * static_cast<float>(i++);
    pulse->speed = 11;
    pulse->amount = 0.25f;
  }
  return spray;
}

}  // namespace

// Gives an empty string for an index outside the table, never null, so callers can build text from
// it directly.
const char* DisplayName(int index) {
  return index >= 0 && index < kCount ? kLooks[index].name : "";
}

// Builds a complete playable rider at the top level of the scene. The root carries path motion,
// sound, body and scripts; the character below it carries the lane shifts and poses, so the two
// movements add up without overwriting each other.
GameObject* BuildRider(int index, const Links& links) {
  Vec3 start(0);
  // Starts at the path's first waypoint; without a path, or with one that has no children, the
  // rider starts at the origin.
  if (links.firstPath && links.firstPath->childCount() > 0)
    start = links.firstPath->child(0)->transform().position();
  GameObject* root = Node("Character " + std::to_string(index + 1), nullptr, start);

  auto* mover = root->AddComponent<PathMover>();
  mover->speed = kStartSpeed;
  mover->moveToPath = true;
  auto* sound = root->AddComponent<AudioSource>();
  sound->clip = "splash";
  sound->volume = 0.9f;
  root->AddComponent<KinematicBody>();
  auto* input = root->AddComponent<CharacterInputScript>();
  auto* collision = root->AddComponent<CharacterCollisionScript>();
  auto* powerups = root->AddComponent<PowerupHandlerScript>();

  GameObject* character = Node("Character", root);
  auto* animator = character->AddComponent<Animator>();
  const Parts parts = BuildLook(index, character, true);
  RiderStates(animator, character, parts);
  GameObject *flash = nullptr, *magnetModel = nullptr, *shield = nullptr;
  PowerupVisuals(character, flash, magnetModel, shield);
  GameObject* spray = Spray(character);

  // Hangs under the root and not the character, so the magnet's reach stays centred on the path
  // while the rider changes lanes.
  GameObject* field = Node("Magnet", root, Vec3(0, kBodyHeight, 0));
  AddSphere(field, Vec3(0), kMagnetRadius);
  // Lowered again by the body height, so that the ring showing the reach lies 0.05 above the
  // root's level while the sphere stays centred on the body.
  Visual("Reach", field, meshes::Torus(kMagnetRadius, 0.04f, 48, 4), Clear(Vec4(Rgb(255, 90, 90), 0.5f)),
         Vec3(0, -kBodyHeight + 0.05f, 0));
  field->SetActive(false);

  // Also under the root: below the character the cameras would take on the full lane shift as well
  // as their own smaller one.
  GameObject* rig = Node("CameraRig", root);
  auto* camAnimator = rig->AddComponent<Animator>();
  GameObject* holder = Node("CamerasHolder", rig, Vec3(0, kHolderHeight, 0));
  CameraStates(camAnimator, holder);
  // Before the run the camera looks back at the rider from the front right;
  // the start-up swings it behind the rider.
  GameObject* mainCamera = Node("Main Camera", holder, Vec3(2.5f, -0.5f, 3.5f), Vec3(11.8f, 215.5f, 0));
  mainCamera->SetTag("MainCamera");
  auto* cam = mainCamera->AddComponent<Camera>();
  cam->fieldOfView = 62;
  cam->farClip = 220;
  GameObject* camera2 = Node("Camera2", holder, Vec3(0, 1.8f, -5.5f), Vec3(20, 0, 0));
  auto* cam2 = camera2->AddComponent<Camera>();
  cam2->fieldOfView = 58;
  cam2->farClip = 220;
  // Leaves the main camera as the only active one at the start.
  camera2->SetActive(false);

  // The scripts get their objects by assignment here, so a node rebuilt or replaced above must
  // also be handed over in these blocks.
  input->characterBody = parts.body;
  input->mainCamera = mainCamera;
  input->camera2 = camera2;
  input->tube = &parts.tube->transform();
  input->_animator = animator;
  input->_cameraAnimator = camAnimator;

  collision->character = character;
  collision->coinsText = links.coinsText;
  collision->gamePlayUI = links.gamePlayUI;
  collision->levelFailedDialog = links.levelFailedDialog;
  collision->watchAdDialogScript = links.watchVideoDialog;
  collision->characterInputManager = input;
  collision->crashAudio = "crash";
  collision->hitAudio = "hit";
  collision->coinAudio = "coin";
  collision->particles = spray;
  collision->waterSplash = slide::WaterSplashTemplate();
  collision->gameManager = links.gameManager;

  powerups->flashPowerTimer = links.flashTimer;
  powerups->magnetPowerTimer = links.magnetTimer;
  powerups->shieldPowerTimer = links.shieldTimer;
  powerups->magnet = field;
  powerups->flashModel = flash;
  powerups->magnetModel = magnetModel;
  powerups->shieldModel = shield;

  if (links.firstPath) mover->SetPath(links.firstPath);
  // Handed back inactive with all links set; the caller has to activate it.
  root->SetActive(false);
  return root;
}

// Builds the rider meshes ahead of time. The cache goes by parameters, so a size changed in a
// builder above must be changed here too, or that mesh is first built when a rider is spawned.
void WarmMeshes() {
  // The pairs are the arm, thigh, shin, kid's torso and stripe, swimmer's torso and ponytail. Only
  // the first names its type; the other entries take theirs from it.
  for (auto [r, h] : {std::pair{0.065f, 0.5f}, {0.09f, 0.44f}, {0.075f, 0.4f}, {0.19f, 0.58f},
                      {0.195f, 0.2f}, {0.17f, 0.56f}, {0.07f, 0.36f}})
    meshes::Capsule(r, h);
  meshes::Torus(0.5f, 0.2f, 22, 10);
  meshes::Torus(0.09f, 0.03f, 10, 6);
  meshes::Torus(0.74f, 0.05f, 22, 6);
  meshes::Torus(1.0f, 0.03f, 28, 6);
  meshes::Torus(kMagnetRadius, 0.04f, 48, 4);
  meshes::Box();
  meshes::Sphere();
  meshes::Cylinder();
  meshes::Cone();
}

// Builds a rider for show only, under parent and left active. The index must be a valid one, as
// for BuildLook.
GameObject* BuildRiderModel(int index, GameObject* parent) {
  GameObject* root = Node(std::string("Rider Model ") + DisplayName(index), parent);
  const Parts parts = BuildLook(index, root, false);
  // No animator poses this model, so the arms are raised once here, replacing the riding angles
  // that Arm gave them.
  parts.armL->transform().SetLocalEulerAngles(Vec3(0, 0, -150));
  parts.armR->transform().SetLocalEulerAngles(Vec3(0, 0, 150));
  return root;
}

}  // namespace flume::riders
