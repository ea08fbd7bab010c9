#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace flume {
namespace {

float AngleBetween(const Vec3& a, const Vec3& b) {
  const float c = std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

float MinDistance(const std::vector<Vec3>& track, const Vec3& p) {
  float best = 1e9f;
  for (const Vec3& q : track) best = std::min(best, glm::length(q - p));
  return best;
}

class PathMoverTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* rider = engine.CreateObject("Rider", nullptr);
  PathMover* mover = rider->AddComponent<PathMover>();

  GameObject* MakePath(const std::string& name, const std::vector<Vec3>& local,
                       GameObject* parent = nullptr) {
    GameObject* p = engine.CreateObject(name, parent);
    for (size_t i = 0; i < local.size(); ++i)
      engine.CreateObject("Waypoint" + std::to_string(i), p)->transform().SetLocalPosition(local[i]);
    return p;
  }
  static std::vector<Vec3> World(const GameObject* path) {
    std::vector<Vec3> out;
    for (GameObject* w : path->children()) out.push_back(w->transform().position());
    return out;
  }
  Vec3 at() const { return rider->transform().position(); }
  // Runs frames and returns the rider's position after each.
  std::vector<Vec3> Track(int frames, float dt) {
    std::vector<Vec3> out;
    for (int i = 0; i < frames; ++i) {
      engine.Frame(dt);
      out.push_back(at());
    }
    return out;
  }
  GameObject* Straight(const std::string& name, float length) {
    std::vector<Vec3> pts;
    for (float z = 0; z <= length + 1e-3f; z += 10) pts.push_back(Vec3(0, 0, z));
    return MakePath(name, pts);
  }
};

TEST_F(PathMoverTest, CarriesAtConstantArcSpeedThroughTheWaypointsFacingAlong) {
  // The path lies under a moved and turned parent: waypoints count in world space.
  GameObject* holder = engine.CreateObject("Patch", nullptr);
  holder->transform().SetLocalPosition(Vec3(100, 5, -20));
  holder->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
  GameObject* path = MakePath(
      "Path", {{0, 0, 0}, {0, 0, 10}, {4, -1, 18}, {12, -2, 22}, {22, -3, 23}, {25, -3, 23.5f}},
      holder);
  const std::vector<Vec3> waypoints = World(path);

  rider->transform().SetPosition(Vec3(-7, 0, 0));
  mover->speed = 8;
  mover->SetPath(path);
  Track(10, 1.0f / 60);
  EXPECT_EQ(at(), Vec3(-7, 0, 0));  // nothing moves before StartMoving

  mover->StartMoving();
  EXPECT_LT(glm::length(at() - waypoints[0]), 1e-4f);  // at the first waypoint at once
  const float dt = 1.0f / 60;
  std::vector<Vec3> track{at()};
  for (int i = 0; i < 240; ++i) {
    engine.Frame(dt);
    const Vec3 p = at();
    const Vec3 step = p - track.back();
    track.push_back(p);
    ASSERT_NEAR(glm::length(step), 8 * dt, 0.01f * 8 * dt) << "frame " << i;
    const Transform& t = rider->transform();
    ASSERT_LT(AngleBetween(t.forward(), step), 2.0f) << "frame " << i;
    ASSERT_NEAR(t.right().y, 0, 1e-4f) << "no roll, frame " << i;
  }
  EXPECT_NEAR(mover->distanceOnPath(), 8 * 240 * dt, 1e-3f);
  for (size_t i = 0; i < 4; ++i)  // those within the 32 units travelled
    EXPECT_LT(MinDistance(track, waypoints[i]), 0.5f * 8 * dt + 0.01f) << "waypoint " << i;
}

TEST_F(PathMoverTest, APauseBeforeTheStartHoldsUntilResumed) {
  mover->speed = 10;
  mover->SetPath(Straight("Path", 100));
  mover->Pause(0);
  mover->StartMoving();  // starting does not lift the pause
  Track(8, 0.125f);
  EXPECT_NEAR(at().z, 0, 1e-4f);
  mover->StartMoving();
  Track(2, 0.125f);
  EXPECT_NEAR(at().z, 0, 1e-4f);
  mover->Resume();
  Track(4, 0.125f);
  EXPECT_NEAR(at().z, 5, 1e-3f);
}

TEST_F(PathMoverTest, PauseResumeTimedPauseAndSpeedChange) {
  mover->speed = 10;
  mover->SetPath(Straight("Path", 100));
  mover->StartMoving();
  Track(4, 0.125f);
  EXPECT_NEAR(at().z, 5, 1e-3f);

  mover->Pause();
  Track(8, 0.125f);
  EXPECT_NEAR(at().z, 5, 1e-3f);
  EXPECT_TRUE(mover->paused());
  EXPECT_FALSE(mover->moving());
  mover->Resume();
  Track(2, 0.125f);
  EXPECT_NEAR(at().z, 7.5f, 1e-3f);

  // Holds for exactly half a second of game time, then goes on by itself.
  mover->Pause(0.5f);
  Track(4, 0.125f);
  EXPECT_NEAR(at().z, 7.5f, 1e-3f);
  EXPECT_TRUE(mover->moving());
  Track(1, 0.125f);
  EXPECT_NEAR(at().z, 8.75f, 1e-3f);
  // A timed pause that ends mid-frame moves for the rest of that frame.
  mover->Pause(0.2f);
  Track(2, 0.125f);
  EXPECT_NEAR(at().z, 9.25f, 1e-3f);

  mover->ChangeSpeed(20);
  EXPECT_EQ(mover->GetSpeed(), 20);
  Track(1, 0.125f);
  EXPECT_NEAR(at().z, 11.75f, 1e-3f);
  engine.time().timeScale = 0;  // game time stands still
  Track(4, 0.125f);
  EXPECT_NEAR(at().z, 11.75f, 1e-3f);
}

TEST_F(PathMoverTest, SetPathWhileMovingJumpsToTheNewStartAndCarriesOn) {
  mover->speed = 12;
  mover->SetPath(Straight("A", 100));
  mover->StartMoving();
  Track(10, 0.125f);
  GameObject* b = MakePath("B", {{5, 0, 0}, {15, 0, 0}, {25, 0, 0}});
  mover->SetPath(b);
  EXPECT_EQ(mover->path(), b);
  EXPECT_LT(glm::length(at() - Vec3(5, 0, 0)), 1e-4f);  // at once, before the next frame
  Track(1, 0.125f);
  EXPECT_LT(glm::length(at() - Vec3(6.5f, 0, 0)), 1e-3f);
  EXPECT_LT(AngleBetween(rider->transform().forward(), Vec3(1, 0, 0)), 0.1f);
}

TEST_F(PathMoverTest, MoveToPathJoinsFromTheCurrentPosition) {
  const float dt = 1.0f / 60;
  mover->speed = 9;
  mover->moveToPath = true;
  // Before the first start: the rider's own position begins the curve.
  rider->transform().SetPosition(Vec3(0, 0, -5));
  mover->SetPath(Straight("A", 100));
  mover->StartMoving();
  EXPECT_EQ(at(), Vec3(0, 0, -5));
  std::vector<Vec3> track = Track(120, dt);
  EXPECT_LT(MinDistance(track, Vec3(0, 0, 10)), 0.1f);

  // While moving: a path beside the rider is joined without a jump.
  GameObject* b = MakePath("B", {{3, 0, 30}, {3, 0, 40}, {3, 0, 50}, {3, 0, 60}});
  mover->SetPath(b);
  EXPECT_EQ(at(), track.back());
  Vec3 last = at();
  Vec3 lastForward = rider->transform().forward();
  std::vector<Vec3> joined;
  for (int i = 0; i < 300; ++i) {
    engine.Frame(dt);
    const Vec3 step = at() - last;
    ASSERT_NEAR(glm::length(step), 9 * dt, 0.02f * 9 * dt) << "frame " << i;
    ASSERT_LT(AngleBetween(rider->transform().forward(), lastForward), 2.0f) << "frame " << i;
    last = at();
    lastForward = rider->transform().forward();
    joined.push_back(last);
  }
  EXPECT_LT(MinDistance(joined, Vec3(3, 0, 40)), 0.1f);
  EXPECT_LT(MinDistance(joined, Vec3(3, 0, 50)), 0.1f);
}

// The rider meets the switch marker near where the next patch's path begins
// and is moved onto it with the move-to-path flag: at flash speed the motion
// stays even and never steps back, wherever exactly the switch happens.
TEST_F(PathMoverTest, SwitchNearTheNextPathStartHasNoBackwardStep) {
  const float dt = 1.0f / 60;
  for (float offset : {-2.0f, -0.1f, 0.0f, 0.2f, 3.0f}) {
    SCOPED_TRACE("switch at " + std::to_string(offset) + " from the next path's start");
    GameObject* a = Straight("A", 60);
    GameObject* b = MakePath("B", {{0, 0, 30}, {0, 0, 40}, {3, 0, 50}, {9, 0, 60}, {18, 0, 70}});
    GameObject* r = engine.CreateObject("Rider", nullptr);
    auto* m = r->AddComponent<PathMover>();
    m->moveToPath = true;
    m->speed = 30;
    m->SetPath(a);
    m->StartMoving();
    while (r->transform().position().z < 30 + offset) engine.Frame(dt);
    m->SetPath(b);
    Vec3 last = r->transform().position();
    Vec3 lastStep = r->transform().forward();
    std::vector<Vec3> track;
    for (int i = 0; i < 60; ++i) {
      engine.Frame(dt);
      const Vec3 p = r->transform().position();
      const Vec3 step = p - last;
      ASSERT_NEAR(glm::length(step), 0.5f, 0.02f) << "frame " << i;
      ASSERT_GT(step.z, 0) << "frame " << i;
      ASSERT_LT(AngleBetween(step, lastStep), 3.0f) << "frame " << i;
      last = p;
      lastStep = step;
      track.push_back(p);
    }
    EXPECT_LT(MinDistance(track, Vec3(3, 0, 50)), 0.3f);
    for (GameObject* o : {a, b, r}) Objects::Destroy(o);
  }
}

// As on the slide: each path runs 8 units past the marker that hands over the
// next path, and the next path starts back at the marker. The rider's volume
// meets the marker in the physics step after the frame step that crossed it;
// a frame step that also runs past the path's end must not stop the ride,
// nor lose the distance beyond the end.
struct SwitchOnMarker : Script {
  GameObject* next = nullptr;
  void OnTriggerEnter(GameObject& other) override {
    if (other.name() != "Switch" || !next) return;
    auto* m = gameObject().GetComponent<PathMover>();
    m->moveToPath = true;
    m->SetPath(next);
    next = nullptr;
  }
};

TEST_F(PathMoverTest, ALongFrameAcrossTheSwitchAndPastThePathEndRidesOn) {
  for (float dt : {1.0f / 60, 0.25f, 1.0f, 1.5f}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    GameObject* a = MakePath("A", {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 29}});
    GameObject* b = Straight("B", 200);
    for (GameObject* w : b->children())
      w->transform().SetPosition(w->transform().position() + Vec3(0, 0, 21));
    GameObject* marker = engine.CreateObject("Switch", nullptr);
    marker->transform().SetPosition(Vec3(0, 0, 21));
    auto* gate = marker->AddComponent<Collider>();
    gate->size = Vec3(4, 4, 0.2f);
    gate->isTrigger = true;

    GameObject* r = engine.CreateObject("Rider", nullptr);
    r->AddComponent<KinematicBody>();
    r->AddComponent<SwitchOnMarker>()->next = b;
    auto* volume = engine.CreateObject("Volume", r)->AddComponent<Collider>();
    volume->shape = VolumeShape::Sphere;
    volume->radius = 0.3f;
    auto* m = r->AddComponent<PathMover>();
    m->speed = 10;
    m->SetPath(a);
    m->StartMoving();
    ::testing::internal::CaptureStderr();
    const int frames = static_cast<int>(std::lround(6 / dt));
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m->path(), b);
    EXPECT_FALSE(m->atEnd());
    EXPECT_TRUE(m->moving());
    EXPECT_NEAR(r->transform().position().z, 10 * frames * dt, 0.05f);
    EXPECT_EQ(err.find("reached the end"), std::string::npos) << err;
    for (GameObject* o : {a, b, marker, r}) Objects::Destroy(o);
    engine.Frame(dt);
  }
}

