#pragma once
// The slide's patches, power-ups and water splash as scene data.
//
// Every patch is laid out along a centre line given in the patch's own space:
// it starts at the origin heading along +z (descending gently at kGrade) and
// ends at (-n.x, -n.y, n.z) heading the same way, where n is its nextPatchPos.
// The spawner puts the next patch's origin at exactly that point (it
// subtracts x and y and adds z), so the slide joins without a seam. The
// mirrored template (index 3) swings out and back, so it ends at x = 0 and
// stays joined when laid with scale (-1, 1, 1).
//
// Along the centre line a patch holds, in order: its path's waypoints (the
// path runs kOverhang past the patch end, so the rider never runs out of
// path before the switch marker hands it the next one), the spawn marker at
// kSpawnCheckZ, hurdle slots with coin groups between them, the switch marker
// at the patch end, and the destroy marker kDestroyPastEnd further on.

#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume::slide {

inline constexpr float kGrade = 0.05f;          // the slide's constant descent per unit of z
inline constexpr float kLaneOffset = 1.2f;      // lanes 0, 1, 2 at x = -1.2, 0, +1.2
inline constexpr float kWaypointSpacing = 2;    // along z
inline constexpr float kOverhang = 8;           // path length past the patch end
inline constexpr float kSpawnCheckZ = 8;        // where a patch asks for the next one
inline constexpr float kDestroyPastEnd = 6;     // destroy marker, past the patch end
inline constexpr float kRiderHeight = 0.8f;     // coins and pick-ups float at the rider's chest
inline constexpr float kCoinSpacing = 1.6f;
inline constexpr float kGroundDepth = 7;        // ground below the slide at the patch ends
inline constexpr float kPowerupLead = 2.0f;     // a power-up floats this far ahead of its slot

enum class Shape { Start, Straight, SBend, Drop, Swing };

// Written with designated fields: {.shape = Shape::Drop, .name = ..., .length = 72, ...}.
struct PatchDesign {
  Shape shape = Shape::Straight;
  std::string name;          // the patch root's object name
  std::string templatePath;  // registered under this path (empty: the scene's first patch)
  float length = 0;          // along z; a multiple of kWaypointSpacing
  bool lowIntensityHurdles = false;
  float firstSlot = 0;       // z of the first hurdle slot
  float slotSpacing = 0;
  int slotCount = 0;
  int coinsPerRow = 0;
  int decorSeed = 0;
};

// The four spawnable templates in template-index order, then the first patch.
const std::vector<PatchDesign>& TemplateDesigns();
const PatchDesign& FirstPatchDesign();

// The centre line in patch space (the path runs along it) and its frame.
Vec3 CentreAt(const PatchDesign& d, float z);
Vec3 TangentAt(const PatchDesign& d, float z);
Quat FrameAt(const PatchDesign& d, float z);  // +z along the tangent, x level
Vec3 NextPatchPos(const PatchDesign& d);
std::vector<Vec3> Waypoints(const PatchDesign& d);  // overhang included
std::vector<float> SlotZs(const PatchDesign& d);

// Builds a patch tree (root carrying SlideScript) under `parent`.
GameObject* BuildPatch(const PatchDesign& d, GameObject* parent = nullptr);

// Power-ups and the splash, as templates (not going through the registry).
std::vector<Template> PowerupTemplates();  // Flash, Magnet, Shield
Template WaterSplashTemplate();
std::vector<Template> PatchTemplates();    // the four spawnable patches, by index

// Registers the patches, power-ups and the splash under their paths, and
// builds every mesh they use, so that instantiating them builds none.
void RegisterSlideTemplates();
void WarmMeshes();

inline const char* kFlashPath = "Prefabs/Flash Powerup";
inline const char* kMagnetPath = "Prefabs/Magnet Powerup";
inline const char* kShieldPath = "Prefabs/Shield Powerup";
inline const char* kWaterSplashPath = "Prefabs/WaterSplash";

}  // namespace flume::slide
