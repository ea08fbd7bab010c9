#pragma once
// The start-and-run block every front end shares: create the session (a
// failure to start is reported and gives its exit code), let the front end
// hook in, run its frames until the run is over, and turn an exception that
// escapes a frame into an "error" line, a "failure" end and exit code 1.

#include <functional>

#include "run/Session.h"

namespace flume {

struct RunLoop {
  // Once the session exists, before its first frame (hook the renderer here).
  // Not called when the session could not start.
  std::function<void(Session&)> setup;
  // One frame of the front end, which calls session.Step; false ends the run.
  // Unset: Step with the options' fixed frame time.
  std::function<bool(Session&)> frame;
  // The run's name in messages: "starting <what> failed", "<what> failed in frame N".
  const char* what = "the run";
};

// 0 when the run ended normally, else the exit code of the failure.
int RunSession(const AppOptions& options, SessionBackends backends, const RunLoop& loop);

}  // namespace flume
