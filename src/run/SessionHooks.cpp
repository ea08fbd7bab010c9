/*
 * Keeps one process-wide hook list, created on first use; empty hooks are dropped, so
 * Session::Create can call each entry unchecked.
 */
#include "run/SessionHooks.h"

namespace flume {

namespace {
std::vector<SessionHook>& Hooks() {
  static std::vector<SessionHook> hooks;
  return hooks;
}
}  // namespace

void AddSessionSetupHook(SessionHook hook) {
  if (hook) Hooks().push_back(std::move(hook));
}
const std::vector<SessionHook>& SessionSetupHooks() { return Hooks(); }
void ClearSessionSetupHooks() { Hooks().clear(); }

}  // namespace flume
