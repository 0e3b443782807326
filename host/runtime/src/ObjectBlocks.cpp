// Memory for objects: per-thread caches of free blocks in size classes, magazines of blocks
// exchanged through a process-wide depot, and the global heap behind both.
//
// Objects are made on one thread and often end on another (the finaliser thread ends every
// finalised object; a list made on one thread may be dropped on another). A block simply joins
// the cache of whichever thread frees it. So that a thread that only frees does not hoard
// what a thread that only allocates then takes from the heap, a thread's cache holds at most
// two magazines of kMagazine blocks per class: a full one beyond that goes to the depot, and a
// thread whose cache is empty takes a full one from there before it asks the heap. A magazine
// moves under its class's lock, one lock per kMagazine blocks; everything else a thread does
// here touches its own cache only, without atomics.
//
// Every block comes from the global heap in its class's full size, so a block the caches do
// not keep (a full depot, a thread whose cache has been torn down) goes straight back to it.
// A thread that ends gives its cached blocks back to the heap.
#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <utility>

#include <interfaceapi/host/Object.h>

namespace host::detail {
namespace {

// Objects of up to this many bytes are served by the caches; larger ones by the global heap.
constexpr std::size_t kLargestCachedObject = 256;
// Under AddressSanitizer every object goes to the global heap, which then sees each block's
// whole life: a use after the end is reported instead of landing in a reused block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kObjectsCached = false;
#else
constexpr bool kObjectsCached = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = kLargestCachedObject / kGranule;
// Blocks per magazine: how many a thread moves to or from the depot at once.
constexpr std::uint32_t kMagazine = 64;
// The depot keeps at most this many bytes of free blocks per class; beyond that a full
// magazine's blocks go back to the heap. Enough for the proxies of a listing of a million
// mappings to be made again from the depot: with 8 MiB (a quarter of a million key proxies)
// the rest went through the heap, where their blocks lay among the native copies, and
// consolidating the freed ones made each element of such a listing a quarter dearer.
constexpr std::size_t kDepotBytesPerClass = std::size_t{64} << 20;

struct FreeBlock {
    FreeBlock* next;         // the next block of its list or magazine
    FreeBlock* nextMagazine; // in the depot: the first block of the next magazine
};
static_assert(sizeof(FreeBlock) <= kGranule, "a free block's links fit the smallest class");

// Sizes 1 to kLargestCachedObject.
constexpr std::size_t classOf(std::size_t size) noexcept {
    return (size - 1) / kGranule;
}
constexpr std::size_t classSize(std::size_t sizeClass) noexcept {
    return (sizeClass + 1) * kGranule;
}
constexpr std::size_t depotMagazines(std::size_t sizeClass) noexcept {
    return kDepotBytesPerClass / (classSize(sizeClass) * kMagazine);
}

void freeToHeap(FreeBlock* list, std::size_t sizeClass) noexcept {
    while (list != nullptr) {
        FreeBlock* const next = list->next;
        ::operator delete(list, classSize(sizeClass));
        list = next;
    }
}

// One class's full magazines. A spin lock: it is held for a few stores, and it is constant
// initialised and trivially destroyed, so the depot works during every static constructor
// and destructor of the process.
class DepotClass {
public:
    // A full magazine, or null when there is none.
    FreeBlock* take(std::size_t sizeClass) noexcept {
        (void)sizeClass;
        lock();
        FreeBlock* const magazine = m_head;
        if (magazine != nullptr) {
            m_head = magazine->nextMagazine;
            --m_magazines;
        }
        unlock();
        return magazine;
    }
    // Every magazine, linked through nextMagazine; the depot is left empty.
    FreeBlock* takeAll() noexcept {
        lock();
        FreeBlock* const magazines = std::exchange(m_head, nullptr);
        m_magazines = 0;
        unlock();
        return magazines;
    }
    // Keeps a full magazine, or gives its blocks back to the heap when the depot is full.
    void give(FreeBlock* magazine, std::size_t sizeClass) noexcept {
        lock();
        const bool kept = m_magazines < depotMagazines(sizeClass);
        if (kept) {
            magazine->nextMagazine = m_head;
            m_head = magazine;
            ++m_magazines;
        }
        unlock();
        if (!kept) {
            freeToHeap(magazine, sizeClass);
        }
    }

private:
    void lock() noexcept {
        while (m_locked.exchange(true, std::memory_order_acquire)) {
            while (m_locked.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() noexcept { m_locked.store(false, std::memory_order_release); }

    std::atomic<bool> m_locked{false};
    FreeBlock* m_head = nullptr;
    std::size_t m_magazines = 0;
};

// One cache line per class, so that threads moving magazines of different classes do not
// contend.
struct alignas(64) DepotSlot {
    DepotClass depot;
};
constinit std::array<DepotSlot, kClasses> s_depot{};

// A thread's free blocks of one class: the magazine it takes from and gives to, and a full
// spare one (or null).
struct ClassCache {
    FreeBlock* loaded = nullptr;
    FreeBlock* spare = nullptr;
    std::uint64_t count = 0;  // blocks in `loaded`
    std::uint64_t unused = 0; // four words: a class is found by a shift
};

// Trivially constructed and destroyed, so that its accesses need no initialisation wrapper.
// Initial-exec: one thread-pointer-relative access instead of a __tls_get_addr call; safe for
// this library, which every user links and the loader maps at start-up (and whose few hundred
// bytes would fit the loader's static TLS reserve even if it were opened later).
enum class CacheState : std::uint8_t {
    Unarmed, // the thread's tear-down is not registered yet
    Open,
    Closed, // torn down: blocks go straight to the heap
};
struct ThreadCache {
    std::array<ClassCache, kClasses> classes{};
    CacheState state = CacheState::Unarmed;
};
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCache t_cache;

void freeCacheToHeap(ThreadCache& cache) noexcept {
    for (std::size_t c = 0; c < kClasses; ++c) {
        ClassCache& blocks = cache.classes[c];
        freeToHeap(blocks.loaded, c);
        freeToHeap(blocks.spare, c);
        blocks = ClassCache{};
    }
}

// Gives every cached block back to the heap as the thread ends, and keeps later frees (from
// destructors of other thread-local objects) off the cache.
struct TearDown {
    TearDown() noexcept = default;
    TearDown(const TearDown&) = delete;
    TearDown& operator=(const TearDown&) = delete;
    ~TearDown() {
        t_cache.state = CacheState::Closed;
        freeCacheToHeap(t_cache);
    }
};

// Out of line: runs once per thread, on its first cached free or first magazine taken. False
// once torn down.
[[gnu::noinline]] bool armTearDown() noexcept {
    if (t_cache.state == CacheState::Closed) {
        return false;
    }
    static thread_local TearDown tearDown;
    t_cache.state = CacheState::Open;
    return true;
}

// The block's link only: the depot's word is written when its magazine goes there.
inline void pushBlock(ClassCache& blocks, void* memory) noexcept {
    FreeBlock* const block = new (memory) FreeBlock;
    block->next = blocks.loaded;
    blocks.loaded = block;
    ++blocks.count;
}

// The loaded magazine is empty: reload it from the spare, else from the depot, else the heap.
[[gnu::noinline]] void* refill(ClassCache& blocks, std::size_t c) {
    // A magazine taken now stays in the cache until the thread ends: its tear-down must be
    // armed to give it back (a thread may make objects without ever freeing one, when others
    // end them), and a torn-down thread takes none.
    if (t_cache.state != CacheState::Open && !armTearDown()) {
        return ::operator new(classSize(c));
    }
    FreeBlock* magazine = blocks.spare;
    if (magazine != nullptr) {
        blocks.spare = nullptr;
    } else {
        magazine = s_depot[c].depot.take(c);
        if (magazine == nullptr) {
            return ::operator new(classSize(c));
        }
    }
    blocks.loaded = magazine->next;
    blocks.count = kMagazine - 1;
    return magazine;
}

// The loaded magazine is full: it becomes the spare, and the old spare goes to the depot.
[[gnu::noinline]] void spill(ClassCache& blocks, std::size_t c) noexcept {
    if (blocks.spare != nullptr) {
        s_depot[c].depot.give(blocks.spare, c);
    }
    blocks.spare = blocks.loaded;
    blocks.loaded = nullptr;
    blocks.count = 0;
}

// The paths that leave the cache's fast path: a size the caches do not serve, a thread
// whose cache is not armed or is torn down, an empty or a full magazine. Out of line, so that
// the fast paths stay leaf functions.
[[gnu::noinline]] void* allocateSlow(std::size_t size) {
    if (!kObjectsCached || size - 1 >= kLargestCachedObject) {
        return ::operator new(size);
    }
    const std::size_t c = classOf(size);
    return refill(t_cache.classes[c], c);
}

[[gnu::noinline]] void freeSlow(void* memory, std::size_t size) noexcept {
    if (!kObjectsCached || size - 1 >= kLargestCachedObject) {
        ::operator delete(memory, size);
        return;
    }
    const std::size_t c = classOf(size);
    if (t_cache.state != CacheState::Open && !armTearDown()) {
        ::operator delete(memory, classSize(c));
        return;
    }
    ClassCache& blocks = t_cache.classes[c];
    if (blocks.count == kMagazine) {
        spill(blocks, c);
    }
    pushBlock(blocks, memory);
}

} // namespace

void* allocateObjectMemory(std::size_t size) {
    // size - 1 wraps for 0, which the caches do not serve either.
    if (kObjectsCached && size - 1 < kLargestCachedObject) {
        ClassCache& blocks = t_cache.classes[classOf(size)];
        if (FreeBlock* const block = blocks.loaded) [[likely]] {
            blocks.loaded = block->next;
            --blocks.count;
            return block;
        }
    }
    return allocateSlow(size);
}

void freeObjectMemory(void* memory, std::size_t size) noexcept {
    if (kObjectsCached && size - 1 < kLargestCachedObject) {
        ThreadCache& cache = t_cache;
        ClassCache& blocks = cache.classes[classOf(size)];
        if (cache.state == CacheState::Open && blocks.count != kMagazine) [[likely]] {
            pushBlock(blocks, memory);
            return;
        }
    }
    freeSlow(memory, size);
}

void trimObjectMemory() noexcept {
    freeCacheToHeap(t_cache);
    for (std::size_t c = 0; c < kClasses; ++c) {
        for (FreeBlock* magazine = s_depot[c].depot.takeAll(); magazine != nullptr;) {
            FreeBlock* const next = magazine->nextMagazine;
            freeToHeap(magazine, c);
            magazine = next;
        }
    }
}

} // namespace host::detail
