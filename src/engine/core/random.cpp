/*
 * Turns a 64-bit seed into four 32-bit state words and steps them to draw numbers. Every draw
 * advances the state, so results depend on the order of calls as well as the seed. The static
 * functions forward to the generator of the current world.
 */
#include "engine/core/random.h"

#include "engine/scene/world.h"

namespace bexo {

void Rng::Seed(uint64_t seed) {
    uint64_t z = seed;
    for (int i = 0; i < 2; ++i) {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        s_[2 * i] = static_cast<uint32_t>(x);
        s_[2 * i + 1] = static_cast<uint32_t>(x >> 32);
    }
    // An all-zero state would yield zeros forever, because the step only xors, shifts and rotates
    // it.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Rng::NextU32() {
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Rng::Range(int min, int max) {
    if (max <= min) return min;
    // Subtracting in 64 bits keeps far-apart ends from overflowing. The high half of draw times
    // span is the offset: Range(0, 10) with a draw of 0x80000000 gives 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float Rng::Range(float min, float max) {
    return min + (max - min) * value();
}

void Random::InitState(uint64_t seed) {
    World::current()->rng.Seed(seed);
}
int Random::Range(int min, int max) {
    return World::current()->rng.Range(min, max);
}
float Random::Range(float min, float max) {
    return World::current()->rng.Range(min, max);
}
float Random::value() {
    return World::current()->rng.value();
}

}  // namespace bexo
