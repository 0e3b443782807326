// Counters that every thread bumps, sharded by thread so that bumping scales with threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace utility_detail {

// Shards per counter set: more than the threads that usually run at once, so that each of
// them bumps a cache line of its own. Beyond that, threads share shards, which stays correct
// (every bump is an atomic add) and only costs the sharing threads a contended line.
inline constexpr std::size_t kCounterShards = 64;

// The calling thread's shard plus one; zero until the thread first counts. Constant-
// initialised and initial-exec: one thread-pointer-relative load, no wrapper call.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::uint32_t t_counterShard;

// Gives the calling thread its shard, in turn, so that threads started together get
// different ones.
std::size_t assignCounterShard() noexcept;

inline std::size_t counterShard() noexcept {
    const std::uint32_t shard = t_counterShard;
    if (shard == 0) [[unlikely]] {
        return assignCounterShard();
    }
    return shard - 1;
}

// Kinds counters, each the sum of its shards. A bump is one relaxed atomic add on the
// thread's own line (no line shared with another thread, so no transfer between cores); a
// read sums the shards, which sees every bump that happens before it. Nothing is kept per
// thread, so a thread that ends leaves its counts where they are. Constant-initialised:
// usable during static construction and destruction.
template <std::size_t Kinds>
class ShardedCounters {
public:
    constexpr ShardedCounters() noexcept = default;
    ShardedCounters(const ShardedCounters&) = delete;
    ShardedCounters& operator=(const ShardedCounters&) = delete;

    void add(std::size_t kind, std::int64_t amount = 1) noexcept {
        m_shards[counterShard()].counts[kind].fetch_add(amount, std::memory_order_relaxed);
    }

    std::int64_t sum(std::size_t kind) const noexcept {
        std::int64_t total = 0;
        for (const Shard& shard : m_shards) {
            total += shard.counts[kind].load(std::memory_order_relaxed);
        }
        return total;
    }

private:
    struct alignas(64) Shard {
        std::array<std::atomic<std::int64_t>, Kinds> counts{};
    };
    std::array<Shard, kCounterShards> m_shards{};
};

} // namespace utility_detail
