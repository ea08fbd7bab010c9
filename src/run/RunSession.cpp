#include "run/RunSession.h"

#include <exception>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "run/JsonTrace.h"

namespace flume {

int RunSession(const AppOptions& options, SessionBackends backends, const RunLoop& loop) {
  SessionError error;
  std::unique_ptr<Session> session;
  try {
    session = Session::Create(options, backends, &error);
  } catch (const std::exception& e) {
    Diagnostic(std::string("starting ") + loop.what + " failed: " + e.what());
    return 1;
  }
  if (!session) {
    Diagnostic(error.message);
    return error.exitCode;
  }
  const auto dt = static_cast<float>(options.dt);
  try {
    if (loop.setup) loop.setup(*session);
    if (loop.frame) {
      while (loop.frame(*session)) {
      }
    } else {
      while (session->Step(dt)) {
      }
    }
  } catch (const std::exception& e) {
    std::string msg = std::string(loop.what) + " failed in frame " +
                      std::to_string(session->engine().frame()) + ": " + e.what();
    Diagnostic(msg);
    if (auto* t = session->trace()) t->Emit("error", {{"text", msg}});
    session->Finish("failure");
    return 1;
  }
  return 0;
}

}  // namespace flume
