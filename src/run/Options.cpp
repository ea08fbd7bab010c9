/*
 * Turns the command line into AppOptions. ParseOptions declares the options to CLI11 and parses,
 * then settles the values that depend on which options were given. Several numeric options land in
 * local strings first, and CheckValues reads them through ReadWhole and ReadSeconds, with Refusal
 * wording the message. Checks report by string, where empty means accepted; the first error is
 * printed with the help text and ends the start with code 2, while help and version end it with
 * code 0. CheckValues asks the app what was given, so it has to run after the parse.
 */
#include "run/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "run/Autopilot.h"
#include "platform/Settings.h"

namespace flume {

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Windowed: return "windowed";
    case RunMode::Offscreen: return "offscreen";
    case RunMode::Headless: return "headless";
  }
  // Reached only by a value that is none of the enumerators.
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

Options (the main menu's and the pause dialog's OPTIONS button): music and
effects volume, fullscreen, frame rate, render quality; kept in the settings
file, as are a window's size, place and fullscreen state. --render-scale,
--width and --height, when given, win for that run and leave them stored as they are.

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

// The numeric options arrive as text and are read here, so that each error
// names the option and what it accepts (and "fast" is not a number, rather
// than out of range).
enum class NumberRead { Ok, NotANumber, OutOfRange };

bool OnlyDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A plain decimal: digits, an optional fraction and exponent; no hex, no
// blanks, no "nan" or "inf".
bool ReadDecimal(std::string_view s, double* v) {
  // strtod alone would take leading blanks, hex, "nan" and "inf", so the characters are filtered
  // before it sees them.
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  if (s.find_first_of("0123456789") == std::string_view::npos) return false;
  // strtod needs a terminated string, which a view does not promise.
  const std::string text(s);
  char* end = nullptr;
  *v = std::strtod(text.c_str(), &end);
  // The whole text must be used up: for "1.2.3" strtod stops after 1.2, and the text is refused.
  // `v` has been written by then even so.
  return end == text.c_str() + text.size();
}

// A whole number in [lo, hi]; other numbers (-1, 1.5) are out of range.
NumberRead ReadWhole(std::string_view s, uint64_t lo, uint64_t hi, uint64_t* v) {
  double ignored = 0;
  // Tells a wrong number from no number: "-1" and "1.5" read as decimals and come back OutOfRange,
  // "fast" comes back NotANumber. The decimal's value itself is not used.
  if (!OnlyDigits(s)) return ReadDecimal(s, &ignored) ? NumberRead::OutOfRange : NumberRead::NotANumber;
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars reports an overflow as an error instead of wrapping, so 18446744073709551616 is out
  // of range even when `hi` is the largest uint64_t. `v` is written only on success.
  if (ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) return NumberRead::OutOfRange;
  *v = n;
  return NumberRead::Ok;
}

// A positive, finite number of seconds, as a decimal or a fraction ("1/60").
NumberRead ReadSeconds(std::string_view s, double* v) {
  double value = 0;
  // Splits at the first slash only. In "1/2/3" the second half is "2/3", which ReadDecimal refuses
  // because of its slash, so the whole is not a number.
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos) {
    if (!ReadDecimal(s, &value)) return NumberRead::NotANumber;
  } else {
    double num = 0, den = 0;
    if (!ReadDecimal(s.substr(0, slash), &num) || !ReadDecimal(s.substr(slash + 1), &den))
      return NumberRead::NotANumber;
    // "1/0" consists of numbers, so it is reported as out of range rather than as not a number.
    if (den == 0) return NumberRead::OutOfRange;
    value = num / den;
  }
  // Catches "0", "-1" and "1e999", which strtod reads as infinity, as well as a quotient that
  // overflows or comes out as zero.
  if (!std::isfinite(value) || !(value > 0)) return NumberRead::OutOfRange;
  *v = value;
  return NumberRead::Ok;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The message for a value that `read` refused, or empty.
