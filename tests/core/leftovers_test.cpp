// Development leftovers that are still attached in scene data.

#include "Fixtures.h"
#include "core/NewBehaviourScript.h"
#include "core/Test.h"
#include "core/Test2.h"
#include "core/TestCompression.h"

namespace flume::testing::runcore {
namespace {

using LeftoversTest = CoreTest;

// Test takes its position during Build, with no frame run, while Test2 waits for its first frame.
// The other two scripts are attached just to show that they run without logging errors.
TEST_F(LeftoversTest, TestPlacesWhenCreatedAndTest2BeforeItsFirstFrame) {
  GameObject *a = nullptr, *b = nullptr, *later = nullptr;
  Build([&] {
    a = Objects::Create("A");
    a->AddComponent<flume::Test>();
    b = Objects::Create("B");
    b->AddComponent<flume::Test2>();
    later = Objects::Create("Later");
    later->AddComponent<flume::Test>();
    // Switched off inside the same Build that adds the component, so the object has never been
    // active and Test has not placed it yet.
    later->SetActive(false);
    Objects::Create("C")->AddComponent<TestCompression>();
    Objects::Create("D")->AddComponent<NewBehaviourScript>();
  });
  EXPECT_EQ(a->transform().localPosition(), Vec3(-0.028203f, -1.139f, -0.087f));
  EXPECT_EQ(b->transform().localPosition(), Vec3(0));  // not before its first frame
  EXPECT_EQ(later->transform().localPosition(), Vec3(0));
  Frame();
  EXPECT_EQ(b->transform().localPosition(), Vec3(0, -1.2f, 0));
  later->SetActive(true);  // created means first active
  EXPECT_EQ(later->transform().localPosition(), Vec3(-0.028203f, -1.139f, -0.087f));
  Frames(3);
  // Covers all five objects, over four frames in total.
  EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace flume::testing::runcore
