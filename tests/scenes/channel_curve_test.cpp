// The channel is swept along a thinned copy of the rider's curve: the copy
// must stay on the curve, keep its ends (where patches join) and still drop
// the rows that straight runs do not need.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/Meshes.h"

namespace flume {
namespace {

float DistanceToPolyline(const Vec3& p, const std::vector<Vec3>& line) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec3 ab = line[i + 1] - line[i];
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - line[i], ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(p - (line[i] + ab * t)));
  }
  return best;
}

struct ThinCase {
  const char* name;
  std::vector<Vec3> waypoints;
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const ThinCase& c, std::ostream* os) { *os << c.name; }

class ThinCurveTest : public ::testing::TestWithParam<ThinCase> {};

TEST_P(ThinCurveTest, StaysOnTheCurveAndKeepsItsEnds) {
  const float tolerance = 0.01f, maxTurn = 2.5f, maxSpan = 4.0f;
  const meshes::CurveSamples dense = meshes::SampleCurve(GetParam().waypoints, 1.0f);
  const meshes::CurveSamples thin = meshes::ThinCurve(dense, tolerance, maxTurn, maxSpan);
  ASSERT_GE(thin.points.size(), 2u);
  ASSERT_EQ(thin.points.size(), thin.tangents.size());
  ASSERT_EQ(thin.points.size(), thin.distance.size());
  EXPECT_EQ(thin.points.front(), dense.points.front());
  EXPECT_EQ(thin.points.back(), dense.points.back());
  EXPECT_EQ(thin.tangents.back(), dense.tangents.back());
  EXPECT_FLOAT_EQ(thin.distance.back(), dense.distance.back());
  for (const Vec3& p : dense.points) EXPECT_LE(DistanceToPolyline(p, thin.points), tolerance * 1.001f);
  for (size_t i = 0; i + 1 < thin.points.size(); ++i) {
    EXPECT_LE(thin.distance[i + 1] - thin.distance[i], maxSpan * 1.0001f) << "row " << i;
    // Where rows were dropped between two kept ones, the tangent turns little
    // over the gap; neighbours of the dense curve are kept however sharp the bend.
    const auto dropped = std::count_if(dense.distance.begin(), dense.distance.end(), [&](float d) {
      return d > thin.distance[i] && d < thin.distance[i + 1];
    });
    if (dropped > 0) {
      EXPECT_GE(glm::dot(thin.tangents[i], thin.tangents[i + 1]), std::cos(glm::radians(maxTurn)) - 1e-5f)
          << "row " << i;
    }
  }
  EXPECT_LT(thin.points.size(), dense.points.size());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ThinCurveTest,
    ::testing::Values(
        ThinCase{"Straight", {Vec3(0, 0, 0), Vec3(0, 0, 35), Vec3(0, 0, 70)}},
        ThinCase{"SBend", {Vec3(0, 0, 0), Vec3(0, 0, 20), Vec3(6, 0, 42), Vec3(12, 0, 64), Vec3(12, 0, 84)}},
        ThinCase{"Drop", {Vec3(0, 0, 0), Vec3(0, 0, 20), Vec3(0, -5, 35), Vec3(0, -10, 50), Vec3(0, -10, 72)}},
        ThinCase{"Hairpin", {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(8, 0, 14), Vec3(8, 0, 4)}}),
    [](const ::testing::TestParamInfo<ThinCase>& info) { return std::string(info.param.name); });

TEST(ThinCurve, AStraightRunKeepsOneRowPerSpan) {
  const meshes::CurveSamples dense = meshes::SampleCurve({Vec3(0), Vec3(0, 0, 40)}, 1.0f);
  const meshes::CurveSamples thin = meshes::ThinCurve(dense, 0.01f, 2.5f, 4.0f);
  EXPECT_EQ(dense.points.size(), 41u);
  EXPECT_EQ(thin.points.size(), 11u);  // every 4 units
}

TEST(ThinCurve, TooFewSamplesToThinComeBackAsTheyAre) {
  const meshes::CurveSamples one = meshes::SampleCurve({Vec3(1, 2, 3)}, 1.0f);
  EXPECT_EQ(meshes::ThinCurve(one, 0.01f, 2.5f, 4.0f).points, one.points);
  const meshes::CurveSamples none = meshes::SampleCurve({}, 1.0f);
  EXPECT_TRUE(meshes::ThinCurve(none, 0.01f, 2.5f, 4.0f).points.empty());
}

}  // namespace
}  // namespace flume
