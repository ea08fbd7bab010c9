#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include "platform/Curve.h"
#include "platform/Engine.h"
#include "platform/PhysicsShapes.h"
#include "platform/Script.h"

namespace flume {

using namespace physics_detail;

// ---- components ----

void Collider::OnEnable() { gameObject().engine().physics().AddCollider(*this); }
void Collider::OnDisable() { gameObject().engine().physics().RemoveCollider(*this); }
void Collider::OnDestroy() { gameObject().engine().physics().RemoveCollider(*this); }

void KinematicBody::OnEnable() { gameObject().engine().physics().AddBody(*this); }
void KinematicBody::OnDisable() { gameObject().engine().physics().RemoveBody(*this); }
void KinematicBody::OnDestroy() { gameObject().engine().physics().RemoveBody(*this); }

void Rigidbody::OnEnable() { gameObject().engine().physics().AddRigidbody(*this); }
void Rigidbody::OnDisable() { gameObject().engine().physics().RemoveRigidbody(*this); }
void Rigidbody::OnDestroy() { gameObject().engine().physics().RemoveRigidbody(*this); }

// ---- the world ----

namespace {

constexpr double kStep = PhysicsWorld::kFixedStep;
constexpr int kMaxStepsPerFrame = 25;  // a long stall drops the rest instead of spiralling
constexpr float kMinMass = 1e-4f;

// Collision groups of the dynamics world.
constexpr int kGroupObstacle = 1;  // solid volumes not carried by a dynamic body
constexpr int kGroupDynamic = 2;   // dynamic bodies with a solid volume

btTransform MakeTransform(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

// The world orientation the renderer draws, from the world matrix. Under a
// mirrored parent this is not the product of the local rotations: the mirror
// turns the child's rotation the other way. A mirror leaves one axis flipped
// (x is rebuilt from y and z), which the symmetric volumes do not notice.
Quat DrawnRotation(const Transform& t) {
  const glm::mat3 m(t.localToWorld());
  const Vec3 y = SafeNormalize(m[1], Vec3(0));
  const Vec3 z = SafeNormalize(m[2] - y * glm::dot(m[2], y), Vec3(0));
  if (y == Vec3(0) || z == Vec3(0)) return t.rotation();  // a flattened volume
  return glm::normalize(glm::quat_cast(glm::mat3(glm::cross(y, z), y, z)));
}

Vec3 ClampLength(const Vec3& v, float max) {
  const float len = glm::length(v);
  if (!(len > max)) return v;  // also leaves a zero vector alone
  return v * (max / len);
}

}  // namespace

namespace physics_detail {
// A dynamic body and what it was built from.
struct Rigid {
  Rigidbody* component = nullptr;
  uint64_t id = 0;
  bool hasKey = false;
  bool hasCollider = false;
  ShapeKey key;
  Vec3 scale{1};
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btRigidBody> body;
  btVector3 unitInertia{1, 1, 1};
  float mass = 0;
  Vec3 offset{0};  // centre of mass from the object's origin, in its rotated frame
  uint64_t writtenVersion = 0;
  bool inWorld = false;
  int group = 0, mask = 0;
  // Forces for the next physics step: sum of forces and of point x force.
  glm::dvec3 force{0}, pointCrossForce{0};
  bool hasForce = false;
};

// When and where a body volume met a trigger in a step. A volume that
// surely overlaps the trigger at the end of the step has met it whatever the
// sweep says of when, so the sweep waits until something needs its answer:
// the order of several reports of one step, or a script asking where the
// body was (most reports never do). It reads what the step saw, kept here: a
// callback may move or remove the volumes before the question comes.
struct Meeting {
  bool known = false;
  btScalar toi = 1;
  Vec3 contact{0};  // the body object's position when the volumes met
  ShapeCache::Entry* shape = nullptr;  // both held while the meeting waits
  ShapeCache::Entry* triggerShape = nullptr;
  btTransform from, to, triggerPose;
  btVector3 fromMin, fromMax, triggerMin, triggerMax;
  btVector3 bodyFrom, bodyTo;

  void Know(btScalar t) {
    toi = t;
    contact = ToVec(bodyFrom.lerp(bodyTo, t));
    known = true;
  }
  // The same answers, in the same order, as the sweep asked at the step.
  void Resolve() {
    if (known) return;
    const btConvexShape& a = *shape->shape;
    const btConvexShape& b = *triggerShape->shape;
    const btScalar f = Sweep(a, from, to, b, triggerPose);
    if (f >= 0)
      Know(f);
    else if (AabbOverlap(fromMin, fromMax, triggerMin, triggerMax) && Overlap(a, from, b, triggerPose))
      Know(0);
    else
      Know(1);  // the end pose overlaps
  }
};

}  // namespace physics_detail

Vec3 KinematicBody::contactPosition() const {
  if (!reporting) return transform().position();
  if (reportedMeeting) {
    auto* m = static_cast<Meeting*>(reportedMeeting);
    m->Resolve();
    contactAt = m->contact;
    reportedMeeting = nullptr;
  }
  return contactAt;
}

struct PhysicsWorld::Impl {
  static constexpr size_t kNotListed = ~size_t{0};  // a volume not in triggerBoxes

