// Object memory comes from per-thread caches that trade magazines of blocks through a shared
// depot: an object made on one thread and ended on another (or on the finaliser thread), its
// block reused there or handed on, never overlaps a live object, whatever its size class.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

constinit std::atomic<std::int64_t> g_made{0};
constinit std::atomic<std::int64_t> g_ended{0};
constinit std::atomic<std::int64_t> g_damaged{0};
constinit std::atomic<std::int64_t> g_misaligned{0};

// An object of about Bytes bytes whose payload is a pattern of its serial number: a block
// handed to two live objects at once, or reused while still live, breaks one's pattern.
template <std::size_t Bytes, std::size_t Alignment = alignof(std::max_align_t)>
class alignas(Alignment) Payload : public host::implementation::Object {
public:
    explicit Payload(std::uint64_t serial, bool finalised)
        : m_serial(serial) {
        if (reinterpret_cast<std::uintptr_t>(this) % Alignment != 0) {
            g_misaligned.fetch_add(1, std::memory_order_relaxed);
        }
        for (std::size_t i = 0; i < kWords; ++i) {
            m_words[i] = serial * 0x9E3779B97F4A7C15u + i;
        }
        if (!finalised) {
            host::GC::SuppressFinalize(*this); // ends at once on the dropping thread
        }
        g_made.fetch_add(1, std::memory_order_relaxed);
    }
    ~Payload() override {
        if (!intact()) {
            g_damaged.fetch_add(1, std::memory_order_relaxed);
        }
        g_ended.fetch_add(1, std::memory_order_relaxed);
    }

    bool intact() const noexcept {
        for (std::size_t i = 0; i < kWords; ++i) {
            if (m_words[i] != m_serial * 0x9E3779B97F4A7C15u + i) {
                return false;
            }
        }
        return true;
    }

protected:
    void Finalize() override {
        if (!intact()) {
            g_damaged.fetch_add(1, std::memory_order_relaxed);
        }
    }

private:
    static constexpr std::size_t kWords = Bytes > 32 ? (Bytes - 32) / sizeof(std::uint64_t) : 1;
    std::uint64_t m_serial;
    std::uint64_t m_words[kWords];
};

// Size classes from the smallest object to beyond the largest cached one, and an
// over-aligned class, which the caches leave to the heap.
using Small = host::Handle<Payload<32>>;
using Middle = host::Handle<Payload<100>>;
using Largest = host::Handle<Payload<256>>;
using Beyond = host::Handle<Payload<400>>;
using Aligned = host::Handle<Payload<64, 64>>;

struct Held {
    host::Object object;
    bool (*intact)(const host::Object&);
};

template <class H>
Held make(std::uint64_t serial, bool finalised) {
    return {host::gcnew<H>(serial, finalised), [](const host::Object& object) {
                return object.as<H>().get()->intact();
            }};
}

Held makeAny(std::uint64_t serial) {
    const bool finalised = serial % 3 != 0;
    switch (serial % 5) {
    case 0:
        return make<Small>(serial, finalised);
    case 1:
        return make<Middle>(serial, finalised);
    case 2:
        return make<Largest>(serial, finalised);
    case 3:
        return make<Beyond>(serial, finalised);
    default:
        return make<Aligned>(serial, finalised);
    }
}

TEST(ObjectMemory, EndedOnOtherThreadsAndReusedStayIntact) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 30;
    // More per round than a thread's cache holds, so magazines travel through the depot.
    constexpr std::uint64_t kPerRound = 700;
    const std::int64_t madeBefore = g_made.load();
    const std::int64_t endedBefore = g_ended.load();
    std::mutex lock;
    std::vector<Held> handedOver;
    std::atomic<std::int64_t> brokenWhileLive{0};

    auto work = [&](std::uint64_t id) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Held> mine;
            mine.reserve(kPerRound);
            for (std::uint64_t i = 0; i < kPerRound; ++i) {
                mine.push_back(makeAny((id << 40) | (std::uint64_t(round) << 20) | i));
            }
            std::vector<Held> theirs;
            {
                const std::lock_guard<std::mutex> held(lock);
                theirs.swap(handedOver); // made on other threads, ended here
                for (std::size_t i = 0; i < mine.size(); i += 2) {
                    handedOver.push_back(std::move(mine[i])); // ended on another thread
                }
            }
            std::int64_t broken = 0;
            for (const Held& held : mine) {
                broken += held.object && !held.intact(held.object) ? 1 : 0;
            }
            for (const Held& held : theirs) {
                broken += !held.intact(held.object) ? 1 : 0;
            }
            brokenWhileLive.fetch_add(broken);
        } // this round's objects and the ones taken over end here, or on the finaliser thread
    };
    std::vector<std::thread> threads;
    for (std::uint64_t id = 0; id < kThreads; ++id) {
        threads.emplace_back(work, id + 1);
    }
    for (std::thread& thread : threads) {
        thread.join(); // each ends with blocks in its cache, which go back to the heap
    }
    handedOver.clear();
    host::GC::WaitForPendingFinalizers();

    EXPECT_EQ(brokenWhileLive.load(), 0);
    EXPECT_EQ(g_damaged.load(), 0);
    EXPECT_EQ(g_misaligned.load(), 0);
    const std::int64_t made = g_made.load() - madeBefore;
    EXPECT_EQ(made, std::int64_t{kThreads} * kRounds * std::int64_t{kPerRound});
    EXPECT_EQ(g_ended.load() - endedBefore, made) << "every object ends exactly once";
}

// The finaliser thread ends what one thread keeps making: the blocks it frees come back to
// that thread through the depot, and objects made from them are whole.
TEST(ObjectMemory, FinalisedBlocksServeTheMakingThread) {
    constexpr std::uint64_t kObjects = 20'000;
    const std::int64_t madeBefore = g_made.load();
    const std::int64_t endedBefore = g_ended.load();
    for (int round = 0; round < 5; ++round) {
        std::vector<Small> live;
        live.reserve(kObjects);
        for (std::uint64_t i = 0; i < kObjects; ++i) {
            live.push_back(host::gcnew<Small>(i, true));
        }
        std::int64_t broken = 0;
        for (const Small& object : live) {
            broken += object.get()->intact() ? 0 : 1;
        }
        EXPECT_EQ(broken, 0) << "round " << round;
        live.clear();
        host::GC::WaitForPendingFinalizers();
    }
    EXPECT_EQ(g_damaged.load(), 0);
    EXPECT_EQ(g_made.load() - madeBefore, g_ended.load() - endedBefore);
}

} // namespace
