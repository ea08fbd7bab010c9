// flume: the game. --headless runs it with no window and no audio device;
// --offscreen and --windowed (the default) go to the desktop front end, or
// in the browser build to the page's canvas.

#include <iostream>

#include "run/Headless.h"
#include "run/Options.h"
#include "run/SessionHooks.h"
#include "standins/StandIns.h"

#ifdef FLUME_HAVE_DESKTOP
#include "desktop/Desktop.h"
#include "desktop/LaunchMarks.h"
#endif
#ifdef FLUME_HAVE_WEB
#include "web/Web.h"
#endif

int main(int argc, char** argv) {
#ifdef FLUME_HAVE_DESKTOP
  flume::launch::Mark("main");
#endif
  flume::AppOptions options;
  flume::ParseOutcome parsed = flume::ParseOptions(argc, argv, options, std::cout, std::cerr);
  if (!parsed.run) return parsed.exitCode;

  // Libraries that attach to every session add their setup hooks here, explicitly.
  flume::InstallStandIns();  // the Android side and the ad network

  if (options.mode == flume::RunMode::Headless) return flume::RunHeadless(options);
#if defined(FLUME_HAVE_WEB)
  return flume::RunWeb(options);
#elif defined(FLUME_HAVE_DESKTOP)
  return flume::RunDesktop(options);
#else
  std::cerr << "flume: this build has no desktop front end (SDL2, SDL2_mixer, libepoxy, FreeType "
               "and fontconfig were not found), so it cannot run "
            << flume::RunModeName(options.mode)
            << ".\nflume: run it without a window instead: flume --headless (see flume --help)\n";
  return 1;
#endif
}
