/*
 * Gives the registry generator functions rather than finished pixels or samples, together with the
 * generators' version hash and the list of clip names.
 */
#include "content/GameAssets.h"

#include "content/ClipLengths.h"
#include "content/Sounds.h"
#include "content/Sprites.h"
#include "content/Textures.h"
#include "platform/Assets.h"

// The hash of the generators' code, made by the build (cmake/SourceHash.cmake).
const char* FlumeContentVersion();

namespace flume {

void RegisterGameAssets() {
  AssetRegistry& assets = Assets::Registry();
  assets.SetSourceVersion(FlumeContentVersion());
  assets.SetSprites(sprites::Generate);
  assets.SetTextures(textures::Generate);
  std::vector<std::string> clips;
  // Synthesize looks names up in this same list, so each one registered here is found; an unknown
  // name would yield no samples.
  for (const sounds::ClipInfo& c : sounds::Clips()) clips.emplace_back(c.name);
  assets.SetSounds(std::move(clips), [](std::string_view name, int sampleRate) {
    return sounds::Synthesize(name, sampleRate);
  });
  RegisterClipLengths();
}

}  // namespace flume
