#pragma once
// Carries its object along a smooth curve through a path's waypoints (the
// path object's children, in order) at `speed` units of arc length per second
// of game time, facing along the curve.

#include <optional>
#include <vector>

#include "platform/Curve.h"
#include "platform/GameObject.h"

namespace flume {

class PathMover : public Component {
 public:
  float speed = 8;
  bool moveToPath = false;  // join a new path from the current position

  void StartMoving();
  // Pauses; 0 means until Resume, otherwise for that many seconds of game time.
  void Pause(float seconds = 0);
  void Resume();
  void ChangeSpeed(float newSpeed) { speed = newSpeed; }
  float GetSpeed() const { return speed; }
  // Sets the path; while moving, or stopped at the end of the last path it
  // was moving on, it continues on the new path at once.
  void SetPath(GameObject* path);
  GameObject* path() const { return path_.get(); }
  // The path that follows this one. A step that runs past the end carries on
  // along it at once, with the distance left over, as SetPath would; a long
  // frame can pass the end before whatever hands over the next path sees it.
  // Taken once; SetPath drops it.
  void SetNextPath(GameObject* next) { next_ = Ref<GameObject>(next); }
  GameObject* nextPath() const { return next_.get(); }

  bool moving() const { return moving_ && !paused_; }
  bool paused() const { return paused_; }
  bool atEnd() const { return atEnd_; }
  float distanceOnPath() const { return distance_; }

  // Advances by dt seconds of game time; the engine calls it once a frame.
  void Advance(float dt);
  void Awake() override;
  void OnDestroy() override;

 private:
  void BuildCurve(bool fromCurrentPosition);
  // The curve is sampled as far as it is travelled: far enough that PointAt
  // answers for `distance` as if the whole curve were there.
  void SampleTo(float distance);
  void SampleOne();
  Vec3 PointAt(float distance, Vec3* tangent) const;
  void Place();
  void Travel(float arc);  // moves on by that much arc length, stopping at the end

  Ref<GameObject> path_;
  Ref<GameObject> next_;
  std::vector<Vec3> waypoints_;   // the path's waypoints in world space, taken by SetPath
  std::vector<Vec3> points_;      // control points in world space
  std::vector<float> cumulative_; // arc length at each sample
  std::vector<Vec3> samples_;     // densely sampled curve
  std::vector<Vec3> tangents_;    // unit tangent at each sample (the last one
                                  // once the sample after it is there)
  // Sampling under way: the phantom end points, the heading the curve set
  // off with, and the next sample's segment and place in it.
  Vec3 before_{0}, after_{0}, curveHeading_{0, 0, 1};
  size_t segment_ = 0;
  std::optional<CatmullRomSegment> segmentCurve_;  // of segment_, once begun
  int segmentSample_ = 0;
  int segmentSamples_ = 0;
  bool sampled_ = true;           // every sample is there
  Vec3 heading_{0, 0, 1};         // direction of travel at the last placement
  bool placed_ = false;           // heading_ comes from a placement
  bool curveDirty_ = false;       // SetPath before StartMoving: build when starting
  float distance_ = 0;
  float pauseLeft_ = 0;
  bool moving_ = false;
  bool paused_ = false;
  bool atEnd_ = false;       // ran out of path while moving; a new path carries on
  bool endReported_ = false;
  float overrun_ = 0;        // the part of the last step beyond the end
};

}  // namespace flume
