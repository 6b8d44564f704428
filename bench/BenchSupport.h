#pragma once
#include <algorithm>
#include <vector>

// The middle of a benchmark's repeated timings (the upper one of an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
