/*
 * Each sequence waits, reveals one child and starts the next, which waits before reading the
 * raised count; the chain ends when no child is left.
 */
#include "core/HelpScript.h"

namespace flume {

void HelpScript::Start() { StartSequence(StartHelp(0)); }

Sequence HelpScript::StartHelp(float delay) {
  co_await Wait(delay);
  if (count < static_cast<int32_t>(gameObject().childCount())) {
    gameObject().child(static_cast<size_t>(count))->SetActive(true);
    StartSequence(StartHelp(kPace));
  }
  ++count;
}

}  // namespace flume
