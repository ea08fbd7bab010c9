#pragma once
// The start-and-run block every front end shares: create the session (a
// failure to start is reported and gives its exit code), let the front end
// hook in, run its frames until the run is over, and turn an exception that
// escapes a frame into an "error" line, a "failure" end and exit code 1.
// A front end that steps frames itself (the desktop) uses the two halves,
// StartSession and FailSession.

#include <functional>
#include <memory>
#include <string>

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

// Session::Create, with an exception while starting turned into exit code 1
// and "starting <what> failed: ...". Null on failure, with `error` filled in
// (nothing is reported yet).
std::unique_ptr<Session> StartSession(const AppOptions& options, SessionBackends backends,
                                      const char* what, SessionError* error);
// Ends the run after an exception escaped a frame: reports "<what> failed in
// frame N: <why>" on stderr and in the trace, ends it as "failure"; returns 1.
int FailSession(Session& session, const char* what, const std::string& why);

}  // namespace flume
