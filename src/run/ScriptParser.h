#pragma once
// The input script of headless and offscreen runs: one command a line,
//   at <seconds> <command> [arguments]
// where seconds count unscaled run time. '#' at the start of a word starts a
// comment; blank lines are fine. Lines need not be in time order: the
// commands are sorted stably by time, so those due together keep file order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace flume {

enum class CommandKind { Key, Touch, Swipe, Click, Press, Release, Android, Dump, Capture, Quit };
const char* CommandName(CommandKind kind);

enum class SwipeDirection { Left, Right, Up, Down };

struct ScriptCommand {
  double at = 0;  // unscaled run time, seconds
  CommandKind kind = CommandKind::Quit;
  int line = 0;   // 1-based line in the script file
  // key: the key; click/press/release/dump: the object path (empty dump: the
  // whole scene); android: the message name; capture: the file.
  std::string arg;
  std::string text;  // android: the message's text argument (may be empty)
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0};  // touch: screen pixels, y up
  SwipeDirection direction = SwipeDirection::Left;
};

struct ScriptProgram {
  std::string file;  // as given on the command line, for messages
  std::vector<ScriptCommand> commands;  // sorted stably by time

  bool hasQuit() const;
  bool hasDump() const;
  double lastTime() const;  // 0 without commands
};

struct ScriptError {
  std::string file;
  int line = 0;  // 0: the file itself (cannot be read)
  std::string reason;
  std::string message() const;  // "file:line: reason"
};

// One line of a script. Returns a command, or nothing for a blank or comment
// line; on a syntax error returns nothing and sets *reason.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string* reason);

// A whole script; false with *error at the first bad line.
bool ParseScript(std::string_view text, const std::string& file, ScriptProgram& out,
                 ScriptError* error);
bool LoadScriptFile(const std::string& path, ScriptProgram& out, ScriptError* error);

}  // namespace flume
