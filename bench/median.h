// The median the benchmark's tables report, shared by its parts (bench.cpp,
// stress.cpp, web.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The middle value of `v`, the mean of the two middle ones for an even
// count; 0 when `v` is empty.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
