/*
 * Puts a script whose Text reference starts empty through the engine fixture, checking that the
 * guarded step is skipped with one error in the trace, and that it runs once the reference is set.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/Wires.h"

namespace flume {
namespace {

using flume::testing::EngineTest;

struct Lamp : Script {
  Ref<Text> label;
  int shown = 0;
  void Update() override {
    if (Wired(label, *this, "label", "the label's text")) {
      label->text = "on";
      ++shown;
    }
  }
};

TEST_F(EngineTest, AMissingWireIsReportedOnceAndItsStepSkipped) {
  Lamp* lamp = nullptr;
  Build([&] { lamp = Objects::Create("Lamp", Objects::Create("Room"))->AddComponent<Lamp>(); });
  Frames(3);
  EXPECT_EQ(lamp->shown, 0);
  const auto errors = trace.Of("error");
  ASSERT_EQ(errors.size(), 1u);  // once, not every frame
  EXPECT_EQ(errors[0]["text"], "Lamp on \"Room/Lamp\": label is not wired; the label's text skipped");

  lamp->label = Objects::Create("Label")->AddComponent<Text>();
  Frames(2);
  // Two frames since the wiring give two increments; the three frames before it gave none.
  EXPECT_EQ(lamp->shown, 2);
  EXPECT_EQ(lamp->label->text, "on");
  EXPECT_EQ(trace.Of("error").size(), 1u);
}

}  // namespace
}  // namespace flume
