#pragma once
// Procedural low-poly meshes for the scene data. Every mesh is built once and
// cached: asking again for the same shape (same parameters or the same key)
// returns the same shared mesh, so instantiating a template builds no geometry.
//
// Conventions: positions in the object's local space (x right, y up, z
// forward); triangles are wound so that cross(b - a, c - a) points along the
// outward normal; uvs in texture repeats; per-vertex colours are optional
// tints (white where a mesh has none).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Render.h"

namespace flume::meshes {

using MeshPtr = std::shared_ptr<const Mesh>;

// The cache: builds `build()` the first time `key` is asked for.
MeshPtr Cached(const std::string& key, const std::function<Mesh()>& build);
// Number of distinct meshes built so far (for tests: a spawn must not grow it).
size_t CacheSize();

// Unit primitives, centred on the origin; scale them with the transform.
MeshPtr Box();       // 1 x 1 x 1
MeshPtr Sphere();    // diameter 1, low-poly
MeshPtr Pebble();    // diameter 1, a coarser sphere for small scenery seen from afar
MeshPtr Cylinder();  // diameter 1, height 1, along y
MeshPtr Pole();      // the same with fewer sides, for thin scenery such as palm trunks
MeshPtr Cone();      // base diameter 1 at y = -0.5, apex at y = +0.5
MeshPtr QuadUp();    // 1 x 1 in the x-z plane, facing +y
MeshPtr QuadFront(); // 1 x 1 in the x-y plane, facing -z (towards a camera behind it)

// Shapes whose proportions matter (caps, rings), cached by their parameters.
MeshPtr Capsule(float radius, float height);  // along y, height includes the caps
// A ring lying in the x-z plane around the y axis (the rider's tube).
MeshPtr Torus(float majorRadius, float minorRadius, int segments = 20, int sides = 10);
// A coin: a thick disc facing -z/+z with a raised rim.
MeshPtr Coin(float radius, float thickness);
// A lumpy low-poly rock of diameter about 1; different seeds, different rocks.
MeshPtr Rock(int seed);
// A palm frond: a bent, tapered leaf along +z, about 1 long.
MeshPtr Frond();

// Cross-section of the slide's water channel, in the path's frame (x across,
// y up from the water line at the path).
struct ChannelProfile {
  float halfWidth = 2.5f;     // inner half width at the top of the walls
  float bottom = -0.18f;      // inner floor below the water line
  float wallTop = 1.45f;      // height of the walls' top above the water line
  float thickness = 0.16f;    // shell thickness
  float waterHalfWidth = 1.9f;  // the water strip's half width at the water line
  float waterLift = 0.0f;     // water strip height above the path
};

// The channel swept along a waypoint path: the curve through the waypoints is
// the same smooth curve the path mover follows (centripetal Catmull-Rom with
// straight extensions at both ends). `key` names the cache entry (one per
// patch template).
struct ChannelMeshes {
  // Inner surface, rims and outside, tinted by vertex colours, in pieces of
  // about kChannelPieceLength along the path so the renderer can skip the
  // pieces behind the camera.
  std::vector<MeshPtr> shell;
  MeshPtr water;  // the water strip, on its own renderer so its texture can scroll
};
inline constexpr float kChannelPieceLength = 12;
ChannelMeshes Channel(const std::string& key, const std::vector<Vec3>& waypoints,
                      const ChannelProfile& profile = {});

// The curve through waypoints as the path mover builds it, densely sampled:
// points and unit tangents, every `spacing` units of chord or finer.
struct CurveSamples {
  std::vector<Vec3> points;
  std::vector<Vec3> tangents;
  std::vector<float> distance;  // arc length at each point
};
CurveSamples SampleCurve(const std::vector<Vec3>& waypoints, float spacing = 0.5f);

// The same curve with the samples that add nothing dropped: a kept sample's
// neighbours are joined by a straight chord that no dropped sample strays
// from by more than `tolerance`, along which the tangent turns by at most
// `maxTurnDegrees`, and that spans at most `maxSpan`. The ends are kept.
CurveSamples ThinCurve(const CurveSamples& dense, float tolerance, float maxTurnDegrees, float maxSpan);

// A ground quad with four corners given explicitly (for sloping, skewed
// ground under a patch), facing up; uv repeats every `tile` units.
MeshPtr GroundQuad(const std::string& key, Vec3 nearLeft, Vec3 nearRight, Vec3 farLeft,
                   Vec3 farRight, float tile);

}  // namespace flume::meshes