// No marker in reach: the next path is known beforehand and taken in the
// very step that runs out of this one, once.
TEST_F(PathMoverTest, AStepPastTheEndCarriesOnAlongTheNextPathAtOnce) {
  GameObject* a = Straight("A", 20);
  GameObject* b = Straight("B", 20);
  for (GameObject* w : b->children()) w->transform().SetPosition(w->transform().position() + Vec3(0, 0, 20));
  mover->speed = 10;
  mover->moveToPath = true;
  mover->SetPath(a);
  mover->SetNextPath(b);
  mover->StartMoving();
  engine.Frame(1.5f);
  EXPECT_EQ(mover->path(), a);
  engine.Frame(1.5f);  // 30 units: 10 past the end of A
  EXPECT_EQ(mover->path(), b);
  EXPECT_EQ(mover->nextPath(), nullptr);
  EXPECT_FALSE(mover->atEnd());
  EXPECT_TRUE(mover->moving());
  EXPECT_NEAR(at().z, 30, 0.05f);
  engine.Frame(1.5f);  // B ends at 40, with nothing after it
  EXPECT_TRUE(mover->atEnd());
  EXPECT_NEAR(at().z, 40, 1e-3f);

  // A next path that is gone by then is no path: the mover stops at the end.
  GameObject* c = Straight("C", 10);
  for (GameObject* w : c->children()) w->transform().SetPosition(w->transform().position() + Vec3(0, 0, 40));
  mover->SetPath(c);
  mover->SetNextPath(a);
  Objects::Destroy(a);
  engine.Frame(0);
  engine.Frame(1.5f);
  EXPECT_TRUE(mover->atEnd());
  EXPECT_EQ(mover->path(), c);
}

