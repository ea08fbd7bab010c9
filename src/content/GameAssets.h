#pragma once
// Puts the game's procedural sprites, textures and sounds, and the lengths of
// its clips, in the current engine's asset registry.

namespace flume {

void RegisterGameAssets();

}  // namespace flume
