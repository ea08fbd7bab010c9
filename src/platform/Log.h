#pragma once
// The game's debug log (stdout, can be switched off for the rest of the
// process) and the engine's diagnostics (stderr, prefixed "flume: ", never off).

#include <string>
#include <string_view>

namespace flume {

namespace Debug {
// Writes one UTF-8 line to stdout while the log is on; the trace records it always.
void Log(std::string_view text);
// Switches the debug log output on or off for the whole process.
void SetLogEnabled(bool on);
bool LogEnabled();
}  // namespace Debug

// Engine diagnostic on stderr: "flume: <text>".
void Diagnostic(std::string_view text);

}  // namespace flume
