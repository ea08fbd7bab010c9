#include "platform/DecimalText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace flume {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal as an integer mantissa: mantissa x 10^exponent.
struct Decimal {
  unsigned long long mantissa;
  int exponent;
  // "<mantissa>e<exponent>", which strtof and strtod read correctly rounded.
  std::string Text() const { return std::to_string(mantissa) + "e" + std::to_string(exponent); }
  bool ReadsBackAs(float a) const { return std::strtof(Text().c_str(), nullptr) == a; }
};

// a correctly rounded to count significant digits (printf is exact).
Decimal Rounded(float a, int count) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*e", count - 1, static_cast<double>(a));
  Decimal d{0, 0};
  const char* p = buf;  // "d.ddde[+-]xx"
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) d.mantissa = d.mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  d.exponent = std::atoi(p + 1) - (count - 1);
  return d;
}

// The fewest significant digits that read back as a (finite, positive), the
// nearest to a when several have that length; no trailing zeros.
Decimal ShortestDigits(float a) {
  Decimal d{0, 0};
  for (int count = 1; count <= 9; ++count) {  // nine digits always read back
    d = Rounded(a, count);
    if (d.ReadsBackAs(a)) break;
    // The correctly rounded decimal can miss while the next one up reads
    // back: at a power of two the gap below a is half the gap above it, so
    // the float's rounding interval reaches further up than down.
    const Decimal up{d.mantissa + 1, d.exponent};
    if (std::strtod(d.Text().c_str(), nullptr) < static_cast<double>(a) && up.ReadsBackAs(a)) {
      d = up;
      break;
    }
  }
  while (d.mantissa % 10 == 0) d.mantissa /= 10, ++d.exponent;
  return d;
}

}  // namespace

std::string ShortestDecimal(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  const std::string sign = v < 0 ? "-" : "";
  const float a = std::fabs(v);
  const Decimal d = ShortestDigits(a);
  const std::string digits = std::to_string(d.mantissa);
  const int count = static_cast<int>(digits.size());
  const int exponent = d.exponent + count - 1;  // of the first digit

  std::string scientific = digits;
  if (count > 1) scientific.insert(1, 1, '.');
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += e;

  std::string fixed;
  if (d.exponent >= 0) {
    // A whole number: its exact digits (a float this large is an integer).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(a));
    fixed = buf;
  } else if (exponent >= 0) {
    fixed = digits;
    fixed.insert(static_cast<size_t>(exponent) + 1, 1, '.');
  } else {
    fixed.assign("0.");
    fixed.append(static_cast<size_t>(-exponent - 1), '0');
    fixed.append(digits);
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::optional<double> ParseDecimal(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // The text is now known to be plain decimal, which strtod reads the same in
  // the C locale the game runs in.
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace flume
