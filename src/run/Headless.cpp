#include "run/Headless.h"

#include <exception>

#include "run/JsonTrace.h"
#include "run/Session.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

int RunHeadless(const AppOptions& options) {
  SessionError error;
  std::unique_ptr<Session> session;
  try {
    session = Session::Create(options, {}, &error);
  } catch (const std::exception& e) {
    Diagnostic(std::string("starting the run failed: ") + e.what());
    return 1;
  }
  if (!session) {
    Diagnostic(error.message);
    return error.exitCode;
  }
  const float dt = static_cast<float>(options.dt);
  try {
    while (session->Step(dt)) {
    }
  } catch (const std::exception& e) {
    std::string msg = "the run failed in frame " + std::to_string(session->engine().frame()) +
                      ": " + e.what();
    Diagnostic(msg);
    if (auto* t = session->trace()) t->Emit("error", {{"text", msg}});
    session->Finish("failure");
    return 1;
  }
  return 0;
}

}  // namespace flume
