// The collector's process-wide counters, shared by the object root and the collector.
#pragma once

#include <atomic>
#include <cstdint>

namespace host::detail::counters {

// Constant-initialised and trivially destroyed: valid during every static constructor
// and destructor of the process. One cache line each: dropping threads and the finaliser
// thread write different ones.
alignas(64) inline constinit std::atomic<std::int64_t> created{0};
alignas(64) inline constinit std::atomic<std::int64_t> disposed{0};
alignas(64) inline constinit std::atomic<std::int64_t> finalized{0};

} // namespace host::detail::counters
