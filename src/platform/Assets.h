#pragma once
// The engine's asset registry: where a front end finds the pixels of a sprite
// or a texture, the samples of a sound and the length of a clip, by name. The
// game fills it when it registers its content; the engine and the front ends
// only ask. A kind with no source registered answers empty (an unknown clip
// lasts 1 s), so a front end draws or plays nothing for it instead of failing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace flume {

class AssetDiskCache;

// An RGBA image, rows from the top, 4 bytes a pixel, straight alpha.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Nine-slice insets in pixels of this image: the corners keep their size
  // (scaled with the canvas), the edges and the centre stretch. 0: the whole
  // image stretches to the element.
  int border = 0;
  // The corners' size on the canvas, in canvas units, for a nine-slice image.
  float borderCanvas = 0;
  bool known = true;  // false: a stand-in for a name the source does not know
  bool empty() const { return rgba.empty(); }
};

class AssetRegistry {
 public:
  using ImageSource = std::function<ImageData(std::string_view name)>;
  using SoundSource = std::function<std::vector<float>(std::string_view name, int sampleRate)>;

  void SetSprites(ImageSource source) { sprites_ = std::move(source); }
  void SetTextures(ImageSource source) { textures_ = std::move(source); }
  // `names` are the clips worth making ahead of a run.
  void SetSounds(std::vector<std::string> names, SoundSource source);
  void SetClipLength(const std::string& clip, double seconds) { clipLengths_[clip] = seconds; }
  // What the registered sources make depends on this alone (with the name and
  // rate asked for): the hash of their code. Without it nothing is cached.
  void SetSourceVersion(std::string version) { sourceVersion_ = std::move(version); }
  // Keeps what the sources make in `dir` between launches (AssetCache.h);
  // empty: in memory of the renderers alone, as before.
  void UseDiskCache(const std::string& dir);
  const AssetDiskCache* diskCache() const { return cache_.get(); }

  ImageData Sprite(std::string_view name) const;
  ImageData Texture(std::string_view name) const;
  // Mono samples in [-1, 1] at `sampleRate`; empty for an unknown clip.
  std::vector<float> Sound(std::string_view name, int sampleRate) const;
  const std::vector<std::string>& SoundNames() const { return soundNames_; }
  // Seconds; unknown clips count as 1 s.
  double ClipLength(std::string_view clip) const;

 private:
  ImageSource sprites_;
  ImageSource textures_;
  SoundSource sounds_;
  std::vector<std::string> soundNames_;
  std::map<std::string, double, std::less<>> clipLengths_;
  std::string sourceVersion_;
  std::shared_ptr<const AssetDiskCache> cache_;
  ImageData Image(const ImageSource& source, std::string_view kind, std::string_view name) const;
};

namespace Assets {
// The current engine's registry, for the game's content registration.
AssetRegistry& Registry();
}  // namespace Assets

}  // namespace flume
