// Counts every allocation made through the global operator new, so the runner can show that steady frames
// allocate nothing.
#pragma once

#include <cstdint>

namespace bexo {
uint64_t HeapAllocationCount();
}
