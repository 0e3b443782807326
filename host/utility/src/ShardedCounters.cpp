// The threads' counter shards, handed out in turn.
#include <interfaceapi/utility/ShardedCounters.h>

namespace utility_detail {

constinit thread_local std::uint32_t t_counterShard = 0;

namespace {
constinit std::atomic<std::uint32_t> s_nextShard{0};
} // namespace

std::size_t assignCounterShard() noexcept {
    const std::uint32_t shard =
        s_nextShard.fetch_add(1, std::memory_order_relaxed) % kCounterShards;
    t_counterShard = shard + 1;
    return shard;
}

} // namespace utility_detail
