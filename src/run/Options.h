#pragma once
// Command line of the game: how to run (window, offscreen, headless), for how
// long, with which seed, script and trace, and the settings of the stand-ins.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace flume {

enum class RunMode { Windowed, Offscreen, Headless };
const char* RunModeName(RunMode mode);

struct AppOptions {
  RunMode mode = RunMode::Windowed;

  bool seedGiven = false;
  uint64_t seed = 0;          // when not given, a fresh one is drawn and reported in the trace
  double dt = 1.0 / 60.0;     // fixed frame time of headless and offscreen runs, seconds
  double seconds = 0;         // run length in run time; 0: not given
  uint64_t frames = 0;        // run length in frames; 0: not given

  std::string scene;          // first scene; empty: the boot screen (build index 0)
  std::string settingsPath;   // the settings file
  std::string scriptPath;     // empty: no script
  std::string tracePath;      // empty: no trace; "-": stdout

  // Let the autopilot play (see Autopilot.h); its words as given, e.g. "swipes,avoid".
  bool autopilot = false;
  std::string autopilotWords;

  // Passed on to the front ends and stand-ins.
  bool benchRender = false;
  std::string benchCsvPath;      // --bench-render's per-frame figures; empty: none
  bool benchLaunch = false;      // time the start-up phases over several launches
  int benchRuns = 5;             // launches per series of --bench-launch
  // Where painted sprites, textures and synthesised sounds are kept between
  // launches: empty lets the front end choose (a window keeps them under
  // $XDG_CACHE_HOME/flume/assets, other runs keep none), "off" keeps none.
  std::string assetCache;
  // Scale of the 3D pass's resolution against the window's (the UI is always
  // drawn at full resolution): 0 lets the front end choose (adaptive where
  // frames run long), otherwise fixed, in [kMinRenderScale, 1].
  double renderScale = 0;
  bool renderScaleGiven = false;  // on the command line: wins over the stored render quality for the run
  std::string captureDir;
  std::string android = "simulated";  // "none" or "simulated"; a parsed windowed run defaults to "none"
  std::string storePlatform;     // "MI", "OPPO", "VIVO"; empty: the stand-in says nothing
  std::string adNetwork = "ok";  // "ok" or "fail"
  int width = 0;                 // screen size in pixels; 0: the front end's default
  int height = 0;
};

inline constexpr double kMinRenderScale = 0.5;

// Screen size of a headless run when --width/--height are not given: the UI's
// reference size, so screen pixels and canvas units differ only by the origin.
inline constexpr int kHeadlessDefaultWidth = 1080;
inline constexpr int kHeadlessDefaultHeight = 1920;

struct ParseOutcome {
  bool run = false;  // false: exit at once with exitCode (help, usage error)
  int exitCode = 0;
};

// Parses argv into `out`. Help goes to `out_stream`; errors (with the usage)
// go to `err_stream` and give exit code 2.
ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& out,
                          std::ostream& out_stream, std::ostream& err_stream);

}  // namespace flume
