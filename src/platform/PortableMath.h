#pragma once
// Elementary functions that give the same bits with every compiler and C
// library. The C libraries' sin, atan2, exp, pow... are each accurate to an ulp
// or so but round differently from one another, and a run that reads an angle
// back one ulp apart takes another course; these use nothing but IEEE
// arithmetic (+ - * / and sqrt, which round exactly everywhere) on doubles, so
// a seed and a script play the same game on every platform. The double
// results are within a few ulps; the float ones are the double's rounded.

namespace flume::math {

double Sin(double x);
double Cos(double x);
// Sin(x) and Cos(x), bit for bit, reducing x once.
void SinCos(double x, double& sine, double& cosine);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);  // NaN outside [-1, 1]
double Acos(double x);
double Exp(double x);
double Exp2(double x);
double Log(double x);  // -inf at 0, NaN below
double Pow(double x, double y);

inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
inline void SinCos(float x, float& sine, float& cosine) {
  double s, c;
  SinCos(static_cast<double>(x), s, c);
  sine = static_cast<float>(s);
  cosine = static_cast<float>(c);
}
inline float Tan(float x) { return static_cast<float>(Tan(static_cast<double>(x))); }
inline float Atan(float x) { return static_cast<float>(Atan(static_cast<double>(x))); }
inline float Atan2(float y, float x) {
  return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
inline float Acos(float x) { return static_cast<float>(Acos(static_cast<double>(x))); }
inline float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
inline float Exp2(float x) { return static_cast<float>(Exp2(static_cast<double>(x))); }
inline float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
inline float Pow(float x, float y) {
  return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace flume::math
