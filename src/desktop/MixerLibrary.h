#pragma once
// SDL2_mixer's functions, looked up when audio first opens instead of when
// the program is loaded: the library and what it pulls in (module, MIDI and
// codec libraries, with their own start-up code) take milliseconds to map
// and start, and all of it would come before the first picture, for runs
// that may never open a device (offscreen ones record their sound). In the
// browser the library is linked in and the table points at it directly.

#include <SDL_mixer.h>

#include <string>

namespace flume::mixer {

struct Functions {
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_QuickLoad_RAW) QuickLoadRaw;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_Pause) Pause;
  decltype(&Mix_Resume) Resume;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_Volume) Volume;
};

// The functions, the library loaded on the first call (later calls give the
// same answer); null, with the reason in `why`, when it cannot be had.
const Functions* Load(std::string* why);

// The file names tried, in order (for the messages and the tests).
inline constexpr const char* kLibraryNames[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};

}  // namespace flume::mixer
