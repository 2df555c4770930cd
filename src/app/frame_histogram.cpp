#include "app/frame_histogram.h"

#include <algorithm>
#include <cmath>

namespace bexo {

namespace {
const double kLogRatio = std::log(FrameHistogram::kRatio);
}  // namespace

void FrameHistogram::Add(double us) {
    if (!(us >= 0)) us = 0;  // a clock that stepped back, or NaN
    int b = 0;
    if (us > kMinUs) b = std::min(kBuckets - 1, static_cast<int>(std::log(us / kMinUs) / kLogRatio));
    ++buckets_[static_cast<size_t>(b)];
    min_ = count_ == 0 ? us : std::min(min_, us);
    max_ = count_ == 0 ? us : std::max(max_, us);
    ++count_;
}

double FrameHistogram::AtRank(uint64_t k) const {
    if (count_ == 0) return 0.0;
    if (k == 0) return min_;
    if (k >= count_ - 1) return max_;
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += buckets_[static_cast<size_t>(b)];
        if (seen > k) {
            if (b == 0) return min_;  // below kMinUs: no finer than the shortest time
            // The bucket's middle on the log scale is within 1 % of every time in it; the extremes are
            // known exactly.
            const double mid = kMinUs * std::pow(kRatio, static_cast<double>(b) + 0.5);
            return std::clamp(mid, min_, max_);
        }
    }
    return max_;
}

}  // namespace bexo
