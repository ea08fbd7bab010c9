#pragma once
// The trace as JSON Lines: one object a line with "frame" (frames begun so
// far), "t" (unscaled run time in seconds) and "event", then the event's
// fields. Lines are written and flushed as they happen, so a trace cut short
// by a crash still ends with the last thing the run did.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/Trace.h"

namespace flume {

class Engine;

class JsonTrace : public TraceSink {
 public:
  // "-" writes to stdout; anything else is a file, truncated. Null with
  // *error when the file cannot be opened.
  static std::unique_ptr<JsonTrace> Open(const std::string& target, std::string* error);
  // Writes to an open stream; closes it at the end when `owns`.
  JsonTrace(std::FILE* stream, bool owns);
  ~JsonTrace() override;
  JsonTrace(const JsonTrace&) = delete;
  JsonTrace& operator=(const JsonTrace&) = delete;

  // The engine whose frame and run time stamp the lines (frame 0, t 0 without one).
  void SetEngine(Engine* engine) { engine_ = engine; }

  void Emit(std::string_view event, nlohmann::json fields) override;
  // The same, keeping the fields in the order they were added.
  void EmitOrdered(std::string_view event, const nlohmann::ordered_json& fields);
  void Flush();
  uint64_t linesWritten() const { return lines_; }

 private:
  void Write(std::string_view event, const std::string& fieldsDump);
  std::FILE* stream_;
  bool owns_;
  Engine* engine_ = nullptr;
  uint64_t lines_ = 0;
  bool failed_ = false;
};

// Emits through a JsonTrace keeping the field order, or plainly through any other sink.
void EmitOrdered(TraceSink* sink, std::string_view event, const nlohmann::ordered_json& fields);

// A float as the shortest decimal that reads back as the same float, so that
// 0.1f is written 0.1 rather than 0.10000000149011612.
double CleanFloat(float v);

}  // namespace flume
