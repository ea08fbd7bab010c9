/*
 * Answers requests for pixels, samples and clip lengths by name, with an optional disk cache in
 * front of the registered sources. Sprite and Texture share Image, which, like Sound, tries the
 * cache first, then calls the source and stores what it made. The source version has to be set
 * before UseDiskCache is called, since it is read there and not later.
 */
#include "platform/Assets.h"

#include "platform/AssetCache.h"

namespace flume {

void AssetRegistry::UseDiskCache(const std::string& dir) {
  cache_ = dir.empty() || sourceVersion_.empty() ? nullptr : std::make_shared<AssetDiskCache>(dir, sourceVersion_);
}

ImageData AssetRegistry::Image(const ImageSource& source, std::string_view kind, std::string_view name) const {
  if (!source) {
    ImageData none;
    none.known = false;
    return none;
  }
  if (cache_)
    if (std::optional<ImageData> kept = cache_->LoadImage(kind, name)) return std::move(*kept);
  ImageData made = source(name);
  if (cache_ && made.known) cache_->StoreImage(kind, name, made);
  return made;
}

void AssetRegistry::SetSounds(std::vector<std::string> names, SoundSource source) {
  soundNames_ = std::move(names);
  sounds_ = std::move(source);
}

ImageData AssetRegistry::Sprite(std::string_view name) const { return Image(sprites_, "sprite", name); }

ImageData AssetRegistry::Texture(std::string_view name) const { return Image(textures_, "texture", name); }

std::vector<float> AssetRegistry::Sound(std::string_view name, int sampleRate) const {
  if (!sounds_) return {};
  if (cache_)
    if (std::optional<std::vector<float>> kept = cache_->LoadSound(name, sampleRate)) return std::move(*kept);
  std::vector<float> made = sounds_(name, sampleRate);
  if (cache_) cache_->StoreSound(name, sampleRate, made);
  return made;
}

double AssetRegistry::ClipLength(std::string_view clip) const {
  auto it = clipLengths_.find(clip);
  return it == clipLengths_.end() ? 1.0 : it->second;
}

}  // namespace flume
