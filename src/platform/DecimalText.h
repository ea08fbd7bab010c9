#pragma once
// Decimal text for floating-point numbers that reads and writes the same on
// every standard library: the digits come from printf and strtod, which are
// exact in every C library we build with, rather than from std::to_chars and
// std::from_chars, whose floating-point forms some libraries lack.

#include <optional>
#include <string>
#include <string_view>

namespace flume {

// The shortest text that reads back as v, as std::to_chars(v) writes it: the
// fewest digits (nearest to v when several have that length), in fixed or
// scientific form, whichever is shorter (fixed on a tie, then with the exact
// integer when it needs no point): "0.1", "1e-04", "99999992", "1.2e+20",
// "-0", "inf", "nan".
std::string ShortestDecimal(float v);

// A finite number in the plain form [-]digits[.digits][e[+-]digits] (digits
// on at least one side of the point), the whole of text and nothing else;
// nothing when the text is anything else or out of the double's range.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace flume
