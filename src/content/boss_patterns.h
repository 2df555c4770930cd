// The villain's obstacle patterns as data: where each thrown obstacle's slot lies on the pattern (x across
// the road, z along it from the pattern's near edge) and what is thrown there. The game lays a pattern 30
// units into the newest road block and throws into its slots nearest first.
#pragma once

#include <cstdint>
#include <vector>

namespace bexo::content {

enum class ThrownKind : uint8_t { Boulder, SpikeDrum };

struct BossSlotDesign {
    float x = 0.0f, z = 0.0f;
};

struct BossPatternDesign {
    const char* name;
    std::vector<BossSlotDesign> slots;  // nearest first
};

/// Size of a thrown obstacle across (its footprint is this square).
constexpr float kThrownSize = 0.6f;
/// The patterns, in the attack order: consecutive pairs make one attack kind.
const std::vector<BossPatternDesign>& BossPatternDesigns();

}  // namespace bexo::content
