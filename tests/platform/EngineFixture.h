#pragma once
// A fresh engine per test, with a trace that keeps every event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace flume::testing {

struct RecordingTrace : TraceSink {
  std::vector<std::pair<std::string, nlohmann::json>> events;
  void Emit(std::string_view event, nlohmann::json fields) override {
    events.emplace_back(std::string(event), std::move(fields));
  }
  std::vector<nlohmann::json> Of(std::string_view event) const {
    std::vector<nlohmann::json> out;
    for (auto& [e, f] : events)
      if (e == event) out.push_back(f);
    return out;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  RecordingTrace trace;
  Engine engine{EngineConfig{.seed = 1, .trace = &trace}};
  static constexpr float kDt = 1.0f / 60.0f;

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Builds objects as a scene builder would: they come alive together.
  template <class F>
  void Build(F&& f) {
    engine.BeginBuild();
    f();
    engine.EndBuild();
  }
};

}  // namespace flume::testing
