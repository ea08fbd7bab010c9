/*
 * Turns a failed wiring guard into one message, sent with the same text to the diagnostic output
 * and the trace.
 */
#include "platform/Wires.h"

#include <string>

#include "platform/Log.h"
#include "platform/Trace.h"

namespace flume {

void ReportMissingWire(Component& owner, std::string_view wire, std::string_view skipped) {
  // Comes before the message is built, so a guard failing every frame repeats neither the string
  // work nor the report.
  if (!owner.FirstReportOfMissing(wire)) return;
  std::string msg = owner.TypeName() + " on \"" + owner.gameObject().path() + "\": " + std::string(wire) +
                    " is not wired; " + std::string(skipped) + " skipped";
  Diagnostic(msg);
  TraceEvent("error", {{"text", msg}});
}

}  // namespace flume
