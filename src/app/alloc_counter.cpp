/*
 * Replaces the global operator new and delete, so allocations made through them raise one counter.
 * The throwing forms share two helpers, the nothrow forms count for themselves, and the deletes
 * only free. The count never goes down on a delete: callers take two readings and subtract.
 */
#include "app/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace bexo {
extern bool allocWatch;
void AllocWatchHit();
}  // namespace bexo

namespace {
uint64_t allocations = 0;

void* Allocate(std::size_t n) {
    ++allocations;
    if (bexo::allocWatch) bexo::AllocWatchHit();
    // malloc(0) may return null, which would pass for a failure here, so zero bytes become one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t al) {
    ++allocations;
    std::size_t a = static_cast<std::size_t>(al);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128.
    if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace bexo {
// While allocWatch is set every allocation calls AllocWatchHit: a debugger breakpoint there shows what
// allocates in the frames the runner counts as steady.
bool allocWatch = false;
__attribute__((noinline)) void AllocWatchHit() {
    // The empty asm counts as a side effect, which keeps calls to this function from being
    // optimised away.
    asm volatile("");
}
uint64_t HeapAllocationCount() {
    return allocations;
}
}  // namespace bexo

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// Failure returns null instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
// Memory from malloc and aligned_alloc is released alike, so every delete form ignores size and
// alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
