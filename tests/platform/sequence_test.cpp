/*
 * Tests the timed sequences a Script runs as coroutines: when a Wait ends, how scaled time affects
 * it, and what stops a sequence for good. Timer's sequences append a label and the current time to
 * marks, and the tests start them, advance the engine with Frames and count the labels.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

struct Timer : Script {
  std::vector<std::pair<std::string, double>> marks;
  void Mark(std::string what) { marks.push_back({std::move(what), Time::time()}); }
  // The label is taken by value so that the coroutine keeps its own copy; a reference to the
  // caller's temporary would dangle after the first wait.
  Sequence WaitThenMark(double s, std::string what) {
    Mark("begin " + what);
    co_await Wait(s);
    Mark(what);
  }
  // The successor's second starts when "one" is marked, so "two" falls due about 2 s after the
  // start.
  Sequence Chain() {
    co_await Wait(1);
    Mark("one");
    StartSequence(WaitThenMark(1, "two"));
  }
  Sequence Throws() {
    // Waiting first makes the exception surface during a frame instead of inside the StartSequence
    // call.
    co_await Wait(0);
    throw std::runtime_error("sequence failed");
  }
  Sequence StopsSelf() {
    co_await Wait(0);
    Mark("before");
    // The body runs on to the next co_await and suspends there; "after" must never be marked.
    gameObject().SetActive(false);  // stops this very sequence
    co_await Wait(0);
    Mark("after");
  }
};

class Sequences : public EngineTest {
 protected:
  Timer* t = nullptr;
  void SetUp() override {
    Build([&] { t = Objects::Create("t")->AddComponent<Timer>(); });
  }
  int Count(const std::string& what) {
    return static_cast<int>(std::count_if(t->marks.begin(), t->marks.end(),
                                          [&](auto& m) { return m.first == what; }));
  }
};

}  // namespace

TEST_F(Sequences, RunAtOnceToTheFirstWaitThenEndInTheFirstFrameAtOrAfterTheWait) {
  t->StartSequence(t->WaitThenMark(2, "done"));
  EXPECT_EQ(Count("begin done"), 1);
  Frames(119);
  EXPECT_EQ(Count("done"), 0);
  Frames(1);  // frame 120 at 1/60 s: the clock reaches 2 s
  ASSERT_EQ(Count("done"), 1);
  EXPECT_NEAR(t->marks.back().second, 2.0, 1e-6);
}

TEST_F(Sequences, WaitWithUnevenFramesEndsAtTheFirstFramePastTheTarget) {
  t->StartSequence(t->WaitThenMark(0.25, "done"));
  // The clock reads 0.2 s after two frames, short of 0.25, and 0.3 s after the third.
  Frames(2, 0.1f);
  EXPECT_EQ(Count("done"), 0);
  Frames(1, 0.1f);
  EXPECT_EQ(Count("done"), 1);
}

TEST_F(Sequences, ZeroWaitResumesNextFrameEvenWhenTimeIsFrozen) {
  engine.time().timeScale = 0;
  t->StartSequence(t->WaitThenMark(0, "next"));
  EXPECT_EQ(Count("next"), 0);
  Frames(1);
  EXPECT_EQ(Count("next"), 1);
}

TEST_F(Sequences, ScaledWaitsStandStillWhileTheTimeScaleIsZero) {
  t->StartSequence(t->WaitThenMark(1, "done"));
  // Half the wait passes here, the 600 frozen frames add nothing, and the last 30 supply the other
  // half.
  Frames(30);
  engine.time().timeScale = 0;
  Frames(600);
  EXPECT_EQ(Count("done"), 0);
  engine.time().timeScale = 1;
  Frames(30);
  EXPECT_EQ(Count("done"), 1);
}

TEST_F(Sequences, StoppedThroughItsHandleItNeverResumes) {
  SequenceHandle h = t->StartSequence(t->WaitThenMark(1, "done"));
  EXPECT_TRUE(h.running());
  h.Stop();
  EXPECT_FALSE(h.running());
  Frames(120);
  EXPECT_EQ(Count("done"), 0);
}

TEST_F(Sequences, DeactivationStopsThemAndReactivationDoesNotRestart) {
  t->StartSequence(t->WaitThenMark(1, "done"));
  // No frame runs between the two calls, so deactivation itself must end the sequence.
  t->gameObject().SetActive(false);
  t->gameObject().SetActive(true);
  Frames(120);
  EXPECT_EQ(Count("done"), 0);
}

TEST_F(Sequences, ASequenceMayStopItselfAndStartSuccessors) {
  t->StartSequence(t->Chain());
  Frames(60);
  EXPECT_EQ(Count("one"), 1);
  Frames(60);
  EXPECT_EQ(Count("two"), 1);
  t->StartSequence(t->StopsSelf());
  Frames(3);
  EXPECT_EQ(Count("before"), 1);
  EXPECT_EQ(Count("after"), 0);
}

TEST_F(Sequences, DestroyingTheObjectEndsItsSequences) {
  t->StartSequence(t->WaitThenMark(1, "done"));
  Objects::Destroy(&t->gameObject());
  // Count reads through t, whose object has been destroyed, so it must not be used here.
  Frames(120);  // must neither crash nor resume
  SUCCEED();
}

TEST_F(Sequences, AnExceptionInASequenceIsReported) {
  t->StartSequence(t->Throws());
  Frames(2);
  auto errors = trace.Of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("sequence failed"), std::string::npos);
}

TEST_F(Sequences, TimeSumsScaledFrames) {
  engine.time().timeScale = 0.5f;
  // Ten frames of 0.1 s at half speed add 0.5 s of scaled and 1.0 s of unscaled time.
  Frames(10, 0.1f);
  EXPECT_NEAR(Time::time(), 0.5, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-7f);
}
