#include "core/CountDownScript.h"

namespace flume {

void CountDownScript::Start() { StartSequence(StartCountDown(0)); }

Sequence CountDownScript::StartCountDown(float delay) {
  co_await Wait(delay);
  const auto children = static_cast<int32_t>(gameObject().childCount());
  // An overlay without figures shows nothing; the run goes on regardless.
  if (count >= children) co_return;
  gameObject().child(static_cast<size_t>(count))->SetActive(true);
  ++count;
  if (count < children) StartSequence(StartCountDown(kPace));
}

}  // namespace flume
