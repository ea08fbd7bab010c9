/*
 * Drives sound sources, the debug log and the random generator through the engine fixture, and
 * checks the first two against the trace it records. Trace entries are compared by position, so
 * the order of calls in a test is part of what it expects.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

TEST_F(EngineTest, SoundSourcesReportEveryOperationAndHonourTheGlobalPause) {
  Audio::RegisterClipLength("test_blip", 0.5);
  AudioSource* src = nullptr;
  Build([&] {
    src = Objects::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = "test_blip";
  });
  src->Play();
  src->PlayOneShot("coin");
  EXPECT_TRUE(src->isPlaying());
  Audio::SetPaused(true);
  Frames(60);
  EXPECT_TRUE(src->isPlaying());  // held, not advancing
  Audio::SetPaused(false);
  Frames(31);
  // The 60 paused frames did not count towards the half-second clip; these 31 finish it.
  EXPECT_FALSE(src->isPlaying());
  src->loop = true;
  src->Play();
  Frames(120);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  std::vector<std::string> ops;
  for (auto& s : trace.Of("sound")) ops.push_back(s["op"]);
  // The clip that ran out by itself left no "stop" between "globalresume" and the second "play".
  EXPECT_EQ(ops, (std::vector<std::string>{"play", "oneshot", "globalpause", "globalresume", "play",
                                           "stop"}));
  EXPECT_EQ(trace.Of("sound")[1]["clip"], "coin");
  EXPECT_EQ(trace.Of("sound")[0]["object"], "Speaker");
}

TEST_F(EngineTest, DebugLogIsTracedEvenWhenSwitchedOff) {
  Debug::Log("Swiped UP");
  Debug::SetLogEnabled(false);
  Debug::Log("Death 角色死亡");
  Debug::SetLogEnabled(true);
  auto logs = trace.Of("log");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]["written"], true);
  EXPECT_EQ(logs[1]["written"], false);
  EXPECT_EQ(logs[1]["text"], "Death 角色死亡");
}

TEST_F(EngineTest, RandomRangesAreHalfOpenAndSeedable) {
  std::vector<int> first;
  for (int i = 0; i < 200; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    first.push_back(v);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
  // Nothing was seeded before the first 200 draws, so they match only if the engine starts as
  // though seeded with 1.
  engine.random().Seed(1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Random::Range(0, 3), first[i]);
}
