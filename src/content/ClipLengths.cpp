/*
 * Holds a fixed table of sound clip lengths in seconds and registers each entry with the audio
 * layer by clip name.
 */
#include "content/ClipLengths.h"

#include <iterator>

#include "platform/Audio.h"

namespace flume {

namespace {
constexpr ClipLength kClips[] = {
    {"coin", 0.25},       {"hit", 0.4},          {"splash", 0.9},      {"crash", 1.0},
    {"click", 0.12},      {"swoosh", 0.45},      {"dialog_in", 0.4},   {"dialog_out", 0.4},
    {"powerup", 0.7},     {"menu_music", 32.0},  {"gameplay_music", 48.0},
    {"countdown", 0.5},   {"rider_loop", 2.0},
};
}  // namespace

// `count` may be null. The table is static, so the pointer stays valid and must not be freed.
const ClipLength* GameClips(int* count) {
  if (count) *count = static_cast<int>(std::size(kClips));
  return kClips;
}

void RegisterClipLengths() {
  for (const ClipLength& c : kClips) Audio::RegisterClipLength(c.clip, c.seconds);
}

}  // namespace flume
