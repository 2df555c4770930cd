// Counters kept for the whole launch of the game.
#pragma once

namespace bexo {

struct Persistent {
    /// Crashes since launch; the rate-us prompt waits for a few.
    static int deathCountForRateUs;
};

}  // namespace bexo