  struct Volume {
    Collider* collider = nullptr;
    uint64_t id = 0;
    size_t slot = 0;  // index in volumes
    uint64_t seenVersion = 0;
    uint64_t seenEpoch = 0;
    ShapeKey key;
    ShapeDims dims;
    bool built = false;
    btConvexShape* shape = nullptr;  // shared: see ShapeCache
    ShapeCache::Entry* shapeEntry = nullptr;
    btScalar boundRadius = 0;
    btTransform pose = btTransform::getIdentity();
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
    // Kinematic body volumes: the pose at the previous step, swept from.
    btTransform prevPose = btTransform::getIdentity();
    btVector3 prevMin{0, 0, 0}, prevMax{0, 0, 0};
    bool fresh = true;  // no previous pose yet: the first step does not sweep
    uint64_t bodyId = 0;  // the kinematic body it belongs to, 0 for none
    bool rigidOwned = false;  // carried by a dynamic body
    size_t triggerSlot = kNotListed;  // its place in triggerBoxes
    std::unique_ptr<btCollisionObject> obstacle;  // in the dynamics world
    bool queued = false;  // in `moved`
    // Turned in place since its pose was placed (see TurnsInPlace): its box
    // and origin stand, its pose's rotation is brought up to date when a
    // query reads it.
    bool poseStale = false;
    Volume* nextOnObject = nullptr;  // the object's next volume (Transform::volumeList)
  };

  struct Body {
    KinematicBody* component;
    GameObject* object;
    uint64_t id;
    // The object's pose at this step and the previous one, between which its
    // volumes are swept; nothing before the first step.
    btTransform pose = btTransform::getIdentity(), prevPose = btTransform::getIdentity();
    bool fresh = true;
  };

  struct Pair {
    uint64_t bodyVolume, trigger, body;
  };

  struct Event {
    Meeting meeting;
    uint64_t bodyVolume, trigger, body;
    Ref<GameObject> bodyObject, volumeObject, triggerObject;
  };

  // Bullet dynamics. Few bodies ever touch here: small pools keep an engine
  // cheap to make (they grow from the heap when needed).
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  // The trigger volumes' boxes, for the kinematic bodies' queries. They are
  // a few dozen at most: one pass over them answers a query in fewer steps
  // than a tree would, and a volume that comes, goes or moves costs no
  // allocation and nothing to rebalance. Which triggers a query finds does
  // not depend on how they are kept (the finds are sorted by id).
  struct TriggerBox {
    btDbvtVolume box;
    Volume* volume;
  };
  std::vector<TriggerBox> triggerBoxes;

  void ListTrigger(Volume& v, const btDbvtVolume& box) {
    if (v.triggerSlot == kNotListed) {
      v.triggerSlot = triggerBoxes.size();
      triggerBoxes.push_back({box, &v});
    } else {
      triggerBoxes[v.triggerSlot].box = box;
    }
  }
  void UnlistTrigger(Volume& v) {
    if (v.triggerSlot == kNotListed) return;
    const size_t slot = v.triggerSlot;
    if (slot + 1 != triggerBoxes.size()) {
      triggerBoxes[slot] = triggerBoxes.back();
      triggerBoxes[slot].volume->triggerSlot = slot;
    }
    triggerBoxes.pop_back();
    v.triggerSlot = kNotListed;
  }

  // A removed volume's record made as a new one is (in place: no fresh
  // record to copy from).
  static void Renew(Volume& v) {
    std::destroy_at(&v);
    std::construct_at(&v);
  }

  ShapeCache shapes;  // before the volumes, which use them
  std::vector<std::unique_ptr<Volume>> volumes;
  // Records of removed volumes, for the next ones: a patch's volumes leave
  // and the next patch's come by the dozen. Removed ones wait to be made
  // anew (spareVolumes) a few at a time in the engine's housekeeping, so that
  // the frame that lays a patch takes records ready for use (freshVolumes).
  std::vector<std::unique_ptr<Volume>> spareVolumes, freshVolumes;
  static constexpr size_t kSpareVolumesKept = 256;
  std::vector<Body> bodies;
  std::vector<std::unique_ptr<Rigid>> rigids;
  std::vector<Pair> pairs;
  uint64_t nextId = 1;
  uint64_t epoch = 1;  // grows when bodies come or go: memberships are recomputed
  // Volumes to bring up to date at the next sync: new ones and those whose
  // world placement changed. Every volume is looked at only when the epoch
  // or a shape setting changed since the last sync.
  std::vector<Volume*> moved;
  uint64_t syncedEpoch = 0;
  uint64_t syncedSettingWrites = ~uint64_t{0};
  bool bodyListStale = true;  // bodyVolumes is rebuilt when volumes or memberships change
  size_t syncedThisStep = 0;
  double accumulator = 0;
  bool stepping = false;

