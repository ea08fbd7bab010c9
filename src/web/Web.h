#pragma once
// The browser front end (WebAssembly, WebGL 2), built by the web build
// (FLUME_HAVE_WEB). It drives a Session from the browser's frame callback,
// with the desktop's renderers, input mapping and audio.

#include "run/Options.h"

namespace flume {

// Starts the game on the page's canvas and returns at once: the browser
// calls the frames from then on. Returns non-zero when nothing could start.
int RunWeb(const AppOptions& options);

}  // namespace flume