std::string Refusal(NumberRead read, const std::string& option, std::string_view given, const std::string& rule) {
  if (read == NumberRead::Ok) return {};
  // The option's name leads here because the fault lies in the text: --dt: "fast" is not a number;
  // --dt must be... For a number out of range the rule comes first, and the refused text follows
  // in brackets.
  if (read == NumberRead::NotANumber) return option + ": " + Quoted(given) + " is not a number; " + rule;
  return rule + " (not " + Quoted(given) + ")";
}

// Upper limit for both width and height; it also keeps the cast from uint64_t to int in
// CheckValues within range.
constexpr int kMaxScreenSide = 16384;

// Reads the options given as text into `out`; the first refusal, or empty.
std::string CheckValues(const CLI::App& app, const std::string& seed, const std::string& dt,
                        const std::string& seconds, const std::string& frames, const std::string& width,
                        const std::string& height, AppOptions& out) {
  // An option that was not given has an empty text, which would be refused as not a number. Asking
  // first skips it and leaves the default in `out` alone.
  auto given = [&](const char* name) { return app.count(name) > 0; };
  std::string why;
  if (given("--seed"))
    why = Refusal(ReadWhole(seed, 0, UINT64_MAX, &out.seed), "--seed", seed,
                  "--seed must be a whole number from 0 to 18446744073709551615");
  // Each later check runs only while `why` is empty, so the user sees the first refusal and the
  // fields after it are not read.
  if (why.empty() && given("--dt"))
    why = Refusal(ReadSeconds(dt, &out.dt), "--dt", dt,
                  "--dt must be a positive number of seconds, e.g. 0.016 or 1/60");
  if (why.empty() && given("--seconds"))
    why = Refusal(ReadSeconds(seconds, &out.seconds), "--seconds", seconds,
                  "--seconds must be a positive number of seconds, e.g. 10 or 2.5");
  if (why.empty() && given("--frames"))
    why = Refusal(ReadWhole(frames, 1, UINT64_MAX, &out.frames), "--frames", frames,
                  "--frames must be a whole number from 1 to 18446744073709551615");
  // The tuples hold pointers, so one body reads both texts and writes straight into the matching
  // field of `out`.
  for (auto [name, text, field] : {std::tuple{"--width", &width, &out.width}, std::tuple{"--height", &height, &out.height}}) {
    if (!why.empty() || !given(name)) continue;
    // Stays 0 when the text is refused. The field then becomes 0 as well, but the caller gets the
    // refusal and does not go on to a run.
    uint64_t v = 0;
    why = Refusal(ReadWhole(*text, 1, kMaxScreenSide, &v), name, *text,
                  std::string(name) + " must be a whole number of pixels from 1 to " + std::to_string(kMaxScreenSide));
    *field = static_cast<int>(v);
  }
  if (!why.empty()) return why;
  // Names that cannot mean what the option is for.
  if (given("--scene") && out.scene.empty())
    return "--scene needs a scene name (leave the option out to start at the boot screen)";
  // Only an explicit empty name is refused here.
  if (given("--settings") && out.settingsPath.empty()) return "--settings needs a file name";
  if (given("--trace") && out.tracePath.empty()) return "--trace needs a file name, or - for stdout";
  if (given("--script")) {
    if (out.scriptPath.empty()) return "--script needs a file name";
    // With an error code the test does not throw. A path that does not exist is not a directory
    // and passes this check.
    std::error_code ec;
    if (std::filesystem::is_directory(out.scriptPath, ec))
      return "--script: " + Quoted(out.scriptPath) + " is a directory, not a script file";
  }
  return {};
}

}  // namespace

ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& out,
                          std::ostream& out_stream, std::ostream& err_stream) {
  CLI::App app{"Flume: slide down an endless water slide.", "flume"};
  app.footer(kFooter);
  app.get_formatter()->column_width(34);
  app.set_version_flag("--version", std::string("flume ") + FLUME_VERSION);

  // Three separate flags that are folded into one RunMode after the parse.
  bool headless = false, offscreen = false, windowed = false;
  auto* oHeadless = app.add_flag("--headless", headless,
                                 "No window, no audio device; fixed frame time, as fast as possible");
  auto* oOffscreen = app.add_flag("--offscreen", offscreen,
                                  "Render without showing a window (screenshots, render benchmarks)");
  auto* oWindowed = app.add_flag("--windowed", windowed, "Play in a window (the default)");
  // CLI11 records an exclusion on both options, so these two lines cover all three pairs.
  oHeadless->excludes(oOffscreen)->excludes(oWindowed);
  oOffscreen->excludes(oWindowed);

  // Texts of the numeric options, read by CheckValues once the parse has succeeded. The app holds
  // references to them, so they must live until then.
  std::string seedText, dtText, secondsText, framesText, widthText, heightText;
  app.add_option("--seed", seedText, "Seed of the random generator, 0 to 2^64 - 1 (default: a fresh one, reported in the trace)")
      ->type_name("N");
  app.add_option("--dt", dtText, "Fixed frame time in seconds, a decimal or a fraction")
      ->type_name("SECONDS")
      ->default_str("1/60");
  auto* oSeconds = app.add_option("--seconds", secondsText, "Run for this much run time, then exit")
                       ->type_name("S");
  auto* oFrames = app.add_option("--frames", framesText, "Run this many frames, then exit")
                      ->type_name("N");
  oSeconds->excludes(oFrames);
  app.add_option("--scene", out.scene, "Start in this scene instead of the boot screen")
      ->type_name("NAME");
  // Must be set before the option is added: capture_default_str copies the current value into the
  // help text.
  out.settingsPath = DefaultSettingsPath();
  app.add_option("--settings", out.settingsPath, "Settings file")
      ->type_name("FILE")
      ->capture_default_str();
  app.add_option("--script", out.scriptPath, "Play this input script (see docs/automation.md)")
      ->type_name("FILE");
  app.add_option("--trace", out.tracePath, "Write the JSON Lines trace here ('-' for stdout)")
      ->type_name("FILE");

  // The word list may be left out, so a bare --autopilot is valid. The pointer is kept because the
  // option's count, not its words, tells whether the autopilot is on.
  auto* oAutopilot =
      app.add_option("--autopilot", out.autopilotWords,
                     "Let the autopilot play. WORDS, comma-separated: keys or swipes to steer with, seek or avoid "
                     "for power-ups, ride to stop at a crash instead of tapping on into the next run")
          ->expected(0, 1)
          ->type_name("[WORDS]")
          ->check([](const std::string& words) {
            // Parsed only to find errors while CLI11 can still report them; the settings are
            // dropped and the words stay in `out` as text. An empty string tells CLI11 that the
            // value is accepted.
            AutopilotSettings s;
            std::string error;
            return ParseAutopilotSettings(words, &s, &error) ? std::string() : error;
          });
  app.add_flag("--bench-render", out.benchRender, "Measure the renderer (offscreen)");
  app.add_option("--bench-csv", out.benchCsvPath, "Write --bench-render's per-frame figures here as CSV")
      ->type_name("FILE");
  app.add_flag("--bench-launch", out.benchLaunch,
               "Time the start-up phases over several launches, with a cold and a warm asset cache");
  app.add_option("--bench-runs", out.benchRuns, "Launches per series of --bench-launch")
      ->type_name("N")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--asset-cache", out.assetCache,
                 "Keep painted sprites, textures and sounds between launches in DIR, or off (default: "
                 "$XDG_CACHE_HOME/flume/assets in a window, none otherwise)")
      ->type_name("DIR|off");
  // Kept as text because it takes either a word or a number; it is converted after the parse.
  std::string renderScale = "auto";
  app.add_option("--render-scale", renderScale,
                 "Resolution of the 3D view against the window's: auto, or fixed from 0.5 to 1 (wins over the "
                 "stored render quality for the run)")
      ->type_name("auto|S")
      ->check([](const std::string& v) -> std::string {
        if (v == "auto") return {};
        try {
          size_t used = 0;
          const double s = std::stod(v, &used);
          // stod stops at the first character it cannot use, so the length test is what refuses
          // "0.8x". Text with no number at all makes it throw, and both cases end at the message
          // below.
          if (used == v.size() && s >= kMinRenderScale && s <= 1) return {};
        } catch (const std::exception&) {
        }
        return "must be auto or a number from 0.5 to 1";
      })
      ->capture_default_str();
  app.add_option("--capture-dir", out.captureDir, "Directory for captured frames")->type_name("DIR");
  // The pointer is kept so that the default can be chosen once the mode is known.
  auto* oAndroid = app.add_option("--android", out.android,
                                  "Android side: none or simulated (default: none in a window, simulated with "
                                  "--headless or --offscreen)")
                       ->check(CLI::IsMember({"none", "simulated"}));
  app.add_option("--store-platform", out.storePlatform,
                 "Store platform the simulated Android side reports")
      ->check(CLI::IsMember({"MI", "OPPO", "VIVO"}));
  app.add_option("--ad-network", out.adNetwork, "Ad network stand-in: ok or fail")
      ->check(CLI::IsMember({"ok", "fail"}))
      ->capture_default_str();
  app.add_option("--width", widthText, "Screen width in pixels (a window: wins over the remembered size for the run)")
      ->type_name("N");
  app.add_option("--height", heightText, "Screen height in pixels (likewise)")->type_name("N");

  try {
    app.parse(argc, argv);
    // 0 stands for auto, which no fixed scale can collide with unless kMinRenderScale allows 0.
    // The check above has already accepted the text, so stod does not throw here.
    out.renderScale = renderScale == "auto" ? 0 : std::stod(renderScale);
  } catch (const CLI::CallForHelp&) {
    // Help and version arrive as exceptions derived from ParseError, so their handlers must come
    // before the general one, or asking for help would end with code 2. Their text goes to the
    // normal output stream, errors to the other.
    out_stream << app.help();
    return {false, 0};
  } catch (const CLI::CallForVersion& e) {
    out_stream << e.what() << "\n";
    return {false, 0};
  } catch (const CLI::ParseError& e) {
    err_stream << "flume: " << e.what() << "\n\n" << app.help();
    return {false, 2};
  }
  // Runs only after a successful parse, since it relies on the counts the parse leaves behind.
  if (std::string why = CheckValues(app, seedText, dtText, secondsText, framesText, widthText, heightText, out);
      !why.empty()) {
    err_stream << "flume: " << why << "\n\n" << app.help();
    return {false, 2};
  }
  // The count tells an explicit "--seed 0" from no seed at all, which the value alone could not.
  out.seedGiven = app.count("--seed") > 0;
  out.renderScaleGiven = app.count("--render-scale") > 0;
  out.autopilot = oAutopilot->count() > 0;
  // At most one flag is set, thanks to the exclusions. --windowed needs no test of its own, as it
  // names the fallback.
  out.mode = headless ? RunMode::Headless : offscreen ? RunMode::Offscreen : RunMode::Windowed;
  // A player's window shows no simulated phone answers (no stand-in adverts);
  // headless and offscreen runs keep the stand-in their scripts talk to.
  // A desktop window has no phone side to pretend to. The browser build keeps
  // the simulated one for now: its page and tests are written against it.
#ifdef __EMSCRIPTEN__
  constexpr bool kDesktopWindow = false;
#else
  constexpr bool kDesktopWindow = true;
#endif
  // An explicit --android wins in every mode. Without one, a desktop window gets "none" and a
  // --headless run "simulated"; in the browser build the constant is false, so even a window gets
  // "simulated". This needs `out.mode`, so it must follow the line that sets it.
  if (oAndroid->count() == 0)
    out.android = kDesktopWindow && out.mode == RunMode::Windowed ? "none" : "simulated";
  return {true, 0};
}

}  // namespace flume