  // Scratch, kept to avoid allocations per frame.
  std::vector<Volume*> bodyVolumes;
  std::vector<Volume*> candidates;
  std::vector<uint64_t> hits;
  std::vector<Event> events;
  std::vector<Ref<Script>> dispatchScripts;

  Impl() {
    dynamics.setGravity(btVector3(0, 0, 0));  // each body gets its own
    dynamics.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& v : volumes) Unplace(*v);
    for (auto& r : rigids)
      if (r->inWorld) dynamics.removeRigidBody(r->body.get());
  }

  // -- volumes --

  void Unplace(Volume& v) {
    UnlistTrigger(v);
    if (v.obstacle) {
      dynamics.removeCollisionObject(v.obstacle.get());
      v.obstacle.reset();
    }
    shapes.Release(v.shapeEntry);
    v.shapeEntry = nullptr;
    v.shape = nullptr;
  }

  void ErasePairsOfVolume(uint64_t id) {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const Pair& p) { return p.bodyVolume == id || p.trigger == id; }),
                pairs.end());
  }

  // The nearest kinematic body on the chain from o up (its id, 0 for none),
  // and whether a dynamic body is on it: a volume's owners, from its object.
  struct Owners {
    uint64_t body = 0;
    bool rigid = false;
    friend bool operator==(const Owners&, const Owners&) = default;
  };
  Owners OwnersAbove(const GameObject* o) const {
    Owners w;
    for (; o && !(w.body && w.rigid); o = o->parent()) {
      if (!w.body)
        for (const Body& b : bodies)
          if (b.object == o) {
            w.body = b.id;
            break;
          }
      if (!w.rigid)
        for (const auto& r : rigids)
          if (&r->component->gameObject() == o) {
            w.rigid = true;
            break;
          }
    }
    return w;
  }

  void RefreshMembership(Volume& v) {
    const Owners owners = OwnersAbove(&v.collider->gameObject());
    const uint64_t body = owners.body;
    const bool rigid = owners.rigid;
    if (body != v.bodyId) {
      bodyListStale = true;
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                 [&](const Pair& p) { return p.bodyVolume == v.id; }),
                  pairs.end());
      v.bodyId = body;
      v.fresh = true;
    }
    v.rigidOwned = rigid;
    v.seenEpoch = epoch;
  }

  void Sync(Volume& v) {
    const Transform& t = v.collider->transform();
    const ShapeKey key = ShapeKey::Of(*v.collider);
    const uint64_t version = t.worldVersion();
    const bool moved = version != v.seenVersion;
    const bool rekeyed = !v.built || !(key == v.key);
    const bool regroup = v.seenEpoch != epoch;
    if (!moved && !rekeyed && !regroup) return;

    // Ownership follows the parent chain, which changes only with a new
    // parent (or a body coming or going): both start a new epoch.
    if (regroup) {
      const uint64_t body = v.bodyId;
      const bool rigid = v.rigidOwned;
      RefreshMembership(v);
      // Standing where it stood, as it was, owned as it was: placing it again
      // would give the same pose and box. (A solid one is left to the
      // dynamics world's own update below, as it always was.)
      const bool solid = !key.isTrigger && !v.rigidOwned;
      if (!moved && !rekeyed && !solid && v.bodyId == body && v.rigidOwned == rigid) return;
    }
    v.seenVersion = version;
    v.key = key;

    const ShapeDims dims = ShapeDims::Of(key, t.lossyScale());
    const bool reshaped = !v.built || !(dims == v.dims);
    if (reshaped) {
      // The old shape may still be referenced by the obstacle: take it out first.
      if (v.obstacle) {
        dynamics.removeCollisionObject(v.obstacle.get());
        v.obstacle.reset();
      }
      ShapeCache::Entry* old = v.shapeEntry;
      v.shapeEntry = shapes.Acquire(dims);
      shapes.Release(old);
      v.shape = v.shapeEntry->shape.get();
      v.boundRadius = v.shapeEntry->boundRadius;
      v.dims = dims;
      v.built = true;
    }
    Place(v, t);

    // The trigger list. (A volume turning in place, a spinning coin, keeps
    // its box, and is not looked at here.)
    if (key.isTrigger)
      ListTrigger(v, btDbvtVolume::FromMM(v.aabbMin, v.aabbMax));
    else
      UnlistTrigger(v);

    // Solid obstacles for dynamic bodies.
    const bool obstacle = !key.isTrigger && !v.rigidOwned;
    if (obstacle) {
      if (!v.obstacle) {
        v.obstacle = std::make_unique<btCollisionObject>();
        v.obstacle->setCollisionShape(v.shape);
        v.obstacle->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        v.obstacle->setWorldTransform(v.pose);
        dynamics.addCollisionObject(v.obstacle.get(), kGroupObstacle, kGroupDynamic);
      } else {
        v.obstacle->setWorldTransform(v.pose);
        dynamics.updateSingleAabb(v.obstacle.get());
      }
    } else if (v.obstacle) {
      dynamics.removeCollisionObject(v.obstacle.get());
      v.obstacle.reset();
    }
  }

  void Place(Volume& v, const Transform& t) {
    v.pose = MakeTransform(t.TransformPoint(v.key.center), DrawnRotation(t));
    v.shape->getAabb(v.pose, v.aabbMin, v.aabbMax);
    v.poseStale = false;
  }

  // A standing trigger sphere about its object's origin (a spinning coin):
  // turning its object moves neither its centre nor its box, so the trigger
  // tree and every query but the exact ones answer as before. Volumes of a
  // kinematic or dynamic body sweep their turn, and solids are in the
  // dynamics world: those are always placed anew.
  bool TurnsInPlace(const Volume& v) const {
    return v.built && !v.queued && v.key.isTrigger && v.key.shape == VolumeShape::Sphere &&
           v.key.center == Vec3(0) && v.bodyId == 0 && !v.rigidOwned && v.seenEpoch == epoch;
  }

  // Exact queries read the pose of the step they run in, as if it had been
  // placed at the sync.
  const Volume& Posed(Volume& v) {
    if (v.poseStale) Place(v, v.collider->transform());
    return v;
  }

  void Queue(Volume& v) {
    if (v.queued) return;
    v.queued = true;
    moved.push_back(&v);
  }

  void Unqueue(Volume& v) {
    if (!v.queued) return;
    v.queued = false;
    auto it = std::find(moved.begin(), moved.end(), &v);
    if (it != moved.end()) moved.erase(it);
  }

  // Brings the volumes up to date in the order of `volumes`, as a pass over
  // all of them would: only the queued ones can have anything to do, unless
  // memberships or shape settings may have changed.
  void SyncAll() {
    const uint64_t writes = g_volumeSettingWrites.load(std::memory_order_relaxed);
    if (syncedEpoch != epoch || syncedSettingWrites != writes) {
      for (auto& v : volumes) Sync(*v);
      syncedThisStep += volumes.size();
      syncedEpoch = epoch;
      syncedSettingWrites = writes;
    } else {
      std::sort(moved.begin(), moved.end(), [](const Volume* a, const Volume* b) { return a->slot < b->slot; });
      for (Volume* v : moved) Sync(*v);
      syncedThisStep += moved.size();
    }
    for (Volume* v : moved) v->queued = false;
    moved.clear();
    if (bodyListStale) {
      bodyVolumes.clear();
      for (auto& v : volumes)
        if (v->bodyId) bodyVolumes.push_back(v.get());
      bodyListStale = false;
    }
  }

  const Body* BodyById(uint64_t id) const {
    for (const Body& b : bodies)
      if (b.id == id) return &b;
    return nullptr;
  }

  bool PairActive(uint64_t bodyVolume, uint64_t trigger) const {
    return std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
      return p.bodyVolume == bodyVolume && p.trigger == trigger;
    });
  }

  // -- trigger reports --

  // Whether v (a body volume) meets trigger t during this step; toi is the
  // fraction of v's motion at which they first touch, unless `later`: then
  // they surely touch at the end of the step, and the sweep that tells when
  // is left to the meeting (Meeting::Resolve).
  bool Meets(const Volume& v, const Volume& t, bool moved, bool active, btScalar& toi, bool& later) {
    later = false;
    const bool atEnd = AabbOverlap(v.aabbMin, v.aabbMax, t.aabbMin, t.aabbMax);
    // A capsule and a box (the rider and most triggers) have a cheap exact
    // distance; GJK, which the answers below come from, is asked only where
    // that distance is too close to the contact distance to be sure of.
    btScalar endLo = 0, endHi = 0;
    if (!moved || active) {
      // A standing or new volume, or a pair already in contact: the pose now
      // decides. A new entry found so is met at the end of the step, after
      // whatever the moving volumes swept through on the way.
      toi = 1;
      if (!atEnd) return false;
      if (CapsuleBoxDistance(*v.shape, v.pose, *t.shape, t.pose, endLo, endHi)) {
        if (endHi < kContactSlop - kSureMargin) return true;
        if (endLo > kContactSlop + kSureMargin) return false;
      }
      return Overlap(*v.shape, v.pose, *t.shape, t.pose);
    }
    // Cheap rejection: the swept bounding sphere of v against t's.
    const btVector3 a = v.prevPose.getOrigin(), b = v.pose.getOrigin();
    const btVector3 p = t.pose.getOrigin();
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    const btScalar s = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    const btScalar reach = v.boundRadius + t.boundRadius + kContactSlop;
    if ((a + ab * s - p).length2() > reach * reach) return false;
    // Overlapping at the end, the pair has met, whether the sweep below
    // finds the touch or the end pose settles it. (A sphere's overlap is
    // exact and cheap; a capsule and a box are sure of it by a margin, and
    // then cannot be apart all along either.)
    const bool sphere = v.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE ||
                        t.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    if (atEnd && (sphere ? Overlap(*v.shape, v.pose, *t.shape, t.pose)
                         : SurelyTouching(*v.shape, v.pose, *t.shape, t.pose))) {
      later = true;
      return true;
    }
    const bool capsuleBox = CapsuleBoxDistance(*v.shape, v.pose, *t.shape, t.pose, endLo, endHi);
    if (atEnd && capsuleBox && endHi < kContactSlop - kSureMargin) {
      later = true;
      return true;
    }
    if (capsuleBox && ApartAllAlong(v, t, endLo)) return false;

    const btScalar f = Sweep(*v.shape, v.prevPose, v.pose, *t.shape, t.pose);
    if (f >= 0) {
      toi = f;
      return true;
    }
    // The sweep gives nothing when it starts inside and moves away, or when it
    // cannot converge: the two end poses settle those cases.
    if (AabbOverlap(v.prevMin, v.prevMax, t.aabbMin, t.aabbMax) &&
        Overlap(*v.shape, v.prevPose, *t.shape, t.pose)) {
      toi = 0;
      return true;
    }
    if (atEnd && Overlap(*v.shape, v.pose, *t.shape, t.pose)) {
      toi = 1;
      return true;
    }
    return false;
  }

  // Whether body volume v stays clear of trigger t all along its motion of
  // this step, by a margin: then neither the sweep nor the end poses meet,
  // whatever GJK makes of them. endLo is the least distance at the end pose.
  static bool ApartAllAlong(const Volume& v, const Volume& t, btScalar endLo) {
    btScalar startLo, startHi;
    if (!CapsuleBoxDistance(*v.shape, v.prevPose, *t.shape, t.pose, startLo, startHi)) return false;
    // The motion the sweep follows, and how fast any point of v can close in
    // along it.
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(v.prevPose, v.pose, 1, linear, angular);
    const btScalar closing = linear.length() + angular.length() * v.shape->getAngularMotionDisc();
    const btScalar least = btScalar(0.5) * (startLo + endLo - closing);
    const btScalar clear = kContactSlop + kSureMargin;
    return startLo > clear && endLo > clear && least > clear;
  }

  void Detect() {
    events.clear();
    for (Body& b : bodies) {
      const Transform& t = b.object->transform();
      b.pose = MakeTransform(t.position(), DrawnRotation(t));
      if (b.fresh) b.prevPose = b.pose;
    }
    for (Volume* vp : bodyVolumes) {
      Volume& v = *vp;
      if (v.fresh) {
        // A volume switched on since the last step (a power-up's field) was
        // there for the part of the body's motion since then: it sweeps
        // along with the body. On a new body it starts where it stands.
        const Body* body = BodyById(v.bodyId);
        v.prevPose = body && !body->fresh ? body->prevPose * body->pose.inverse() * v.pose : v.pose;
        v.shape->getAabb(v.prevPose, v.prevMin, v.prevMax);
      }
      const bool moved = !SamePose(v.prevPose, v.pose);

      // Everything the volume can reach between its two poses.
      btVector3 lo = v.aabbMin, hi = v.aabbMax;
      lo.setMin(v.prevMin);
      hi.setMax(v.prevMax);
      if (moved && v.prevPose.getBasis() != v.pose.getBasis()) {
        const btVector3 r(v.boundRadius, v.boundRadius, v.boundRadius);
        for (const btTransform* tr : {&v.prevPose, &v.pose}) {
          lo.setMin(tr->getOrigin() - r);
          hi.setMax(tr->getOrigin() + r);
        }
      }
      candidates.clear();
      const btDbvtVolume reach = btDbvtVolume::FromMM(lo, hi);
      for (const TriggerBox& t : triggerBoxes)
        if (Intersect(t.box, reach)) candidates.push_back(t.volume);
      std::sort(candidates.begin(), candidates.end(),
                [](const Volume* a, const Volume* b) { return a->id < b->id; });

      hits.clear();
      for (Volume* tp : candidates) {
        if (tp->bodyId == v.bodyId) continue;  // the body's own volumes
        const Volume& t = Posed(*tp);
        const bool active = PairActive(v.id, t.id);
        btScalar toi = 0;
        bool later = false;
        if (!Meets(v, t, moved, active, toi, later)) continue;
        hits.push_back(t.id);
        if (!active) {
          pairs.push_back({v.id, t.id, v.bodyId});
          const Body* body = BodyById(v.bodyId);
          Event& e = events.emplace_back();
          e.bodyVolume = v.id;
          e.trigger = t.id;
          e.body = v.bodyId;
          e.bodyObject = Ref<GameObject>(body->object);
          e.volumeObject = Ref<GameObject>(&v.collider->gameObject());
          e.triggerObject = Ref<GameObject>(&t.collider->gameObject());
          Meeting& m = e.meeting;
          m.bodyFrom = body->prevPose.getOrigin();
          m.bodyTo = body->pose.getOrigin();
          if (!later) {
            m.Know(toi);
          } else {
            m.shape = v.shapeEntry;
            m.triggerShape = t.shapeEntry;
            shapes.Retain(m.shape);
            shapes.Retain(m.triggerShape);
            m.from = v.prevPose;
            m.to = v.pose;
            m.triggerPose = t.pose;
            m.fromMin = v.prevMin;
            m.fromMax = v.prevMax;
            m.triggerMin = t.aabbMin;
            m.triggerMax = t.aabbMax;
          }
        }
      }
      // Pairs of this volume that no longer touch have separated.
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                 [&](const Pair& p) {
                                   return p.bodyVolume == v.id &&
                                          std::find(hits.begin(), hits.end(), p.trigger) ==
                                              hits.end();
                                 }),
                  pairs.end());

      v.prevPose = v.pose;
      v.prevMin = v.aabbMin;
      v.prevMax = v.aabbMax;
      v.fresh = false;
    }
    for (Body& b : bodies) {
      b.prevPose = b.pose;
      b.fresh = false;
    }
    // Reports in the order the volumes were met along the motion.
    if (events.size() > 1) {
      for (Event& e : events) e.meeting.Resolve();
      std::stable_sort(events.begin(), events.end(),
                       [](const Event& a, const Event& b) { return a.meeting.toi < b.meeting.toi; });
    }
  }

  // Lets go of the shapes a meeting kept for its sweep.
  void LetGo(Meeting& m) {
    shapes.Release(m.shape);
    shapes.Release(m.triggerShape);
    m.shape = m.triggerShape = nullptr;
  }

  static bool Usable(const GameObject* o) {
    return o && o->activeInHierarchy() && !o->destroyRequested();
  }

  void Dispatch() {
    // Callbacks may destroy, deactivate or create anything: work from a copy
    // and look everything up again before each call.
    auto list = std::move(events);
    events.clear();
    std::vector<Ref<Script>>& scripts = dispatchScripts;
    for (Event& e : list) {
      if (!PairActive(e.bodyVolume, e.trigger) || !BodyById(e.body)) continue;
      GameObject* bodyObj = e.bodyObject.get();
      auto usable = [&] {
        return Usable(e.bodyObject.get()) && Usable(e.volumeObject.get()) &&
               Usable(e.triggerObject.get());
      };
      if (!usable()) continue;
      scripts.clear();
      bodyObj->GetComponents<Script>(scripts);
      for (const Ref<Script>& ref : scripts) {
        Script* s = ref.get();
        if (!s || !usable()) continue;
        bodyObj = e.bodyObject.get();
        GameObject* other = e.triggerObject.get();
        if (!bodyObj->HasLiveComponent(*s)) continue;
        auto reporting = [&](bool on) {
          if (const Body* b = BodyById(e.body)) {
            b->component->reporting = on;
            b->component->reportedMeeting = on ? &e.meeting : nullptr;
            if (e.meeting.known) b->component->contactAt = e.meeting.contact;
          }
        };
        reporting(true);
        bodyObj->engine().Guard(*s, "OnTriggerEnter", [&] { s->OnTriggerEnter(*other); });
        reporting(false);
      }
    }
    for (Event& e : list) LetGo(e.meeting);
    scripts.clear();
    // The list's storage serves the next step's reports.
    list.clear();
    if (events.capacity() == 0) events.swap(list);
  }

  // -- dynamic bodies --

  // The shape, mass and centre of mass of r from its object's first volume.
  void Rebuild(Rigid& r, Collider* c, const Vec3& scale) {
    if (r.inWorld) {
      dynamics.removeRigidBody(r.body.get());
      r.inWorld = false;
    }
    r.hasKey = true;
    r.hasCollider = c != nullptr;
    r.key = c ? ShapeKey::Of(*c) : ShapeKey{};
    r.scale = scale;
    if (c) {
      r.shape = MakeShape(ShapeDims::Of(r.key, scale));
    } else {
      const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z), 1e-4f});
      r.shape = std::make_unique<btSphereShape>(0.5f * s);
    }
    r.shape->calculateLocalInertia(1, r.unitInertia);
    r.mass = std::max(kMinMass, r.component->mass);

    const Transform& t = r.component->transform();
    const Quat rot = t.rotation();
    const Vec3 origin = t.position();
    const Vec3 com = c ? t.TransformPoint(r.key.center) : origin;
    r.offset = glm::inverse(rot) * (com - origin);

    if (!r.body) {
      btRigidBody::btRigidBodyConstructionInfo info(r.mass, nullptr, r.shape.get(),
                                                     r.unitInertia * r.mass);
      info.m_linearDamping = 0;
      info.m_angularDamping = 0;
      info.m_friction = 0.5f;
      r.body = std::make_unique<btRigidBody>(info);
      r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      r.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      r.body->setCollisionShape(r.shape.get());
      r.body->setMassProps(r.mass, r.unitInertia * r.mass);
    }
    r.body->setCenterOfMassTransform(MakeTransform(com, rot));
    r.body->updateInertiaTensor();
    r.writtenVersion = t.worldVersion();

    // Only a solid volume makes contact; trigger volumes pass through everything.
    const bool solid = c && !r.key.isTrigger;
    r.group = kGroupDynamic;
    r.mask = solid ? (kGroupObstacle | kGroupDynamic) : 0;
    if (!solid)
      r.body->setCollisionFlags(r.body->getCollisionFlags() |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    else
      r.body->setCollisionFlags(r.body->getCollisionFlags() &
                                ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    dynamics.addRigidBody(r.body.get(), r.group, r.mask);
    r.inWorld = true;
  }

  // Brings r up to date with its component before the physics steps.
  void Prepare(Rigid& r, const Vec3& gravity) {
    Rigidbody& rb = *r.component;
    const Transform& t = rb.transform();
    Collider* c = rb.gameObject().GetComponent<Collider>();
    const Vec3 scale = t.lossyScale();
    const bool keyChanged = !r.hasKey || r.hasCollider != (c != nullptr) ||
                            (c && !(ShapeKey::Of(*c) == r.key)) || scale != r.scale;
    if (keyChanged) {
      Rebuild(r, c, scale);
    } else if (t.worldVersion() != r.writtenVersion) {
      // Moved from outside (a script, a parent): the body follows.
      const Vec3 com = c ? t.TransformPoint(r.key.center) : t.position();
      r.body->setCenterOfMassTransform(MakeTransform(com, t.rotation()));
      r.writtenVersion = t.worldVersion();
    }
    const float mass = std::max(kMinMass, rb.mass);
    if (mass != r.mass) {
      r.mass = mass;
      r.body->setMassProps(mass, r.unitInertia * mass);
      r.body->updateInertiaTensor();
    }
    r.body->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    const btScalar factor = rb.constrained ? 0 : 1;
    r.body->setLinearFactor(btVector3(factor, factor, factor));
    r.body->setAngularFactor(factor);
    if (rb.constrained) {
      rb.velocity = Vec3(0);
      rb.angularVelocity = Vec3(0);
      r.hasForce = false;
      r.force = r.pointCrossForce = glm::dvec3(0);
    }
    rb.angularVelocity = ClampLength(rb.angularVelocity, kMaxAngularSpeed);
    r.body->setLinearVelocity(ToBt(rb.velocity));
    r.body->setAngularVelocity(ToBt(rb.angularVelocity));
  }

  static void CapSpin(Rigid& r) {
    const btVector3 w = r.body->getAngularVelocity();
    const btScalar len = w.length();
    if (len > kMaxAngularSpeed) r.body->setAngularVelocity(w * (kMaxAngularSpeed / len));
  }

  void StepDynamics(float dt, const Vec3& gravity) {
    accumulator += dt;
    int steps = 0;
    while (accumulator + 1e-7 >= kStep && steps < kMaxStepsPerFrame) {
      accumulator -= kStep;
      ++steps;
    }
    if (steps == kMaxStepsPerFrame || accumulator < 0) accumulator = 0;
    if (steps == 0 || rigids.empty()) return;

    for (auto& r : rigids) Prepare(*r, gravity);
    for (int i = 0; i < steps; ++i) {
      for (auto& r : rigids) {
        if (r->hasForce) {
          // Acts for this one step: an impulse of force x step, linear and angular.
          const btVector3 com = r->body->getCenterOfMassPosition();
          const glm::dvec3 torque = r->pointCrossForce - glm::cross(glm::dvec3(com.x(), com.y(), com.z()), r->force);
          r->body->applyCentralImpulse(ToBt(Vec3(r->force * kStep)));
          r->body->applyTorqueImpulse(ToBt(Vec3(torque * kStep)));
          r->hasForce = false;
          r->force = r->pointCrossForce = glm::dvec3(0);
        }
        CapSpin(*r);
      }
      dynamics.stepSimulation(btScalar(kStep), 0, btScalar(kStep));
      for (auto& r : rigids) CapSpin(*r);
    }
    for (auto& r : rigids) {
      Rigidbody& rb = *r->component;
      rb.velocity = ToVec(r->body->getLinearVelocity());
      rb.angularVelocity = ToVec(r->body->getAngularVelocity());
      if (rb.constrained) continue;
      const btTransform& tr = r->body->getCenterOfMassTransform();
      const Quat rot = glm::normalize(ToQuat(tr.getRotation()));
      Transform& t = rb.transform();
      t.SetPosition(ToVec(tr.getOrigin()) - rot * r->offset);
      t.SetRotation(rot);
      r->writtenVersion = t.worldVersion();
    }
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.physicsHandle) return;
  std::unique_ptr<Impl::Volume> v;
  if (!impl_->freshVolumes.empty()) {
    v = std::move(impl_->freshVolumes.back());
    impl_->freshVolumes.pop_back();
  } else if (impl_->spareVolumes.empty()) {
    v = std::make_unique<Impl::Volume>();
  } else {
    v = std::move(impl_->spareVolumes.back());
    impl_->spareVolumes.pop_back();
    impl_->Renew(*v);
  }
  v->collider = &c;
  v->id = impl_->nextId++;
  v->slot = impl_->volumes.size();
  c.physicsHandle = v.get();
  impl_->Queue(*v);
  void*& onObject = c.transform().volumeList();
  v->nextOnObject = static_cast<Impl::Volume*>(onObject);
  onObject = v.get();
  impl_->volumes.push_back(std::move(v));
  impl_->bodyListStale = true;
}

