#include "platform/Assets.h"

namespace flume {

void AssetRegistry::SetSounds(std::vector<std::string> names, SoundSource source) {
  soundNames_ = std::move(names);
  sounds_ = std::move(source);
}

ImageData AssetRegistry::Sprite(std::string_view name) const {
  if (sprites_) return sprites_(name);
  ImageData none;
  none.known = false;
  return none;
}

ImageData AssetRegistry::Texture(std::string_view name) const {
  if (textures_) return textures_(name);
  ImageData none;
  none.known = false;
  return none;
}

std::vector<float> AssetRegistry::Sound(std::string_view name, int sampleRate) const {
  return sounds_ ? sounds_(name, sampleRate) : std::vector<float>{};
}

double AssetRegistry::ClipLength(std::string_view clip) const {
  auto it = clipLengths_.find(clip);
  return it == clipLengths_.end() ? 1.0 : it->second;
}

}  // namespace flume
