#pragma once
// Joins pieces of text into one string (one allocation, and no
// "literal" + std::string temporaries, which GCC 12 warns about at -O3).

#include <initializer_list>
#include <string>
#include <string_view>

namespace flume {

inline std::string StrCat(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : parts) s.append(p);
  return s;
}

}  // namespace flume
