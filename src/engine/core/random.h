// The seeded random source of a world: the same seed and input give the same run on every machine.
#pragma once

#include <cstdint>

namespace bexo {

/// xoshiro128** seeded through splitmix64; portable, unlike the standard distributions.
class Rng {
public:
    explicit Rng(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    /// [min, max): max is excluded; returns min when max <= min.
    int Range(int min, int max);
    /// [min, max]: both ends included.
    float Range(float min, float max);
    /// [0, 1]
    float value() { return static_cast<float>(NextU32()) / 4294967295.0f; }

private:
    uint32_t s_[4];
};

/// The game's view of the current world's generator.
struct Random {
    static void InitState(uint64_t seed);
    static int Range(int min, int max);
    static float Range(float min, float max);
    static float value();
};

}  // namespace bexo