size_t PhysicsWorld::RenewSpareVolumes(size_t budget) {
  size_t n = 0;
  for (; n < budget && !impl_->spareVolumes.empty(); ++n) {
    std::unique_ptr<Impl::Volume> v = std::move(impl_->spareVolumes.back());
    impl_->spareVolumes.pop_back();
    impl_->Renew(*v);
    impl_->freshVolumes.push_back(std::move(v));
  }
  return n;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  auto* v = static_cast<Impl::Volume*>(c.physicsHandle);
  if (!v) return;
  c.physicsHandle = nullptr;
  void*& onObject = c.transform().volumeList();
  if (onObject == v) {
    onObject = v->nextOnObject;
  } else {
    for (auto* x = static_cast<Impl::Volume*>(onObject); x; x = x->nextOnObject)
      if (x->nextOnObject == v) {
        x->nextOnObject = v->nextOnObject;
        break;
      }
  }
  impl_->Unqueue(*v);
  impl_->bodyListStale = true;
  impl_->ErasePairsOfVolume(v->id);
  impl_->Unplace(*v);
  auto& list = impl_->volumes;
  const size_t slot = v->slot;
  if (slot + 1 != list.size()) {
    std::swap(list[slot], list.back());
    list[slot]->slot = slot;
  }
  if (impl_->spareVolumes.size() + impl_->freshVolumes.size() < Impl::kSpareVolumesKept)
    impl_->spareVolumes.push_back(std::move(list.back()));
  list.pop_back();  // frees v unless kept
}

