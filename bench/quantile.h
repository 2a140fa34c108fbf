#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value that a share q (0 to 1) of the samples does not exceed; reorders the samples.
inline double quantile(std::vector<double>& samples, double q)
{
    auto at = samples.begin() + static_cast<size_t>(q * (samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}
