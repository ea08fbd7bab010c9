/*
 * Checks how script text becomes commands. Single lines go through ParseScriptLine, and the result
 * is compared field by field or, for a refused line, by a fragment of its reason. Whole scripts go
 * through ParseScript or LoadScriptFile, which fill a ScriptProgram or a ScriptError that names
 * the place. An empty result from a single line is not an error by itself: the reason string tells
 * a blank line from a bad one, so the tests look at both.
 */
#include <gtest/gtest.h>

#include "run/ScriptParser.h"

namespace flume {
namespace {

// One accepted line and the fields it must give. Fields a command does not use are empty strings
// rather than null, because they are compared as strings.
struct GoodLine {
  const char* line;
  double at;
  CommandKind kind;
  const char* arg;
  const char* text;
};

TEST(ScriptParser, GoodLines) {
  // The rows fix the blank and comment rules. A # after a blank starts a comment, as in "quit #
  // done", while the one inside shots/run#1.png belongs to the name. Outer blanks are dropped and
  // inner ones kept, so "Note two  words " gives the text "two  words" with both middle blanks.
  // The time may carry a sign and an exponent: +1e1 is 10.
  const GoodLine cases[] = {
      {"at 0 key a", 0, CommandKind::Key, "a", ""},
      {"  at 1.5   key escape   ", 1.5, CommandKind::Key, "escape", ""},
      {"at 1.5 key pause", 1.5, CommandKind::Key, "pause", ""},
      {"at 2 click Canvas/Play", 2, CommandKind::Click, "Canvas/Play", ""},
      {"at 2 click Canvas/Play Button  # names may hold blanks", 2, CommandKind::Click,
       "Canvas/Play Button", ""},
      {"at 3 press Pause", 3, CommandKind::Press, "Pause", ""},
      {"at 3 release Pause", 3, CommandKind::Release, "Pause", ""},
      {"at 4 android ChangePlatform 1", 4, CommandKind::Android, "ChangePlatform", "1"},
      {"at 4 android ReceiveRewardFromAndroid", 4, CommandKind::Android, "ReceiveRewardFromAndroid", ""},
      {"at 4 android Note two  words ", 4, CommandKind::Android, "Note", "two  words"},
      {"at 5 dump", 5, CommandKind::Dump, "", ""},
      {"at 5 dump Canvas/Score", 5, CommandKind::Dump, "Canvas/Score", ""},
      {"at 6 capture shots/run#1.png", 6, CommandKind::Capture, "shots/run#1.png", ""},
      {"at 7 quit # done", 7, CommandKind::Quit, "", ""},
      {"at +1e1 quit", 10, CommandKind::Quit, "", ""},
  };
  for (const auto& c : cases) {
    std::string reason;
    auto cmd = ParseScriptLine(c.line, &reason);
    // Fatal, because the checks below read through cmd. The first refused row therefore ends the
    // test.
    ASSERT_TRUE(cmd) << c.line << ": " << reason;
    EXPECT_EQ(reason, "") << c.line;
    EXPECT_DOUBLE_EQ(cmd->at, c.at) << c.line;
    EXPECT_EQ(cmd->kind, c.kind) << c.line;
    EXPECT_EQ(cmd->arg, c.arg) << c.line;
    EXPECT_EQ(cmd->text, c.text) << c.line;
  }
}

TEST(ScriptParser, TouchAndSwipeArguments) {
  // The reason pointer may be null when the caller does not want the text.
  auto t = ParseScriptLine("at 1 touch moved 12.5 -3", nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(t->position.x, 12.5f);
  EXPECT_FLOAT_EQ(t->position.y, -3);
  // The script's word is "cancelled" with two l's while the enumerator is Canceled, so the words
  // cannot be derived from the enumerator names.
  for (auto [word, phase] : {std::pair{"began", TouchPhase::Began}, {"stationary", TouchPhase::Stationary},
                             {"ended", TouchPhase::Ended}, {"cancelled", TouchPhase::Canceled}}) {
    auto c = ParseScriptLine(std::string("at 0 touch ") + word + " 0 0", nullptr);
    ASSERT_TRUE(c) << word;
    EXPECT_EQ(c->phase, phase) << word;
  }
  auto s = ParseScriptLine("at 1 swipe up", nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, CommandKind::Swipe);
  EXPECT_EQ(s->direction, SwipeDirection::Up);
}

TEST(ScriptParser, BlankAndCommentLinesGiveNothing) {
  for (const char* line : {"", "   ", "# a comment", "   # indented comment", "\t\r"}) {
    // Starts non-empty so that the check below proves the parser clears it, and does not merely
    // leave it alone.
    std::string reason = "x";
    EXPECT_FALSE(ParseScriptLine(line, &reason)) << line;
    EXPECT_EQ(reason, "") << line;
  }
}

TEST(ScriptParser, BadLinesNameTheReason) {
  // Each text is a fragment that must occur somewhere in the reason. Key names are case-sensitive:
  // "Escape" is refused here though "escape" is accepted above. A number must use up its whole
  // word, so "1s" is bad, and "nan" is refused as well.
  const std::pair<const char*, const char*> cases[] = {
      {"key a", "expected 'at <seconds> <command>'"},
      {"at", "missing the time"},
      {"at 1", "missing the command"},
      {"at x key a", "bad number 'x'"},
      {"at 1s key a", "bad number '1s'"},
      {"at nan key a", "bad number 'nan'"},
      {"at -1 key a", "negative"},
      {"at 1 jump", "unknown command 'jump'"},
      {"at 1 timescale 0", "unknown command 'timescale'"},
      {"at 1 key", "missing argument: key needs a key name"},
      {"at 1 key Escape", "unknown key 'Escape'"},
      {"at 1 key a d", "unexpected 'd'"},
      {"at 1 touch began 1", "missing argument: touch needs the y position"},
      {"at 1 touch began", "missing argument: touch needs the x position"},
      {"at 1 touch down 1 2", "unknown touch phase 'down'"},
      {"at 1 touch began 1 two", "bad number 'two'"},
      {"at 1 touch began 1 2 3", "unexpected '3'"},
      {"at 1 swipe", "missing argument: swipe needs"},
      {"at 1 swipe sideways", "unknown swipe direction 'sideways'"},
      {"at 1 click", "missing argument: click needs an object path"},
      {"at 1 press  # nothing", "missing argument: press needs an object path"},
      {"at 1 release", "missing argument: release needs an object path"},
      {"at 1 android", "missing argument: android needs a message name"},
      {"at 1 android 9lives x", "bad message name '9lives'"},
      {"at 1 capture", "missing argument: capture needs a file name"},
      {"at 1 quit now", "unexpected 'now'"},
  };
  for (auto [line, want] : cases) {
    std::string reason;
    EXPECT_FALSE(ParseScriptLine(line, &reason)) << line;
    EXPECT_NE(reason.find(want), std::string::npos) << line << " -> " << reason;
  }
}

TEST(ScriptParser, SortsStablyByTimeKeepingLineNumbers) {
  ScriptProgram p;
  ScriptError err;
  ASSERT_TRUE(ParseScript("at 2 key b\n# c\n\nat 1 key a\nat 2 key c\nat 1 quit\n", "s.txt", p, &err))
      << err.message();
  ASSERT_EQ(p.commands.size(), 4u);
  const std::pair<const char*, int> want[] = {{"a", 4}, {"", 6}, {"b", 1}, {"c", 5}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.commands[i].arg, want[i].first) << i;
    EXPECT_EQ(p.commands[i].line, want[i].second) << i;
  }
  EXPECT_TRUE(p.hasQuit());
  EXPECT_FALSE(p.hasDump());
  // The latest time, not the time of the last line in the text, which is 1.
  EXPECT_DOUBLE_EQ(p.lastTime(), 2);
}

TEST(ScriptParser, ErrorNamesFileAndLine) {
  ScriptProgram p;
  ScriptError err;
  // Lines end in \r\n here; the carriage return must neither spoil a command nor shift the line
  // count.
  EXPECT_FALSE(ParseScript("at 0 key a\r\nat 1 key a\r\nat 2 jmup\r\nat 3 quit\r\n", "run.txt", p, &err));
  EXPECT_EQ(err.line, 3);
  // rfind with position 0 matches only at the start, so this is a prefix test and the message may
  // go on after it.
  EXPECT_EQ(err.message().rfind("run.txt:3: unknown command 'jmup'", 0), 0u) << err.message();

  // When the file itself cannot be used, the message holds the path and the cause but no line
  // number.
  EXPECT_FALSE(LoadScriptFile("/nonexistent/dir/run.txt", p, &err));
  EXPECT_EQ(err.message(), "/nonexistent/dir/run.txt: cannot open the script");
  // A directory opens, reads nothing, and would play as an empty script.
  EXPECT_FALSE(LoadScriptFile(".", p, &err));
  EXPECT_EQ(err.message(), ".: is a directory, not a script file");
}

// Editors that save "UTF-8 with BOM" put three bytes before the first line.
TEST(ScriptParser, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  ScriptProgram p;
  ScriptError err;
  // The literal is split after \xBF because a hex escape swallows the hex digits that follow it,
  // and the "a" of "at" is one.
  ASSERT_TRUE(ParseScript("\xEF\xBB\xBF" "at 1 key a\nat 2 quit\n", "bom.txt", p, &err)) << err.message();
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].arg, "a");
  // Only at the very start: elsewhere it is an unknown word like any other.
  EXPECT_FALSE(ParseScript("at 1 key a\n\xEF\xBB\xBF" "at 2 quit\n", "bom.txt", p, &err));
  EXPECT_EQ(err.line, 2);
}

}  // namespace
}  // namespace flume
