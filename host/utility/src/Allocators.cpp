// The storage pools: the global heap with per-pool counters and a failure hook for tests.
#include <atomic>
#include <interfaceapi/utility/Allocators.h>

namespace Allor {
namespace {

// One pool's failure hook and counters. They are atomic because threads may share a pool; relaxed
// order suffices, as no other data is published through them.
struct PoolState {
    std::atomic<int> failCountdown{0};
    std::atomic<std::uint64_t> allocations{0};
    std::atomic<std::int64_t> live{0};
};

// Each N has its own function-local static, created on first use, so the pools never mix their
// counts.
template <int N>
PoolState& pool() noexcept {
    static PoolState state;
    return state;
}

// True when the armed failure hook says this allocation must fail.
bool consumeFailure(PoolState& state) noexcept {
    int current = state.failCountdown.load(std::memory_order_relaxed);
    while (current > 0) {
        // A failed exchange reloads current and the loop tries again. Armed with 3, the countdown
        // goes 3, 2, 1, 0 and the third allocation fails; at 0 the hook is disarmed.
        if (state.failCountdown.compare_exchange_weak(current, current - 1,
                                                      std::memory_order_relaxed)) {
            return current == 1;
        }
    }
    return false;
}

} // namespace

template <int N>
void* AlloType<N>::allocate(std::size_t size) {
    PoolState& state = pool<N>();
    if (consumeFailure(state)) {
        throw std::bad_alloc();
    }
    // Counters move only after this succeeds, so failed allocations are not counted.
    void* p = ::operator new(size == 0 ? 1 : size);
    state.allocations.fetch_add(1, std::memory_order_relaxed);
    state.live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

template <int N>
void AlloType<N>::deallocate(void* p, std::size_t /*size*/) noexcept {
    if (p == nullptr) {
        return;
    }
    pool<N>().live.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(p);
}

template <int N>
void AlloType<N>::failAllocation(int nth) noexcept {
    // Zero or a negative number disarms the hook.
    pool<N>().failCountdown.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

template <int N>
std::uint64_t AlloType<N>::allocationCount() noexcept {
    return pool<N>().allocations.load(std::memory_order_relaxed);
}

template <int N>
std::int64_t AlloType<N>::liveBlocks() noexcept {
    return pool<N>().live.load(std::memory_order_relaxed);
}

// The member templates are defined in this source file, so a new pool needs its own instantiation
// here to link.
template struct AlloType<kArrayPool>;
template struct AlloType<kRegistryPool>;
template struct AlloType<kStringPool>;
template struct AlloType<kLinkPool>;

} // namespace Allor
