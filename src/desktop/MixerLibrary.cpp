/*
 * Supplies a table of SDL2_mixer entry points, taken from the linked-in functions or looked up by
 * name in a shared library opened at run time. The table is filled once per process and the
 * outcome is kept, so a failed first try is not repeated and later callers get the same reason.
 */
#include "desktop/MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <mutex>
#include <type_traits>

namespace flume::mixer {

namespace {

#ifdef __EMSCRIPTEN__

// The table is filled by position, so the order must match the fields of Functions; swapping
// Mix_Pause and Mix_Resume would still compile.
bool Fill(Functions* f, std::string*) {
  *f = Functions{Mix_OpenAudio, Mix_CloseAudio,   Mix_QuerySpec, Mix_AllocateChannels,
                 Mix_QuickLoad_RAW, Mix_FreeChunk, Mix_PlayChannelTimed, Mix_HaltChannel,
                 Mix_Pause,     Mix_Resume,       Mix_Playing,   Mix_Volume};
  return true;
}

#else

bool Fill(Functions* f, std::string* why) {
  void* lib = nullptr;
  std::string tried;
  for (const char* name : kLibraryNames) {
    // Kept for the life of the program: the device's thread runs its code.
    lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib) break;
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* e = dlerror();
    if (!tried.empty()) tried += "; ";
    tried += e ? e : name;
  }
  if (!lib) {
    *why = "SDL2_mixer cannot be loaded (" + tried + ")";
    return false;
  }
  bool all = true;
  // The cast takes its type from the slot. Only the first missing symbol is named, though the
  // remaining ones are still looked up.
  auto find = [&](auto& slot, const char* symbol) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, symbol));
    if (!slot && all) {
      all = false;
      *why = std::string("SDL2_mixer lacks ") + symbol;
    }
  };
  find(f->OpenAudio, "Mix_OpenAudio");
  find(f->CloseAudio, "Mix_CloseAudio");
  find(f->QuerySpec, "Mix_QuerySpec");
  find(f->AllocateChannels, "Mix_AllocateChannels");
  find(f->QuickLoadRaw, "Mix_QuickLoad_RAW");
  find(f->FreeChunk, "Mix_FreeChunk");
  find(f->PlayChannelTimed, "Mix_PlayChannelTimed");
  find(f->HaltChannel, "Mix_HaltChannel");
  find(f->Pause, "Mix_Pause");
  find(f->Resume, "Mix_Resume");
  find(f->Playing, "Mix_Playing");
  find(f->Volume, "Mix_Volume");
  return all;
}

#endif

}  // namespace

const Functions* Load(std::string* why) {
  static Functions functions;
  static bool ok = false;
  static std::string reason;
  static std::once_flag once;
  // Threads that arrive together wait here for the one that fills the table. Afterwards the
  // statics are only read, and the returned pointer stays good for the rest of the program.
  std::call_once(once, [] { ok = Fill(&functions, &reason); });
  if (!ok && why) *why = reason;
  return ok ? &functions : nullptr;
}

}  // namespace flume::mixer
