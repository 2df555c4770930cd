// Frame times of a run of any length in a fixed amount of memory: counts in log-spaced buckets, each 2 %
// wider than the one below, so a percentile read from them is within 1 % of the exact one.
#pragma once

#include <array>
#include <cstdint>

namespace bexo {

class FrameHistogram {
public:
    /// Times below this (microseconds) count in the first bucket and read as the shortest time; those
    /// above kMaxUs count in the last.
    static constexpr double kMinUs = 0.1;
    static constexpr double kMaxUs = 1e9;
    static constexpr double kRatio = 1.02;
    static constexpr int kBuckets = 1164;  // kMinUs * kRatio^kBuckets reaches kMaxUs

    void Add(double us);
    uint64_t count() const { return count_; }
    /// The time of rank `k` (0 for the shortest) among those added; 0 when none were.
    double AtRank(uint64_t k) const;
    /// As the exact percentiles of n sorted times are taken: element n/2, and element n*99/100.
    double Median() const { return AtRank(count_ / 2); }
    double P99() const { return AtRank(count_ * 99 / 100); }

private:
    std::array<uint64_t, kBuckets> buckets_{};
    uint64_t count_ = 0;
    double min_ = 0, max_ = 0;
};

}  // namespace bexo
