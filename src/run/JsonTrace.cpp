/*
 * Turns events into lines of JSON text on a C stream. Both emit methods dump their fields to a
 * string and meet in Write, which builds the stamped head, joins the two texts and flushes. The
 * free EmitOrdered chooses the order-keeping path when the sink turns out to be a JsonTrace.
 */
#include "run/JsonTrace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/DecimalText.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

std::unique_ptr<JsonTrace> JsonTrace::Open(const std::string& target, std::string* error) {
  if (target == "-") return std::make_unique<JsonTrace>(stdout, false);
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write the trace file \"" + target + "\": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<JsonTrace>(f, true);
}

JsonTrace::JsonTrace(std::FILE* stream, bool owns) : stream_(stream), owns_(owns) {}

// A stream that is not owned, such as stdout, is flushed but left open for its owner.
JsonTrace::~JsonTrace() {
  Flush();
  if (owns_ && stream_) std::fclose(stream_);
}

void JsonTrace::Flush() {
  if (stream_) std::fflush(stream_);
}

// The `replace` handler turns invalid UTF-8 into the replacement character, where the default one
// would throw in the middle of a run.
void JsonTrace::Emit(std::string_view event, nlohmann::json fields) {
  if (!fields.is_object()) fields = nlohmann::json::object();
  Write(event, fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonTrace::EmitOrdered(std::string_view event, const nlohmann::ordered_json& fields) {
  if (!fields.is_object()) {
    Write(event, "{}");
    return;
  }
  Write(event, fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void JsonTrace::Write(std::string_view event, const std::string& fieldsDump) {
  if (!stream_) return;
  uint64_t frame = 0;
  double t = 0;
  if (engine_) {
    frame = engine_->frame();
    t = engine_->time().unscaledTime;
  }
  // Run time to the microsecond: the summed float frame times carry noise below that.
  t = std::round(t * 1e6) / 1e6;
  nlohmann::ordered_json head;
  head["frame"] = frame;
  head["t"] = t;
  head["event"] = std::string(event);
  std::string line = head.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // Splice the event's fields into the head object: {"frame":..,"event":"x"} + ,"a":1}
  line.pop_back();
  // An empty object dumps as the two characters {}, which leaves only the brace to put back. For
  // {"a":1} the copy starts at index 1 and brings its own closing brace.
  if (fieldsDump.size() > 2) {
    line += ',';
    line.append(fieldsDump, 1, std::string::npos);
  } else {
    line += '}';
  }
  line += '\n';
  // After a failure later lines are still tried, but only the first failure is reported, and lines
  // that failed are not counted.
  if (std::fwrite(line.data(), 1, line.size(), stream_) != line.size() || std::fflush(stream_) != 0) {
    if (!failed_) Diagnostic("writing the trace failed: " + std::string(std::strerror(errno)));
    failed_ = true;
    return;
  }
  ++lines_;
}

void EmitOrdered(TraceSink* sink, std::string_view event, const nlohmann::ordered_json& fields) {
  if (!sink) return;
  if (auto* jt = dynamic_cast<JsonTrace*>(sink)) {
    jt->EmitOrdered(event, fields);
    return;
  }
  // Plain json objects keep their keys sorted, so the order of the fields is lost on this path.
  sink->Emit(event, nlohmann::json::parse(fields.dump()));
}

double CleanFloat(float v) {
  // NaN and the infinities go through as they are; nlohmann writes them as null.
  if (!std::isfinite(v)) return v;
  if (v == 0) return 0.0;  // no "-0.0" in the trace
  // The double nearest the float's shortest decimal prints as that decimal.
  return std::strtod(ShortestDecimal(v).c_str(), nullptr);
}

}  // namespace flume
