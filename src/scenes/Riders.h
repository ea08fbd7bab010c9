#pragma once
// The four selectable riders of "Level", each a complete rider: the root
// carries the steering, trigger and power-up scripts, the path mover, a sound
// source and the kinematic body that owns the volumes below it.
//
//   Character N (root, inactive)      scripts, PathMover, AudioSource, KinematicBody
//   ├ Character                        rider animator: "Left"/"Right" carry it into lane 0/2
//   │ ├ Tube                           the tube, turned by the steering
//   │ ├ Body                           leaned by the steering; pivot at the chest
//   │ │ ├ Capsule                      the rider's small trigger volume (magnet target)
//   │ │ └ Model                        the low-poly character (arms, head...)
//   │ ├ FlashModel, MagnetModel, ShieldModel   power-up visuals, inactive
//   │ └ Spray                          the running effect
//   ├ Magnet                           the magnet field volume, inactive
//   └ CameraRig                        camera animator, follows the lean
//     └ CamerasHolder
//       ├ Main Camera                  tag "MainCamera"
//       └ Camera2                      inactive

#include <string>

#include "platform/Api.h"

namespace flume {

class GameManagerScript;

namespace riders {

inline constexpr int kCount = 4;
inline constexpr float kStartSpeed = 8;
inline constexpr float kBodyHeight = 0.8f;       // the Body pivot above the path
inline constexpr float kCapsuleRadius = 0.3f;
inline constexpr float kCapsuleHeight = 1.0f;
inline constexpr float kMagnetRadius = 3.0f;
inline constexpr float kLeanBlend = 0.16f;       // seconds to reach a lane
// The camera holder above the path: the riding camera, 0.47 above it and 2.45
// behind, looks over the rider's head at the slide ahead.
inline constexpr float kHolderHeight = 2.3f;

// The display name of rider i (0 to 3).
const char* DisplayName(int index);

// What a rider links to in the rest of the scene.
struct Links {
  GameObject* flashTimer = nullptr;
  GameObject* magnetTimer = nullptr;
  GameObject* shieldTimer = nullptr;
  Text* coinsText = nullptr;
  GameObject* gamePlayUI = nullptr;
  GameObject* levelFailedDialog = nullptr;
  GameObject* watchVideoDialog = nullptr;
  GameManagerScript* gameManager = nullptr;
  GameObject* firstPath = nullptr;  // the path the rider starts on
};

// Builds rider `index` (0 to 3) as an inactive scene root named
// "Character <index + 1>", standing at the start of `links.firstPath`.
GameObject* BuildRider(int index, const Links& links);

// Builds every mesh the riders use, so that loading the level builds none.
void WarmMeshes();

// The rider's look alone (tube and character, no scripts, volumes or
// cameras), for menus and previews; standing on its tube at the origin.
GameObject* BuildRiderModel(int index, GameObject* parent);

}  // namespace riders
}  // namespace flume
