// What the renderer's measuring programs share: their integer flags and the
// offscreen window of the game's size they draw in.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "desktop/DesktopWindow.h"

namespace flume::bench {

struct IntFlag {
  const char* name;  // e.g. "--frames"
  int* value;
};

// Reads `--name N` pairs into the flags; anything else prints `usage` and
// fails. Every value must be positive.
inline bool ParsePositiveFlags(int argc, char** argv, std::initializer_list<IntFlag> flags,
                               const char* program, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    const IntFlag* match = nullptr;
    for (const IntFlag& f : flags)
      if (i + 1 < argc && std::strcmp(argv[i], f.name) == 0) match = &f;
    if (!match) {
      std::fprintf(stderr, "usage: %s %s\n", program, usage);
      return false;
    }
    *match->value = std::atoi(argv[++i]);
  }
  for (const IntFlag& f : flags)
    if (*f.value <= 0) {
      std::fprintf(stderr, "%s: %s must be positive\n", program, f.name);
      return false;
    }
  return true;
}

// The offscreen window, `width` x `height`; on failure prints why and sets
// the exit code the window gave.
inline bool OpenOffscreen(DesktopWindow& window, int width, int height, const char* program,
                          int* exitCode) {
  AppOptions options;
  options.mode = RunMode::Offscreen;
  options.width = width;
  options.height = height;
  std::string message;
  if (window.Open(options, exitCode, &message)) return true;
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return false;
}

}  // namespace flume::bench