void PhysicsWorld::AddBody(KinematicBody& b) {
  for (const auto& x : impl_->bodies)
    if (x.component == &b) return;
  impl_->bodies.push_back({&b, &b.gameObject(), impl_->nextId++});
  ++impl_->epoch;
}

void PhysicsWorld::RemoveBody(KinematicBody& b) {
  auto& list = impl_->bodies;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.component == &b; });
  if (it == list.end()) return;
  const uint64_t id = it->id;
  // Leaving during its own report: what it was told stays with it.
  if (b.reportedMeeting) {
    auto* m = static_cast<Meeting*>(b.reportedMeeting);
    m->Resolve();
    b.contactAt = m->contact;
    b.reportedMeeting = nullptr;
  }
  list.erase(it);
  auto& pairs = impl_->pairs;
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.body == id; }),
              pairs.end());
  ++impl_->epoch;
}

void PhysicsWorld::AddRigidbody(Rigidbody& r) {
  if (r.physicsHandle) return;
  auto rec = std::make_unique<Rigid>();
  rec->component = &r;
  rec->id = impl_->nextId++;
  r.physicsHandle = rec.get();
  Rigid& ref = *rec;
  impl_->rigids.push_back(std::move(rec));
  impl_->Rebuild(ref, r.gameObject().GetComponent<Collider>(), r.transform().lossyScale());
  ++impl_->epoch;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& r) {
  auto* rec = static_cast<Rigid*>(r.physicsHandle);
  if (!rec) return;
  r.physicsHandle = nullptr;
  if (rec->inWorld) impl_->dynamics.removeRigidBody(rec->body.get());
  auto& list = impl_->rigids;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == rec; }),
             list.end());
  ++impl_->epoch;
}

