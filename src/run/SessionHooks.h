#pragma once
// Setup hooks of a session: libraries that attach something to every run
// (the Android and ad-network stand-ins, for instance) add a hook here from
// an explicit call in main; the session runs them, in the order added, once
// its engine exists and the content is registered, before the first scene
// loads. A hook reads Session::options() to decide whether it applies.

#include <functional>
#include <vector>

namespace flume {

class Session;

using SessionHook = std::function<void(Session&)>;

void AddSessionSetupHook(SessionHook hook);
const std::vector<SessionHook>& SessionSetupHooks();
void ClearSessionSetupHooks();  // for tests

}  // namespace flume
