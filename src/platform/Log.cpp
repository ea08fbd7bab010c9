/*
 * Sends game text to stdout behind one unsynchronised flag and engine messages to stderr
 * regardless of it.
 */
#include "platform/Log.h"

#include <cstdio>
#include <iostream>

#include "platform/Trace.h"

namespace flume {

namespace {
bool g_logEnabled = true;  // process-wide, like the switch the game flips
}

namespace Debug {
void Log(std::string_view text) {
  if (g_logEnabled) {
    // Written by size, since a string_view need not end in a null.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  // With the log off, the event still goes out, carrying written = false.
  TraceEvent("log", {{"text", std::string(text)}, {"written", g_logEnabled}});
}
void SetLogEnabled(bool on) { g_logEnabled = on; }
bool LogEnabled() { return g_logEnabled; }
}  // namespace Debug

void Diagnostic(std::string_view text) {
  std::cerr << "flume: " << text << std::endl;
}

}  // namespace flume
