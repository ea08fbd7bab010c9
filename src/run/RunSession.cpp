/*
 * Carries a session from creation through its frames to an exit code. RunSession gets the session
 * from StartSession, runs the setup hook, then repeats the frame hook or plain steps until one
 * returns false. Exceptions from these go to FailSession, which needs a live session for its frame
 * number and trace.
 */
#include "run/RunSession.h"

#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "run/JsonTrace.h"

namespace flume {

std::unique_ptr<Session> StartSession(const AppOptions& options, SessionBackends backends,
                                      const char* what, SessionError* error) {
  try {
    return Session::Create(options, backends, error);
  } catch (const std::exception& e) {
    *error = SessionError{1, std::string("starting ") + what + " failed: " + e.what()};
    return nullptr;
  }
}

int FailSession(Session& session, const char* what, const std::string& why) {
  std::string msg =
      std::string(what) + " failed in frame " + std::to_string(session.engine().frame()) + ": " + why;
  Diagnostic(msg);
  if (auto* t = session.trace()) t->Emit("error", {{"text", msg}});
  session.Finish("failure");
  return 1;
}

int RunSession(const AppOptions& options, SessionBackends backends, const RunLoop& loop) {
  SessionError error;
  std::unique_ptr<Session> session = StartSession(options, backends, loop.what, &error);
  if (!session) {
    Diagnostic(error.message);
    return error.exitCode;
  }
  // The default loop alone uses this step; a frame hook chooses its own.
  const auto dt = static_cast<float>(options.dt);
  try {
    // Inside the try, so a throwing setup ends as a failed run too.
    if (loop.setup) loop.setup(*session);
    if (loop.frame) {
      while (loop.frame(*session)) {
      }
    } else {
      while (session->Step(dt)) {
      }
    }
  } catch (const std::exception& e) {
    return FailSession(*session, loop.what, e.what());
  }
  return 0;
}

}  // namespace flume
