#pragma once
// Observer of everything the engine and the game report: the headless runner
// writes it as JSON Lines; tests inspect it.

#include <nlohmann/json.hpp>
#include <string_view>

namespace flume {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // event: "scene", "log", "setting", "sound", "message", "android", "ads",
  // "capture", "error", ...; fields are added to the event's line.
  virtual void Emit(std::string_view event, nlohmann::json fields) = 0;
};

// Reports to the current engine's trace sink, if any.
void TraceEvent(std::string_view event, nlohmann::json fields);

}  // namespace flume