// The curve is sampled as far as the mover has come: where it stands and
// which way it faces at a distance do not depend on the steps that took it
// there, bit for bit, up to the end of the path and the run onto the next.
TEST_F(PathMoverTest, PlacementDoesNotDependOnTheStepsTaken) {
  GameObject* curvy = MakePath(
      "Curvy", {{0, 0, 0}, {0, 0, 10}, {4, -1, 18}, {12, -2, 22}, {22, -3, 23}, {25, -3, 23.5f}});
  GameObject* after = Straight("After", 30);
  for (GameObject* w : after->children())
    w->transform().SetPosition(w->transform().position() + Vec3(25, -3, 23.5f));
  struct Rider {
    GameObject* object;
    PathMover* mover;
  };
  auto ride = [&](const std::string& name, bool moveToPath) {
    GameObject* o = engine.CreateObject(name, nullptr);
    o->transform().SetPosition(Vec3(-0.2f, 0.1f, -0.3f));
    auto* m = o->AddComponent<PathMover>();
    m->speed = 16;  // 16 units a second in steps of 1/64 s: sums of 0.25, exact
    m->moveToPath = moveToPath;
    m->SetPath(curvy);
    m->SetNextPath(after);
    m->StartMoving();
    return Rider{o, m};
  };
  for (bool moveToPath : {false, true}) {
    SCOPED_TRACE(moveToPath ? "joining from where it stands" : "from the first waypoint");
    const Rider small = ride("Small", moveToPath), large = ride("Large", moveToPath);
    large.mover->Pause();
    for (int step = 1; step <= 64 * 4; ++step) {
      engine.Frame(1.0f / 64);
      if (step % 32 != 0) continue;
      // Half a second of small steps, then one step as long for the other.
      small.mover->Pause();
      large.mover->Resume();
      engine.Frame(0.5f);
      large.mover->Pause();
      small.mover->Resume();
      const Transform& a = small.object->transform();
      const Transform& b = large.object->transform();
      EXPECT_EQ(a.position(), b.position()) << step;
      EXPECT_EQ(a.rotation(), b.rotation()) << step;
      EXPECT_EQ(small.mover->path(), large.mover->path()) << step;
      EXPECT_EQ(small.mover->distanceOnPath(), large.mover->distanceOnPath()) << step;
    }
    EXPECT_EQ(small.mover->path(), after);  // ran past the end of the curvy path
    Objects::Destroy(small.object);
    Objects::Destroy(large.object);
    engine.Frame(0);
  }
}

TEST_F(PathMoverTest, StopsAtTheEndWithOneDiagnostic) {
  mover->speed = 10;
  mover->SetPath(MakePath("Short", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
  mover->StartMoving();
  ::testing::internal::CaptureStderr();
  Track(10, 0.1f);
  const std::string err = ::testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t p = err.find("flume: "); p != std::string::npos; p = err.find("flume: ", p + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << err;
  EXPECT_NE(err.find("Rider"), std::string::npos) << err;
  EXPECT_TRUE(mover->atEnd());
  EXPECT_FALSE(mover->moving());
  EXPECT_LT(glm::length(at() - Vec3(0, 0, 2)), 1e-4f);
  EXPECT_NEAR(mover->distanceOnPath(), 2, 1e-4f);

  // Its object destroyed, the mover leaves the engine's list.
  Objects::Destroy(rider);
  for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
  EXPECT_EQ(engine.liveObjectCount(), 4u);  // the path and its waypoints
}

}  // namespace
}  // namespace flume
