// Replaces the global allocation functions of the test binary to count allocations per thread.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Runs for the whole life of the thread and is never reset; counters subtract their starting
// value, so they can overlap freely.
thread_local std::int64_t t_allocations = 0;
thread_local AllocationFailure::Predicate t_exhausted = nullptr;
// The budget sits outside AllocationCountdown because a predicate takes no argument. A second
// countdown on the thread therefore overwrites the first one's budget.
thread_local std::int64_t t_countdownLeft = 0;
std::atomic<std::int64_t> g_allocations{0};

// Asking spends the budget, so an allocation must ask exactly once. From 2, the answers are false
// (1 left), false (0 left), then true from there on.
bool countdownExhausted() noexcept {
    if (t_countdownLeft > 0) {
        --t_countdownLeft;
        return false;
    }
    return true;
}

AllocationFailure::Predicate startCountdown(std::int64_t succeeding) noexcept {
    t_countdownLeft = succeeding;
    return &countdownExhausted;
}

// The predicate must not allocate: that would come back here and recurse without end.
void failIfExhausted() {
    if (t_exhausted != nullptr && t_exhausted()) {
        throw std::bad_alloc();
    }
}

// Runs before the failure check, so refused allocations are counted too.
void count() noexcept {
    ++t_allocations;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    count();
    failIfExhausted();
    // malloc(0) may return null, which would look like exhaustion, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    count();
    failIfExhausted();
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
    // 32. Size 0 stays 0 and is replaced by one full alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

AllocationCounter::AllocationCounter() noexcept
    : m_start(t_allocations)
    , m_startOnAllThreads(g_allocations.load(std::memory_order_relaxed)) {}

// Reads the calling thread's total, so the result has meaning only on the thread that made the
// counter.
std::int64_t AllocationCounter::count() const noexcept {
    return t_allocations - m_start;
}

std::int64_t AllocationCounter::countOnAllThreads() const noexcept {
    return g_allocations.load(std::memory_order_relaxed) - m_startOnAllThreads;
}

// Saved predicates form a stack through m_previous, so failures must end in reverse order, on the
// thread that made them.
AllocationFailure::AllocationFailure(Predicate exhausted) noexcept
    : m_previous(t_exhausted) {
    t_exhausted = exhausted;
}

AllocationFailure::~AllocationFailure() {
    t_exhausted = m_previous;
}

// startCountdown runs as the argument, so the budget is set before the predicate is installed.
AllocationCountdown::AllocationCountdown(std::int64_t succeeding) noexcept
    : m_failure(startCountdown(succeeding)) {}

// Stands still while an inner AllocationFailure decides, since the countdown's predicate is not
// asked then.
std::int64_t AllocationCountdown::left() const noexcept {
    return t_countdownLeft;
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
// Every delete form ends in free, which accepts memory from both malloc and aligned_alloc, so size
// and alignment can be ignored.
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
// The nothrow forms too (the weak reference allocates its link with one), so that every
// allocation is counted and freed by the same allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving this noexcept function would end the process, so forced and real
    // exhaustion both become null.
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
