/*
 * Compares flume's math functions with the C library's and with known results. Arguments come from
 * a seeded generator or from tables of edge cases, and each goes to both implementations.
 * ExpectClose judges most pairs by relative error, while separate checks cover what a tolerance
 * cannot see, such as the sign of a zero or exact bits. Fixed seeds repeat the same arguments in
 * each run, so a failure can be reproduced.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "platform/PortableMath.h"
#include "platform/Random.h"

using namespace flume;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

// Within a few units in the last place of the C library's result (which is
// itself within about one of the true value).
void ExpectClose(double ours, double ref, const char* what, double arg, double ulps = 4) {
  // An infinite ref would make the tolerance below infinite, which accepts any finite result, so
  // infinities need exact equality and NaN needs its own test.
  if (std::isnan(ref) || std::isinf(ref)) {
    EXPECT_EQ(std::isnan(ours), std::isnan(ref)) << what << "(" << arg << ")";
    if (std::isinf(ref)) {
      EXPECT_EQ(ours, ref) << what << "(" << arg << ")";
    }
    return;
  }
  // The tolerance scales with ref: at ref = 1 and 4 ulps it is about 8.9e-16. The tiny 1e-300 term
  // keeps it above zero when ref is 0.
  const double tolerance = ulps * std::numeric_limits<double>::epsilon() * std::fabs(ref) + 1e-300;
  EXPECT_NEAR(ours, ref, tolerance) << what << "(" << arg << ")";
}

}  // namespace

TEST(PortableMath, AgreesWithTheCLibraryOverTheRangesThatMatter) {
  using Fn = std::function<double(double)>;
  // Arguments spread evenly (u in [-1, 1] scaled) and spread over magnitudes (2^(k u)).
  const Fn even = [](double u) { return u; };
  // wide(60) gives 2^-60 to 2^60, positive values only; negative arguments for atan come from the
  // row using even. The inner lambda copies k because it outlives this call.
  const auto wide = [](double k) { return Fn([k](double u) { return std::exp2(k * u); }); };
  // Each arg maps u into a range that suits its function: 1.5 * u keeps tan short of its pole at
  // pi/2 (about 1.571), 700 * u keeps exp below its overflow near 709.8, and 1.5 + u takes log
  // through 1, where its result changes sign.
  const struct {
    const char* name;
    Fn ours, ref, arg;
  } cases[] = {
      {"sin", [](double x) { return math::Sin(x); }, [](double x) { return std::sin(x); }, [](double u) { return 1000 * u; }},
      {"sin", [](double x) { return math::Sin(x); }, [](double x) { return std::sin(x); },
       [](double u) { return std::exp2(-15 + 25 * u); }},  // 2^-40 to 2^10
      {"cos", [](double x) { return math::Cos(x); }, [](double x) { return std::cos(x); }, [](double u) { return 1000 * u; }},
      {"tan", [](double x) { return math::Tan(x); }, [](double x) { return std::tan(x); }, [](double u) { return 1.5 * u; }},
      {"atan", [](double x) { return math::Atan(x); }, [](double x) { return std::atan(x); }, wide(60)},
      {"atan", [](double x) { return math::Atan(x); }, [](double x) { return std::atan(x); }, even},
      {"asin", [](double x) { return math::Asin(x); }, [](double x) { return std::asin(x); }, even},
      {"acos", [](double x) { return math::Acos(x); }, [](double x) { return std::acos(x); }, [](double u) { return 0.99 * u; }},
      {"exp", [](double x) { return math::Exp(x); }, [](double x) { return std::exp(x); }, [](double u) { return 700 * u; }},
      {"exp2", [](double x) { return math::Exp2(x); }, [](double x) { return std::exp2(x); }, [](double u) { return 1000 * u; }},
      {"log", [](double x) { return math::Log(x); }, [](double x) { return std::log(x); }, wide(1000)},
      {"log", [](double x) { return math::Log(x); }, [](double x) { return std::log(x); }, [](double u) { return 1.5 + u; }},
  };
  // One generator serves all rows in turn, so adding or reordering rows changes the arguments that
  // later rows receive.
  RandomGenerator g(9);
  for (const auto& c : cases) {
    for (int i = 0; i < 20000; ++i) {
      const double x = c.arg(g.RangeFloat(-1, 1));
      ExpectClose(c.ours(x), c.ref(x), c.name, x);
      // Stops at the first bad value, so one broken function does not print thousands of failures.
      if (HasFailure()) return;
    }
  }
}

TEST(PortableMath, Atan2CoversEveryQuadrantAndEdge) {
  const double ys[] = {0.0, -0.0, 1.0, -1.0, 3.0, -1e-300, kInf, -kInf};
  const double xs[] = {0.0, -0.0, 1.0, -1.0, 0.25, -1e300, kInf, -kInf};
  for (double y : ys) {
    for (double x : xs) {
      const double ref = std::atan2(y, x);
      const double ours = math::Atan2(y, x);
      ExpectClose(ours, ref, "atan2", y);
      // Zeros of either sign compare as close, so the sign is checked separately: atan2(-0.0, 1.0)
      // is -0.0, and atan2(-0.0, -1.0) is -pi where +0.0 gives pi.
      EXPECT_EQ(std::signbit(ours), std::signbit(ref)) << "atan2(" << y << ", " << x << ")";
    }
  }
  EXPECT_TRUE(std::isnan(math::Atan2(std::nan(""), 1.0)));
}

TEST(PortableMath, PowFollowsTheCRules) {
  // The negative bases cover both outcomes: an integer exponent gives a signed result, (-2)^3 =
  // -8, and a fractional one gives NaN, as does (-8)^(1.0 / 3), since that double is not an
  // integer.
  const struct { double x, y; } cases[] = {
      {2, 10},   {2, -2},   {-2, 3},  {-2, 2},   {-2, 0.5}, {0, 3},     {-0.0, 3},  {0, -1},
      {0, 0},    {1, kInf}, {5, 0},   {0.5, kInf}, {2, -kInf}, {kInf, -1}, {10, 0.3}, {1.7, 123.25},
      {0.42, 1.4}, {3, 1e-9}, {-8, 1.0 / 3},
  };
  for (const auto& c : cases) {
    // For 1.7^123.25, y log x is about 65.4, so a relative error e there becomes roughly 65.4e in
    // the result.
    const double ref = std::pow(c.x, c.y), ours = math::Pow(c.x, c.y);
    // exp(y log x): the error of the logarithm grows with the size of y log x.
    ExpectClose(ours, ref, "pow", c.x, 64);
    // The sign bit of a NaN carries no meaning here, so only other results are compared.
    if (!std::isnan(ref)) {
      EXPECT_EQ(std::signbit(ours), std::signbit(ref)) << "pow(" << c.x << ", " << c.y << ")";
    }
  }
}

TEST(PortableMath, SpecialArguments) {
  EXPECT_TRUE(std::isnan(math::Sin(kInf)));
  EXPECT_TRUE(std::isnan(math::Cos(std::nan(""))));
  EXPECT_TRUE(std::isnan(math::Asin(1.5)));
  EXPECT_TRUE(std::isnan(math::Log(-1.0)));
  EXPECT_EQ(math::Log(0.0), -kInf);
  EXPECT_EQ(math::Log(1.0), 0.0);
  EXPECT_EQ(math::Exp(0.0), 1.0);
  EXPECT_EQ(math::Exp(1000.0), kInf);
  // e^-1000 is about 1e-434, below the smallest subnormal double, so the result must underflow to
  // exactly zero.
  EXPECT_EQ(math::Exp(-1000.0), 0.0);
  EXPECT_EQ(math::Exp2(3.0), 8.0);
  EXPECT_EQ(math::Sin(0.0), 0.0);
  EXPECT_EQ(math::Cos(0.0), 1.0);
  // kPi is the double nearest to pi, about 1.2e-16 away from it, so its sine is about that small
  // rather than zero.
  EXPECT_NEAR(math::Sin(kPi), 0.0, 1e-15);
  EXPECT_NEAR(math::Atan(kInf), kPi / 2, 1e-15);
}

// The float forms round the double result once: they agree with the C
// library's float functions to the last place nearly always.
TEST(PortableMath, FloatFormsMatchTheFloatLibraryToAnUlp) {
  RandomGenerator g(4);
  for (int i = 0; i < 20000; ++i) {
    const float x = g.RangeFloat(-10, 10);
    const float u = g.RangeFloat(-1, 1);
    // The bound is the gap from the reference's magnitude to the next float above it, one ulp. The
    // second argument of nextafter only sets the direction: 2 lies above any sine, and 4 lies
    // above pi for the calls below.
    EXPECT_LE(std::fabs(math::Sin(x) - std::sin(x)), std::nextafter(std::fabs(std::sin(x)), 2.f) - std::fabs(std::sin(x)));
    EXPECT_LE(std::fabs(math::Acos(u) - std::acos(u)), std::nextafter(std::acos(u), 4.f) - std::acos(u));
    EXPECT_LE(std::fabs(math::Atan2(x, u) - std::atan2(x, u)),
              std::nextafter(std::fabs(std::atan2(x, u)), 4.f) - std::fabs(std::atan2(x, u)));
    if (HasFailure()) return;
  }
}

// SinCos is Sin and Cos in one: the same bits for every argument, in every
// quadrant, at the edges and for the special values.
TEST(PortableMath, SinCosIsSinAndCosBitForBit) {
  // Two NaNs count as the same whatever their payload; otherwise memcmp tells 0.0 from -0.0, which
  // == would not.
  auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
  };
  std::vector<double> args{0.0, -0.0, kInf, -kInf, std::nan(""), 1e-300, -1e-300, kPi / 4, -kPi / 4,
                           kPi / 2, kPi, 3 * kPi / 2, 1e6, -1e6, 1e20};
  RandomGenerator rng(3);
  // Multiplying by 1.0001 in double fills low bits that a converted float leaves zero. The range
  // spans over six turns each way.
  for (int i = 0; i < 20000; ++i) args.push_back(rng.RangeFloat(-40.0f, 40.0f) * 1.0001);
  for (double x : args) {
    double s, c;
    math::SinCos(x, s, c);
    EXPECT_TRUE(same(s, math::Sin(x))) << x;
    EXPECT_TRUE(same(c, math::Cos(x))) << x;
    float fs, fc;
    // Narrowing turns 1e-300 into a float zero that keeps its sign. Unlike same(), these checks
    // compare NaNs bit for bit too.
    math::SinCos(static_cast<float>(x), fs, fc);
    EXPECT_EQ(std::bit_cast<uint32_t>(fs), std::bit_cast<uint32_t>(math::Sin(static_cast<float>(x)))) << x;
    EXPECT_EQ(std::bit_cast<uint32_t>(fc), std::bit_cast<uint32_t>(math::Cos(static_cast<float>(x)))) << x;
  }
}
