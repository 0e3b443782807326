// Readers in a tight loop against a disposing thread: every reader pins the owner, then reads
// the resource the owner holds, as an envelope reads its native pointer; the disposer takes
// the resource away and releases it when no pin holds the owner. A reader that ever sees its
// resource released while it still pins the owner proves a disposal missed its pin (as when
// the disposal's heavy fence is skipped). Runs for HOST_PIN_SOAK_MS (2 s unless told).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/host/Runtime.h>

namespace {

using namespace std::chrono_literals;

class Owner : public host::implementation::Object {
public:
    Owner() { host::GC::SuppressFinalize(*this); }
    std::atomic<struct Resource*> resource{nullptr};
};

class OwnerHandle : public host::Handle<Owner> {
public:
    using Handle::Handle;
};

struct Resource {
    std::atomic<bool> released{false};
};

void markReleased(void* resource) noexcept {
    static_cast<Resource*>(resource)->released.store(true, std::memory_order_seq_cst);
}

std::chrono::milliseconds soakTime() {
    if (const char* text = std::getenv("HOST_PIN_SOAK_MS")) {
        return std::chrono::milliseconds(std::max(1, std::atoi(text)));
    }
    return 2s;
}

constexpr std::size_t kScratchWords = std::size_t{8} << 20; // 32 MiB per reader
constexpr std::size_t kColdStride = 4099 * 4;               // a new page each store
constexpr std::uint32_t kColdStores = 16;

TEST(PinFenceSoak, NoReaderSeesItsResourceReleasedWhilePinned) {
    const OwnerHandle owner = host::gcnew<OwnerHandle>();
    const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
    std::vector<Resource> resources(4096);
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> reads{0};
    std::atomic<std::int64_t> caught{0};

    std::vector<std::thread> threads;
    for (unsigned r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            // Stores that miss the cache just before each pin: the pin waits behind them in
            // the store buffer, which widens the moment in which a disposal that does not
            // fence can miss it.
            std::vector<std::atomic<std::uint32_t>> scratch(kScratchWords);
            std::size_t cursor = 0;
            std::int64_t mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                for (std::uint32_t k = 0; k < kColdStores; ++k) {
                    cursor = (cursor + kColdStride) % kScratchWords;
                    scratch[cursor].store(k, std::memory_order_relaxed);
                }
                host::PinFrame pins(owner.get());
                Resource* const resource = owner.get()->resource.load(std::memory_order_relaxed);
                if (resource == nullptr) {
                    continue;
                }
                ++mine;
                // Long enough for a disposal that missed the pin to have released it.
                for (int spin = 0; spin < 64; ++spin) {
                    if (resource->released.load(std::memory_order_relaxed)) {
                        caught.fetch_add(1, std::memory_order_relaxed);
                        break;
                    }
                }
            }
            reads.fetch_add(mine);
        });
    }

    std::int64_t disposals = 0;
    const auto deadline = std::chrono::steady_clock::now() + soakTime();
    std::size_t next = 0;
    while (std::chrono::steady_clock::now() < deadline && caught.load() == 0) {
        Resource& resource = resources[next];
        next = (next + 1) % resources.size();
        // Reused only once its release has run: no reader can hold it any longer.
        while (!resource.released.load() &&
               disposals >= static_cast<std::int64_t>(resources.size())) {
            std::this_thread::yield();
        }
        resource.released.store(false);
        owner.get()->resource.store(&resource, std::memory_order_release);
        for (int spin = 0; spin < 32; ++spin) {
            (void)owner.get()->resource.load(std::memory_order_relaxed); // a moment for readers
        }
        Resource* const taken = owner.get()->resource.exchange(nullptr, std::memory_order_seq_cst);
        host::ReleaseWhenUnpinned(*owner.get(), taken, &markReleased);
        ++disposals;
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(caught.load(), 0) << "a reader saw its resource released under its pin (" << disposals
                                << " disposals, " << reads.load() << " reads)";
    EXPECT_GT(reads.load(), 0);
}

} // namespace
