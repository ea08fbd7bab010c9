#pragma once
// Everything the game registers on an engine: its scenes (with their build
// indices), templates, and its sprites, textures, sounds and clip lengths.

namespace flume {

// Registers every scene and template of the game on the current engine.
void RegisterGameContent();

}  // namespace flume
