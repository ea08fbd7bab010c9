/*
 * Passes the options on to RunSession with a default-constructed RunLoop.
 */
#include "run/Headless.h"

#include "run/RunSession.h"

namespace flume {

int RunHeadless(const AppOptions& options) { return RunSession(options, {}, RunLoop{}); }

}  // namespace flume
