#pragma once
// The gameplay scene "Level" (build index 5): the slide with its first
// patch, the four riders, the run manager, the HUD with its overlays and
// dialogs, the gameplay music, the swipe detector, light and sky.

namespace flume {

// Registers "Level", the slide's templates and "Prefabs/AdsManager".
void RegisterLevelScene();

// Builds the scene's objects (what the registered builder runs).
void BuildLevelScene();

}  // namespace flume
