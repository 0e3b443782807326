// The per-thread blocks of the collector's counters and their sum.
#include "Counters.h"

#include <array>
#include <thread>

namespace host::detail::counters {
namespace {

std::size_t indexOf(Kind kind) noexcept {
    return static_cast<std::size_t>(kind);
}

// Constant-initialised and trivially destroyed, so that it works during every static
// constructor and destructor of the process. A spin lock: it is held for a few loads and
// stores, when a thread starts or ends counting and when somebody reads a count.
class Registry {
public:
    void lock() noexcept {
        while (m_locked.exchange(true, std::memory_order_acquire)) {
            while (m_locked.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() noexcept { m_locked.store(false, std::memory_order_release); }

    void add(Block& block) noexcept {
        lock();
        block.next = m_first;
        if (m_first != nullptr) {
            m_first->previous = &block;
        }
        m_first = &block;
        unlock();
    }
    // Folds the block's counts into the totals and takes it off the list, in one step for
    // readers.
    void retire(Block& block) noexcept {
        lock();
        for (std::size_t k = 0; k < kKinds; ++k) {
            m_ended[k].fetch_add(block.counts[k].load(std::memory_order_relaxed),
                                 std::memory_order_relaxed);
        }
        if (block.previous != nullptr) {
            block.previous->next = block.next;
        } else {
            m_first = block.next;
        }
        if (block.next != nullptr) {
            block.next->previous = block.previous;
        }
        unlock();
    }
    // In a forked child: the blocks of the parent's other threads fold into the totals and
    // leave the list, which holds `kept` alone (if it counts). Called with the lock held, by
    // the only thread there is; leaves it released.
    void keepOnlyAfterFork(Block& kept) noexcept {
        for (Block* block = m_first; block != nullptr; block = block->next) {
            if (block == &kept) {
                continue;
            }
            for (std::size_t k = 0; k < kKinds; ++k) {
                m_ended[k].fetch_add(block->counts[k].load(std::memory_order_relaxed),
                                     std::memory_order_relaxed);
            }
        }
        m_first = kept.state == BlockState::Open ? &kept : nullptr;
        kept.next = nullptr;
        kept.previous = nullptr;
        unlock();
    }
    // For counts of threads that no longer have a block.
    void addEnded(std::size_t k) noexcept { m_ended[k].fetch_add(1, std::memory_order_relaxed); }

    std::int64_t total(std::size_t k) noexcept {
        lock();
        std::int64_t sum = m_ended[k].load(std::memory_order_relaxed);
        for (const Block* block = m_first; block != nullptr; block = block->next) {
            sum += block->counts[k].load(std::memory_order_relaxed);
        }
        unlock();
        return sum;
    }

private:
    std::atomic<bool> m_locked{false};
    Block* m_first = nullptr;
    std::array<std::atomic<std::int64_t>, kKinds> m_ended{};
};

constinit Registry s_registry;

struct Retire {
    Retire() noexcept = default;
    Retire(const Retire&) = delete;
    Retire& operator=(const Retire&) = delete;
    ~Retire() {
        t_block.state = BlockState::Closed;
        s_registry.retire(t_block);
    }
};

} // namespace

constinit thread_local Block t_block;

void countSlow(std::size_t k) noexcept {
    Block& block = t_block;
    if (block.state == BlockState::Closed) {
        s_registry.addEnded(k);
        return;
    }
    s_registry.add(block);
    static thread_local Retire retire;
    block.state = BlockState::Open;
    block.counts[k].store(block.counts[k].load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
}

std::int64_t total(Kind kind) noexcept {
    return s_registry.total(indexOf(kind));
}

void prepareFork() noexcept {
    s_registry.lock();
}

void afterForkInParent() noexcept {
    s_registry.unlock();
}

void afterForkInChild() noexcept {
    s_registry.keepOnlyAfterFork(t_block);
}

} // namespace host::detail::counters
