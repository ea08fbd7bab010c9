#include "run/Options.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "run/Autopilot.h"
#include "platform/Settings.h"

namespace flume {

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Windowed: return "windowed";
    case RunMode::Offscreen: return "offscreen";
    case RunMode::Headless: return "headless";
  }
  return "?";
}

namespace {

const char* kFooter = R"(
Controls (in a window):
  A / Left, D / Right     lean left, lean right
  S / Down                sit straight
  mouse drag              a swipe: drag left, right or down; a click presses a button
  arrows, Return, Space   move the focus between buttons and press it
  Escape                  back: close a dialog, leave a screen, pause or resume a run
  F11                     fullscreen on and off
  gamepad                 D-pad or left stick, A to press, B back, Start to pause

Run length: --seconds or --frames; otherwise a headless or offscreen run ends at
the script's `quit`, or after 60 s of run time when the script has no `quit`
(or there is no script), later if the script's last command is due later.

Examples:
  flume --headless --scene Demo --seconds 10 --trace -
  flume --headless --seed 42 --script run.txt --trace run.jsonl
  flume --offscreen --scene Demo --script shots.txt
  flume --autopilot                    # watch it play, from the boot screen on
  flume --headless --scene Level --autopilot swipes,avoid --seconds 300 --trace run.jsonl
See docs/automation.md for the script language and the trace format.)";

}  // namespace

ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& out,
                          std::ostream& out_stream, std::ostream& err_stream) {
  CLI::App app{"Flume: slide down an endless water slide.", "flume"};
  app.footer(kFooter);
  app.get_formatter()->column_width(34);
  app.set_version_flag("--version", std::string("flume ") + FLUME_VERSION);

  bool headless = false, offscreen = false, windowed = false;
  auto* oHeadless = app.add_flag("--headless", headless,
                                 "No window, no audio device; fixed frame time, as fast as possible");
  auto* oOffscreen = app.add_flag("--offscreen", offscreen,
                                  "Render without showing a window (screenshots, render benchmarks)");
  auto* oWindowed = app.add_flag("--windowed", windowed, "Play in a window (the default)");
  oHeadless->excludes(oOffscreen)->excludes(oWindowed);
  oOffscreen->excludes(oWindowed);

  app.add_option("--seed", out.seed, "Seed of the random generator (default: a fresh one, reported in the trace)")
      ->type_name("N");
  app.add_option("--dt", out.dt, "Fixed frame time in seconds")
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber)
      ->default_str("1/60");
  auto* oSeconds = app.add_option("--seconds", out.seconds, "Run for this much run time, then exit")
                       ->type_name("S")
                       ->check(CLI::PositiveNumber);
  auto* oFrames = app.add_option("--frames", out.frames, "Run this many frames, then exit")
                      ->type_name("N")
                      ->check(CLI::PositiveNumber);
  oSeconds->excludes(oFrames);
  app.add_option("--scene", out.scene, "Start in this scene instead of the boot screen")
      ->type_name("NAME");
  out.settingsPath = DefaultSettingsPath();
  app.add_option("--settings", out.settingsPath, "Settings file")
      ->type_name("FILE")
      ->capture_default_str();
  app.add_option("--script", out.scriptPath, "Play this input script (see docs/automation.md)")
      ->type_name("FILE");
  app.add_option("--trace", out.tracePath, "Write the JSON Lines trace here ('-' for stdout)")
      ->type_name("FILE");

  auto* oAutopilot =
      app.add_option("--autopilot", out.autopilotWords,
                     "Let the autopilot play. WORDS, comma-separated: keys or swipes to steer with, seek or avoid "
                     "for power-ups, ride to stop at a crash instead of tapping on into the next run")
          ->expected(0, 1)
          ->type_name("[WORDS]")
          ->check([](const std::string& words) {
            AutopilotSettings s;
            std::string error;
            return ParseAutopilotSettings(words, &s, &error) ? std::string() : error;
          });
  app.add_flag("--bench-render", out.benchRender, "Measure the renderer (offscreen)");
  app.add_option("--capture-dir", out.captureDir, "Directory for captured frames")->type_name("DIR");
  app.add_option("--android", out.android, "Android side: none or simulated")
      ->check(CLI::IsMember({"none", "simulated"}))
      ->capture_default_str();
  app.add_option("--store-platform", out.storePlatform,
                 "Store platform the simulated Android side reports")
      ->check(CLI::IsMember({"MI", "OPPO", "VIVO"}));
  app.add_option("--ad-network", out.adNetwork, "Ad network stand-in: ok or fail")
      ->check(CLI::IsMember({"ok", "fail"}))
      ->capture_default_str();
  app.add_option("--width", out.width, "Screen width in pixels")->check(CLI::PositiveNumber);
  app.add_option("--height", out.height, "Screen height in pixels")->check(CLI::PositiveNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out_stream << app.help();
    return {false, 0};
  } catch (const CLI::CallForVersion& e) {
    out_stream << e.what() << "\n";
    return {false, 0};
  } catch (const CLI::ParseError& e) {
    err_stream << "flume: " << e.what() << "\n\n" << app.help();
    return {false, 2};
  }
  out.seedGiven = app.count("--seed") > 0;
  out.autopilot = oAutopilot->count() > 0;
  out.mode = headless ? RunMode::Headless : offscreen ? RunMode::Offscreen : RunMode::Windowed;
  return {true, 0};
}

}  // namespace flume
