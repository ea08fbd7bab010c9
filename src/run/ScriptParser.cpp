/*
 * Turns script text into a list of commands sorted by time. LoadScriptFile reads the file for
 * ParseScript, which cuts the text into lines and stops at the first one for which ParseScriptLine
 * sets a reason. ParseScriptLine eats its line from the left: the word 'at', the time, the
 * command, then what that command takes. The helpers pass views into the text, while a command
 * copies what it keeps, so the text may go once parsing is done.
 */
#include "run/ScriptParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/DecimalText.h"
#include "run/StrCat.h"

namespace flume {

// These texts are script syntax as well as message text: KindByName compares against them, so
// changing one changes what scripts must say.
const char* CommandName(CommandKind kind) {
  switch (kind) {
    case CommandKind::Key: return "key";
    case CommandKind::Touch: return "touch";
    case CommandKind::Swipe: return "swipe";
    case CommandKind::Click: return "click";
    case CommandKind::Press: return "press";
    case CommandKind::Release: return "release";
    case CommandKind::Android: return "android";
    case CommandKind::Dump: return "dump";
    case CommandKind::Capture: return "capture";
    case CommandKind::Quit: return "quit";
  }
  return "?";
}

bool ScriptProgram::hasQuit() const {
  return std::any_of(commands.begin(), commands.end(),
                     [](const ScriptCommand& c) { return c.kind == CommandKind::Quit; });
}
bool ScriptProgram::hasDump() const {
  return std::any_of(commands.begin(), commands.end(),
                     [](const ScriptCommand& c) { return c.kind == CommandKind::Dump; });
}
// Reads the last command, which has the greatest time once ParseScript has sorted the list.
double ScriptProgram::lastTime() const { return commands.empty() ? 0 : commands.back().at; }

std::string ScriptError::message() const {
  return line > 0 ? StrCat({file, ":", std::to_string(line), ": ", reason}) : StrCat({file, ": ", reason});
}

namespace {

// Counting '\r' as blank lets files with CRLF line ends parse, since ParseScript cuts at '\n' and
// leaves the '\r' on the line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Cuts the comment: a '#' at the start of the line or after a blank.
std::string_view StripComment(std::string_view line) {
  // In "click Item#2" the '#' follows a letter and stays in the path; "click Item #2" is cut to
  // "click Item ".
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the next word off the front of s (s is left starting after it, untrimmed).
std::string_view NextWord(std::string_view& s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

bool ParseNumber(std::string_view w, double& out) {
  if (w.empty()) return false;
  // One leading '+' is dropped, so "+1.5" reaches ParseDecimal as "1.5". When parsing fails, out
  // is left alone.
  if (w.front() == '+') w.remove_prefix(1);
  const std::optional<double> v = ParseDecimal(w);
  if (!v) return false;
  out = *v;
  return true;
}

std::string Quote(std::string_view w) { return StrCat({"'", w, "'"}); }

bool IsKnownKey(std::string_view k) {
  static constexpr std::array<std::string_view, 10> named{
      "escape", "space", "return", "tab", "backspace", "left", "right", "up", "down", "pause"};
  // One-character names are matched in lower case: "a" and "7" pass, "A" does not.
  if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
  return std::find(named.begin(), named.end(), k) != named.end();
}

// The casts matter: std::isalpha and std::isalnum are undefined for negative char values, which
// bytes above 127 give where char is signed.
bool IsIdentifier(std::string_view w) {
  if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
  return std::all_of(w.begin(), w.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

std::optional<TouchPhase> PhaseByName(std::string_view w) {
  if (w == "began") return TouchPhase::Began;
  if (w == "moved") return TouchPhase::Moved;
  if (w == "stationary") return TouchPhase::Stationary;
  if (w == "ended") return TouchPhase::Ended;
  if (w == "cancelled" || w == "canceled") return TouchPhase::Canceled;
  return std::nullopt;
}

std::optional<SwipeDirection> DirectionByName(std::string_view w) {
  if (w == "left") return SwipeDirection::Left;
  if (w == "right") return SwipeDirection::Right;
  if (w == "up") return SwipeDirection::Up;
  if (w == "down") return SwipeDirection::Down;
  return std::nullopt;
}

// Tries each listed kind against CommandName. A new CommandKind has to join this list too, or its
// command stays unknown to scripts.
std::optional<CommandKind> KindByName(std::string_view w) {
  for (CommandKind k : {CommandKind::Key, CommandKind::Touch, CommandKind::Swipe, CommandKind::Click,
                        CommandKind::Press, CommandKind::Release, CommandKind::Android,
                        CommandKind::Dump, CommandKind::Capture, CommandKind::Quit})
    if (w == CommandName(k)) return k;
  return std::nullopt;
}

}  // namespace

// A caller passing a null reason cannot tell a blank line from a bad one, as both return nothing.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string* reason) {
  auto fail = [&](std::string why) -> std::optional<ScriptCommand> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  // Clears text left by an earlier call, which a caller would otherwise read as an error on a
  // blank or good line.
  if (reason) reason->clear();
  std::string_view rest = StripComment(line);
  if (Trim(rest).empty()) return std::nullopt;

  std::string_view word = NextWord(rest);
  if (word != "at") return fail(StrCat({"expected 'at <seconds> <command>', found ", Quote(word)}));
  word = NextWord(rest);
  if (word.empty()) return fail("missing the time after 'at'");
  ScriptCommand cmd;
  if (!ParseNumber(word, cmd.at)) return fail(StrCat({"bad number ", Quote(word), " for the time"}));
  if (cmd.at < 0) return fail(StrCat({"the time ", Quote(word), " is negative"}));

  word = NextWord(rest);
  if (word.empty()) return fail("missing the command after the time");
  auto kind = KindByName(word);
  if (!kind) {
    return fail(StrCat({"unknown command ", Quote(word),
                       " (commands: key, touch, swipe, click, press, release, android, dump, "
                       "capture, quit)"}));
  }
  cmd.kind = *kind;
  const std::string name = CommandName(cmd.kind);

  // Checks that nothing follows the arguments of a command with a fixed count.
  auto noMore = [&]() -> bool { return Trim(rest).empty(); };
  auto extra = [&]() { return fail(StrCat({"unexpected ", Quote(Trim(rest)), " after the ", name, " command"})); };

  switch (cmd.kind) {
    case CommandKind::Key: {
      word = NextWord(rest);
      if (word.empty()) return fail("missing argument: key needs a key name");
      if (!IsKnownKey(word)) {
        return fail(StrCat({"unknown key ", Quote(word),
                            " (keys: a-z, 0-9, escape, space, return, tab, backspace, left, "
                            "right, up, down, pause)"}));
      }
      cmd.arg = std::string(word);
      if (!noMore()) return extra();
      break;
    }
    case CommandKind::Touch: {
      word = NextWord(rest);
      if (word.empty()) return fail("missing argument: touch needs <phase> <x> <y>");
      auto phase = PhaseByName(word);
      if (!phase) {
        return fail(StrCat({"unknown touch phase ", Quote(word),
                            " (phases: began, moved, stationary, ended, cancelled)"}));
      }
      cmd.phase = *phase;
      // Reads x, then y: "touch began 100 250" gives position {100, 250}. Each number is parsed as
      // a double and narrowed to float.
      for (int axis = 0; axis < 2; ++axis) {
        word = NextWord(rest);
        if (word.empty()) return fail(StrCat({"missing argument: touch needs the ", axis == 0 ? "x" : "y", " position"}));
        double v = 0;
        if (!ParseNumber(word, v)) return fail(StrCat({"bad number ", Quote(word), " for the touch position"}));
        cmd.position[axis] = static_cast<float>(v);
      }
      if (!noMore()) return extra();
      break;
    }
    case CommandKind::Swipe: {
      word = NextWord(rest);
      if (word.empty()) return fail("missing argument: swipe needs left, right, up or down");
      auto dir = DirectionByName(word);
      if (!dir) return fail(StrCat({"unknown swipe direction ", Quote(word), " (left, right, up, down)"}));
      cmd.direction = *dir;
      if (!noMore()) return extra();
      break;
    }
    case CommandKind::Click:
    case CommandKind::Press:
    case CommandKind::Release: {
      // Object names may contain blanks: the path is the rest of the line.
      std::string_view path = Trim(rest);
      // Inner blanks survive, so "click Canvas/Buy Button" keeps "Canvas/Buy Button" whole.
      // Nothing can count as extra here, hence no noMore check.
      if (path.empty()) return fail(StrCat({"missing argument: ", name, " needs an object path"}));
      cmd.arg = std::string(path);
      break;
    }
    case CommandKind::Dump:
      // An empty path is accepted here, unlike for click, press and release, since it asks for the
      // whole scene.
      cmd.arg = std::string(Trim(rest));
      break;
    case CommandKind::Capture: {
      std::string_view file = Trim(rest);
      if (file.empty()) return fail("missing argument: capture needs a file name");
      cmd.arg = std::string(file);
      break;
    }
    case CommandKind::Android: {
      word = NextWord(rest);
      if (word.empty()) return fail("missing argument: android needs a message name");
      if (!IsIdentifier(word)) return fail(StrCat({"bad message name ", Quote(word)}));
      cmd.arg = std::string(word);
      // The text is the rest of the line after the blank that ends the name.
      if (!rest.empty()) rest.remove_prefix(1);
      while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
      // One blank was dropped after the name, so "android OnPaid  ok " with two blanks before "ok"
      // gives the text " ok": further leading blanks belong to the text, trailing ones do not.
      cmd.text = std::string(rest);
      break;
    }
    case CommandKind::Quit:
      if (!noMore()) return extra();
      break;
  }
  return cmd;
}

bool ParseScript(std::string_view text, const std::string& file, ScriptProgram& out,
                 ScriptError* error) {
  // On failure out is left with the commands before the bad line, still in file order, so use it
  // only after a true result.
  out.file = file;
  out.commands.clear();
  // Editors that save "UTF-8 with BOM" put one before the first command.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The last line may lack a newline: nl is then npos, the whole remainder is the line and the
    // text becomes empty, which ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++lineNo;
    std::string reason;
    auto cmd = ParseScriptLine(line, &reason);
    // The reason decides, not cmd: a blank line also returns no command, yet parsing goes on after
    // it.
    if (!reason.empty()) {
      if (error) *error = ScriptError{file, lineNo, reason};
      return false;
    }
    if (cmd) {
      cmd->line = lineNo;
      out.commands.push_back(std::move(*cmd));
    }
  }
  // Lines at 2, 1 and 2 seconds come out as the second, first and third. ScriptPlayer walks the
  // list from the front and stops at the first command not yet due, so an unsorted list would hold
  // back earlier commands.
  std::stable_sort(out.commands.begin(), out.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
  return true;
}

bool LoadScriptFile(const std::string& path, ScriptProgram& out, ScriptError* error) {
  // A directory opens as a stream that reads nothing: it would play as empty.
  std::error_code ec;
  // With ec a failed check yields false instead of throwing, and the open below then decides.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = ScriptError{path, 0, "is a directory, not a script file"};
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = ScriptError{path, 0, "cannot open the script"};
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    if (error) *error = ScriptError{path, 0, "cannot read the script"};
    return false;
  }
  return ParseScript(buf.str(), path, out, error);
}

}  // namespace flume
