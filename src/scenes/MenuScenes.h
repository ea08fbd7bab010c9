#pragma once
// The screens around a run, as scene data: the boot screen "Boot" (build
// index 0), "MainMenu" (1), "LoadingScene" (2), the character selection under
// both of its names "SelectionScene" (3) and "LevelSelection" (4), the
// "Garage" (6), and the menu music template "Prefabs/Music".

namespace flume {

// Registers the menu scenes and "Prefabs/Music" on the current engine.
void RegisterMenuScenes();

}  // namespace flume