void PhysicsWorld::OnHierarchyChanged(const GameObject* from, const GameObject* to) {
  if (!(impl_->OwnersAbove(from) == impl_->OwnersAbove(to))) ++impl_->epoch;
}

size_t PhysicsWorld::volumesSyncedLastStep() const { return impl_->syncedThisStep; }

bool PhysicsWorld::OnVolumesMoved(void* volumeList, bool turnedInPlace) {
  bool leftOut = false;
  for (auto* v = static_cast<Impl::Volume*>(volumeList); v; v = v->nextOnObject) {
    if (turnedInPlace && impl_->TurnsInPlace(*v)) {
      v->poseStale = true;
      leftOut = true;
    } else {
      impl_->Queue(*v);
    }
  }
  return leftOut;
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint) {
  auto* rec = static_cast<Rigid*>(physicsHandle);
  if (!rec) return;  // not in the world while inactive
  const glm::dvec3 f(force), p(worldPoint);
  rec->force += f;
  rec->pointCrossForce += glm::cross(p, f);
  rec->hasForce = true;
}

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  // Game time standing still stops the physics, trigger reports included.
  if (!(dt > 0) || w.stepping) return;
  w.stepping = true;
  w.syncedThisStep = 0;
  w.SyncAll();  // poses set by last frame's movers and scripts
  const bool dynamic = !w.rigids.empty();
  w.StepDynamics(dt, gravity);
  if (dynamic) w.SyncAll();  // dynamic bodies moved their volumes
  w.Detect();
  w.Dispatch();
  w.stepping = false;
}

}  // namespace flume
