#include "platform/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace flume::math {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kHalfPi = kPi / 2;
constexpr double kLn2 = 0.693147180559945309417232121458176568;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in three parts, the first two with trailing zero bits, so that k times
// each is exact for the k of any argument a game sees (|x| < 2^20 or so) and
// the reduction loses nothing but the last part's rounding.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// Taylor series, Horner form, on |r| <= pi/4, where the first term left out
// is below 1e-19 of the result.
double SinKernel(double r) {
  const double r2 = r * r;
  double p = 1.0 / 355687428096000.0;          // 1/17!
  p = p * r2 - 1.0 / 1307674368000.0;          // 1/15!
  p = p * r2 + 1.0 / 6227020800.0;             // 1/13!
  p = p * r2 - 1.0 / 39916800.0;               // 1/11!
  p = p * r2 + 1.0 / 362880.0;                 // 1/9!
  p = p * r2 - 1.0 / 5040.0;                   // 1/7!
  p = p * r2 + 1.0 / 120.0;                    // 1/5!
  p = p * r2 - 1.0 / 6.0;                      // 1/3!
  return r + r * r2 * p;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double p = -1.0 / 6402373705728000.0;        // 1/18!
  p = p * r2 + 1.0 / 20922789888000.0;         // 1/16!
  p = p * r2 - 1.0 / 87178291200.0;            // 1/14!
  p = p * r2 + 1.0 / 479001600.0;              // 1/12!
  p = p * r2 - 1.0 / 3628800.0;                // 1/10!
  p = p * r2 + 1.0 / 40320.0;                  // 1/8!
  p = p * r2 - 1.0 / 720.0;                    // 1/6!
  p = p * r2 + 1.0 / 24.0;                     // 1/4!
  return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more for huge x); returns k mod 4.
int Reduce(double x, double& r) {
  const double k = std::floor(x / kHalfPi + 0.5);
  r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  // k is a whole number: within the range where every whole double is an
  // int64, its two lowest bits are k mod 4 (negative k included); fmod, which
  // is exact too, only for the rest.
  if (std::abs(k) < 0x1p53) return static_cast<int>(static_cast<int64_t>(k) & 3);
  const double m = std::fmod(k, 4.0);
  return static_cast<int>(m < 0 ? m + 4 : m);
}

// atan on [0, 1].
double AtanUnit(double x) {
  // Past tan(pi/12), turn by pi/6: atan x = pi/6 + atan((x*sqrt3 - 1) / (sqrt3 + x)).
  constexpr double kSqrt3 = 1.732050807568877293527446341505872367;
  constexpr double kTanPi12 = 0.267949192431122706472553658494127633;
  double offset = 0;
  if (x > kTanPi12) {
    x = (x * kSqrt3 - 1.0) / (kSqrt3 + x);
    offset = kPi / 6;
  }
  // |x| <= tan(pi/12): the alternating series x - x^3/3 + ... to x^33.
  const double x2 = x * x;
  double p = 0;
  for (int n = 33; n >= 3; n -= 2) p = p * x2 + ((n & 2) ? -1.0 : 1.0) / n;
  return offset + (x + x * x2 * p);
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  // A turn of nothing about an axis (Euler angles with a zero part) is the
  // commonest argument: what the kernel gives for +0 and -0 alike.
  if (x == 0) return 0.0;
  double r;
  switch (Reduce(x, r)) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (x == 0) return 1.0;  // as the kernel gives it
  double r;
  switch (Reduce(x, r)) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

void SinCos(double x, double& sine, double& cosine) {
  if (!std::isfinite(x)) {
    sine = cosine = kNaN;
    return;
  }
  if (x == 0) {
    sine = 0.0;
    cosine = 1.0;
    return;
  }
  double r;
  const int q = Reduce(x, r);
  const double s = SinKernel(r), c = CosKernel(r);
  switch (q) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
  }
}

double Tan(double x) {
  if (!std::isfinite(x)) return kNaN;
  double r;
  const int q = Reduce(x, r);
  const double s = SinKernel(r), c = CosKernel(r);
  return (q & 1) ? -c / s : s / c;
}

double Atan(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  const double t = a <= 1.0 ? AtanUnit(a) : kHalfPi - AtanUnit(1.0 / a);
  return x < 0 ? -t : t;
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  const bool negY = std::signbit(y);
  double a;
  if (y == 0) {
    a = std::signbit(x) ? kPi : 0.0;
  } else if (x == 0) {
    a = kHalfPi;
  } else if (std::isinf(x) || std::isinf(y)) {
    if (std::isinf(x) && std::isinf(y)) {
      a = std::signbit(x) ? 3 * kPi / 4 : kPi / 4;
    } else if (std::isinf(y)) {
      a = kHalfPi;
    } else {
      a = std::signbit(x) ? kPi : 0.0;
    }
  } else {
    const double ay = std::fabs(y), ax = std::fabs(x);
    // The ratio under 1 keeps the series short; the quotient rounds once.
    a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    if (std::signbit(x)) a = kPi - a;
  }
  return negY ? -a : a;
}

double Asin(double x) {
  if (!(std::fabs(x) <= 1.0)) return kNaN;
  return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
  if (!(std::fabs(x) <= 1.0)) return kNaN;
  return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

namespace {

// e^r for |r| <= ln2/2: the Taylor series to r^16.
double ExpKernel(double r) {
  double p = 1.0;
  for (int n = 16; n >= 1; --n) p = 1.0 + p * r / n;
  return p;
}

}  // namespace

double Exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 710) return kInf;
  if (x < -746) return 0.0;
  // x = k ln2 + r; ln2 split so that k * kLn2Hi is exact.
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  return std::ldexp(ExpKernel(r), static_cast<int>(k));  // ldexp is exact
}

double Exp2(double x) {
  if (std::isnan(x)) return x;
  if (x > 1025) return kInf;
  if (x < -1076) return 0.0;
  const double k = std::floor(x + 0.5);
  return std::ldexp(ExpKernel((x - k) * kLn2), static_cast<int>(k));
}

double Log(double x) {
  if (std::isnan(x) || x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (std::isinf(x)) return x;
  int e;
  double m = std::frexp(x, &e);  // x = m 2^e, m in [0.5, 1), exact
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| < 0.172: the series to s^31.
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 0;
  for (int n = 31; n >= 3; n -= 2) p = p * s2 + 1.0 / n;
  const double logM = 2.0 * (s + s * s2 * p);
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  return (e * kLn2Hi + logM) + e * kLn2Lo;
}

double Pow(double x, double y) {
  if (y == 0) return 1.0;
  if (x == 1) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  const bool integerY = std::isfinite(y) && std::floor(y) == y;
  const bool oddY = integerY && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0;
  if (x == 0) {
    const double z = y > 0 ? 0.0 : kInf;
    return oddY && std::signbit(x) ? -z : z;
  }
  if (x < 0) {
    if (!integerY) return kNaN;
    const double m = Pow(-x, y);
    return oddY ? -m : m;
  }
  if (std::isinf(y)) return (x > 1) == (y > 0) ? kInf : 0.0;
  if (std::isinf(x)) return y > 0 ? kInf : 0.0;
  // Small whole powers multiply out, exactly where the product is.
  if (integerY && std::fabs(y) <= 64) {
    double result = 1.0, base = x;
    for (unsigned n = static_cast<unsigned>(std::fabs(y)); n; n >>= 1, base *= base) {
      if (n & 1) result *= base;
    }
    return y < 0 ? 1.0 / result : result;
  }
  return Exp(y * Log(x));
}

}  // namespace flume::math
