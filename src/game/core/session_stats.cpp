/*
 * Tallies pickups in a fixed table whose kinds are compared by text, with the caller keeping the
 * index found so that repeated counts skip the search.
 */
#include "game/core/session_stats.h"

#include <cstring>

namespace bexo {

void SessionStats::CountPickup(const char* kind, int& slot) {
    // The cached slot is checked against the text, since it may come from another session where
    // that index holds another kind.
    if (slot < 0 || slot >= kindCount ||
        std::strcmp(collectedByKind[static_cast<size_t>(slot)].kind, kind) != 0) {
        slot = -1;
        for (int i = 0; i < kindCount; ++i)
            if (std::strcmp(collectedByKind[static_cast<size_t>(i)].kind, kind) == 0) {
                slot = i;
                break;
            }
        // With 12 kinds in the table, a new one takes index 12 and kindCount becomes 13.
        if (slot < 0 && kindCount < kMaxKinds) {
            collectedByKind[static_cast<size_t>(kindCount)].kind = kind;
            slot = kindCount++;
        }
        if (slot < 0) return;
    }
    collectedByKind[static_cast<size_t>(slot)].count += 1;
}

int SessionStats::Collected(std::string_view kind) const {
    for (int i = 0; i < kindCount; ++i)
        if (kind == collectedByKind[static_cast<size_t>(i)].kind)
            return collectedByKind[static_cast<size_t>(i)].count;
    return 0;
}

int SessionStats::CollectedTotal() const {
    int n = 0;
    for (int i = 0; i < kindCount; ++i)
        n += collectedByKind[static_cast<size_t>(i)].count;
    return n;
}

}  // namespace bexo
